#pragma once

#include "foundation/service_context.h"
#include "services/game/world/i_overview_service.h"

namespace Brask {

class PointerData;
class TouchCameraSettings;

/// A pinch that ends at the zoom limit arms the overview, and the next one that closes there opens it. The service
/// only raises the action "ToggleOverview"; the sector states then call `SetOverviewType`.
class OverviewService final : public IOverviewService {
public:
    static constexpr float TILT_VALUE = 90;
    static constexpr float TILT_RANGE = 0;
    static constexpr float ROTATION_RANGE = 0;
    static constexpr float MAX_ZOOM_THRESHOLD = 0.01f;
    static constexpr float MIN_ZOOM = 1;
    static constexpr float MAX_SKYBOX_HEIGHT = 24000;

    explicit OverviewService(IServiceContext& services);

    bool OverviewActive() const override { return m_currentOverviewType != OverviewTypes::None; }
    void SetOverviewType(OverviewTypes type) override;
    float GetOverviewDistance() const override;
    void OnUpdate() override;

    /// One frame of a pinch, at the zoom that the camera is heading for.
    void HandlePinch(const PointerData& first, const PointerData& second, float zoom);
    /// Blocks further toggles until the action's context is set back to valid.
    void ToggleOverview();
    bool CanToggleOverview() const;

private:
    void HandleTap(const PointerData& pointer);

    /// What the touch camera had before the overview, given back after it.
    Ref<TouchCameraSettings> m_cachedSettings;
    Ref<TouchCameraSettings> m_overviewSettings;
    bool m_lastTouchWasMaxZoom = false;
    float m_previousDistance = 0;  // Between the fingers when the pinch began, in pixels.
    OverviewTypes m_currentOverviewType = OverviewTypes::None;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
