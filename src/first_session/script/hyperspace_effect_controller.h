#pragma once

#include "core/vectors.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class CanvasGroup;
}

/// The camera effect of a hyperspace jump to a space node. While it runs, the UI over the world is hidden: the HUD's
/// layer and the layer of the UI placed in the world, which are faded out and let touches through, so that the
/// first session's dialogues and popups above them stay usable. After `AdjustCameraDelay` the world camera cuts to
/// `CamPos` with the wide `InitialFov`, after `ZoomStartDelay` it eases back to its usual field of view over
/// `ZoomInTime`, and then the layers come back and the effect removes itself, when the camera has settled or
/// `ZoomInTime` and `SettleGrace` have passed, whichever comes first. A delay authored as 0 or less never fires its
/// step.
class HyperspaceEffectController final : public Engine::Component {
public:
    static void Describe(Fields<HyperspaceEffectController>& fields);

    /// Seconds after the way back should have ended at which the effect ends without waiting for the camera.
    static constexpr float SettleGrace = 0.5f;

    /// Seconds until the cut.
    float AdjustCameraDelay = 0;
    /// Seconds until the way back starts.
    float ZoomStartDelay = 0;
    /// Seconds of the way back.
    float ZoomInTime = 0;
    /// Degrees of the cut's field of view.
    int32_t InitialFov = 0;
    /// The point the cut looks at; the script sets it to the node's position before it shows the effect.
    Vector3 CamPos{0};

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void ShowUI(bool show);
    /// Shows the UI again and removes the effect.
    void End();

    /// The groups that hide the two layers, added to them for the effect and removed with it.
    Ref<Engine::CanvasGroup> m_hudGroup;
    Ref<Engine::CanvasGroup> m_inWorldGroup;
    /// Seconds of the way back left, counted once it has started.
    float m_wayBackLeft = 0;
    bool m_isGoingBack = false;
};

}  // namespace Brask
