/*
 * Copies the touch camera's settings, and lists the fields of the settings and of a pose by name
 * through `Describe`. The copy constructor and the settings' `Describe` each spell out the same
 * members by hand, so a new setting has to be added to both as well as to the class.
 */
#include "contracts/world/camera_modes.h"

namespace Brask {

// The base `Engine::Asset` is not in the list, so it is default-constructed and nothing it holds
// comes over from the source. A member left out here would still compile and take its initializer
// from the class: without its line, `Fov` would be 50 in a copy of settings that hold 35.
TouchCameraSettings::TouchCameraSettings(const TouchCameraSettings& settings)
    : MinimumDistanceFromTarget(settings.MinimumDistanceFromTarget),
      MaximumDistanceFromTarget(settings.MaximumDistanceFromTarget),
      ZoomModifier(settings.ZoomModifier),
      RotationModifier(settings.RotationModifier),
      TiltModifier(settings.TiltModifier),
      RotationStart(settings.RotationStart),
      RotationRange(settings.RotationRange),
      MinMovementForTilt(settings.MinMovementForTilt),
      TiltStart(settings.TiltStart),
      TiltStartMaxZoom(settings.TiltStartMaxZoom),
      VelocityTime(settings.VelocityTime),
      TiltRange(settings.TiltRange),
      TransitionTime(settings.TransitionTime),
      TransitionTween(settings.TransitionTween),
      Fov(settings.Fov),
      RestoreLastCameraPosition(settings.RestoreLastCameraPosition),
      LockRotation(settings.LockRotation) {}

// Each name is a text of its own, tied to its member only here, so renaming a member leaves the
// name as it was.
void TouchCameraSettings::Describe(Fields<TouchCameraSettings>& fields) {
    fields.Add("MinimumDistanceFromTarget", &TouchCameraSettings::MinimumDistanceFromTarget)
        .Add("MaximumDistanceFromTarget", &TouchCameraSettings::MaximumDistanceFromTarget)
        .Add("ZoomModifier", &TouchCameraSettings::ZoomModifier)
        .Add("RotationModifier", &TouchCameraSettings::RotationModifier)
        .Add("TiltModifier", &TouchCameraSettings::TiltModifier)
        .Add("RotationStart", &TouchCameraSettings::RotationStart)
        .Add("RotationRange", &TouchCameraSettings::RotationRange)
        .Add("MinMovementForTilt", &TouchCameraSettings::MinMovementForTilt)
        .Add("TiltStart", &TouchCameraSettings::TiltStart)
        .Add("TiltStartMaxZoom", &TouchCameraSettings::TiltStartMaxZoom)
        .Add("VelocityTime", &TouchCameraSettings::VelocityTime)
        .Add("TiltRange", &TouchCameraSettings::TiltRange)
        .Add("TransitionTime", &TouchCameraSettings::TransitionTime)
        .Add("TransitionTween", &TouchCameraSettings::TransitionTween)
        .Add("Fov", &TouchCameraSettings::Fov)
        .Add("RestoreLastCameraPosition", &TouchCameraSettings::RestoreLastCameraPosition)
        .Add("LockRotation", &TouchCameraSettings::LockRotation);
}

void TouchCameraProperties::Describe(Fields<TouchCameraProperties>& fields) {
    fields.Add("Zoom", &TouchCameraProperties::Zoom)
        .Add("Rotation", &TouchCameraProperties::Rotation)
        .Add("Tilt", &TouchCameraProperties::Tilt)
        .Add("Position", &TouchCameraProperties::Position);
}

}  // namespace Brask
