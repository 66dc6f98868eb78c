/*
 * Holds one camera placement per key, so that a view can be restored later; ForgetCameraData drops
 * all of them at once.
 */
#pragma once

#include "contracts/world/i_camera_service.h"
#include "core/containers.h"

namespace Brask {

class CameraService final : public ICameraService {
public:
    void RecordCameraData(const String& key, const CameraPositionData& cameraData) override;
    bool GetCameraData(const String& key, CameraPositionData& cameraData) const override;
    void ForgetCameraData() override { m_cameraData.Clear(); }

private:
    Map<String, CameraPositionData> m_cameraData;
};

}  // namespace Brask
