#pragma once

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/rect.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

BRASK_ENUM(CameraClear, Color, Depth, Nothing);

/// Draws what lies along its transform's +z. Viewport points run from (0, 0) at the bottom left to (1, 1), screen
/// points are pixels, and the z of both is the distance in front of the camera in world units.
///
/// Several cameras draw one after another in ascending `Depth`, each the layers of its `CullingMask` (see
/// `RenderLayers`): the world or the galaxy map first, then the 3D parts of the UI, and the wipe on top. A camera
/// that clears only depth, or nothing, draws over the ones before it.
class Camera final : public Component {
public:
    static constexpr const char* MainTag = "MainCamera";

    static void Describe(Fields<Camera>& fields);
    /// The first enabled camera whose object has the tag `MainTag`, or null.
    static Ref<Camera> Main();
    /// The enabled cameras, in drawing order.
    static std::vector<Ref<Camera>> All();

    /// The part of the screen that it draws to.
    Rect ScreenRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    /// Width over height: `AspectOverride` if it is above 0, else the viewport's.
    float Aspect() const;
    bool SeesLayer(int layer) const { return (static_cast<uint32_t>(CullingMask) >> (layer & 31)) & 1; }

    /// Ignores the transform's scale. In view space the camera looks along -z, as OpenGL has it.
    Matrix4 WorldToView() const;
    Matrix4 Projection() const;
    Frustum GetFrustum() const;
    /// Half the width and height of what it sees at that distance.
    Vector2 HalfExtentsAt(float distance) const;

    Vector3 WorldToViewportPoint(const Vector3& point) const;
    Vector3 ViewportToWorldPoint(const Vector3& point) const;
    Vector3 WorldToScreenPoint(const Vector3& point) const;
    Vector3 ScreenToWorldPoint(const Vector3& point) const;
    Vector3 ScreenToViewportPoint(const Vector3& point) const;
    Vector3 ViewportToScreenPoint(const Vector3& point) const;
    /// Rays start on the near plane.
    Ray ViewportPointToRay(const Vector2& point) const;
    Ray ScreenPointToRay(const Vector2& point) const;

    bool Orthographic = false;
    /// Vertical, in degrees.
    float FieldOfView = 60;
    /// Half the height that an orthographic camera sees.
    float OrthographicSize = 5;
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000;
    /// Cameras draw in ascending order of this.
    float Depth = 0;
    /// One bit for each layer that it draws.
    int CullingMask = -1;
    CameraClear Clear = CameraClear::Color;
    Color BackgroundColor = Color::Black;
    /// As fractions of the screen.
    Rect Viewport{0, 0, 1, 1};
    /// 0 follows the viewport.
    float AspectOverride = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Brask::Engine
