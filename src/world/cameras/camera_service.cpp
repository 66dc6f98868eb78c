/*
 * Copies camera placements into and out of a map by key, and names their fields for the Fields
 * description.
 */
#include "world/cameras/camera_service.h"

namespace Brask {

void CameraPositionData::Describe(Fields<CameraPositionData>& fields) {
    fields.Add("Zoom", &CameraPositionData::Zoom)
        .Add("Rotation", &CameraPositionData::Rotation)
        .Add("Tilt", &CameraPositionData::Tilt)
        .Add("Fov", &CameraPositionData::Fov)
        .Add("Position", &CameraPositionData::Position);
}

void CameraService::RecordCameraData(const String& key, const CameraPositionData& cameraData) {
    m_cameraData.Set(key, cameraData);
}

bool CameraService::GetCameraData(const String& key, CameraPositionData& cameraData) const {
    const auto* recorded = m_cameraData.Find(key);
    // Written only on a hit, so the caller's own values stand when the key has no record.
    if (recorded) cameraData = *recorded;
    return recorded != nullptr;
}

}  // namespace Brask
