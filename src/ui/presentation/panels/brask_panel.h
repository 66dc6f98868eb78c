#pragma once

#include "contracts/ui/ui_layer_types.h"
#include "foundation/service_context_source.h"
#include "ui/presentation/panels/back_button.h"
#include "ui/presentation/panels/data_bound_panel.h"

namespace Brask {

namespace Engine {
class Tween;
}
class IUILayerService;

/// How long a hidden panel is kept; see `BraskPanelCacheManager`.
BRASK_ENUM(CacheStrategy, LowPriority, MediumPriority, HighPriority, AlwaysPersist);

/// A screen panel of the game. With a canvas group and no animator it fades, in step with its scrim.
class BraskPanel : public DataBoundPanelBase, public IServiceContextSource {
public:
    static constexpr float MIN_HIDE_TIMEOUT = 1;
    static constexpr float MAX_HIDE_TIMEOUT = 5;
    static constexpr float DEFAULT_HIDE_TIMEOUT = 4;

    static void Describe(Fields<BraskPanel>& fields);

    Ref<IServiceContext> Services() const override { return m_services.Lock(); }
    void SetServices(const Ref<IServiceContext>& services);

    String GetStringId() const override { return PanelId; }
    String GetLayerId() const { return EnumName(Layer); }
    float HideTimeoutSeconds() const override;
    void PrepareForDisplay() override;
    bool HandleLayerEvent(int eventId, const Values& eventParameters) override;
    void OnShowComplete() override;
    void OnHideComplete() override;

    /// Its provider sets the id under which it was loaded.
    String PanelId;

    /// Where it goes when a request names no layer.
    UILayerId Layer = UILayerId::MainLayer;
    ScrimTypeId ScrimType = ScrimTypeId::None;

    /// Whether the scrim goes on `Layer` rather than on `ScrimLayer`.
    bool DefaultScrimLayer = true;
    UILayerId ScrimLayer = UILayerId::MainLayer;
    float ScrimIntroDuration = -1;
    float ScrimOutroDuration = -1;
    AndroidBackButtonPanelResponse AndroidBackButtonResponse = AndroidBackButtonPanelResponse::None;
    String BackButtonAction;
    CacheStrategy CachingStrategy = CacheStrategy::LowPriority;

protected:
    void OnWake() override;
    void OnDisable() override { CleanUp(); }
    void OnDestroy() override;
    void PreAnimateIn() override;
    void AnimateIn() override;
    void PreAnimateOut() override;
    void AnimateOut() override;
    bool CompleteAnimation() override;

private:
    bool Fades() const { return CanvasGroup && !TransitionAnimator; }
    void FadeTo(float alpha, float duration, Action onComplete);
    void SetRegisteredForScrim(bool isRegistered, float duration);
    void OnLateUpdate();
    void CleanUp();
    void CleanUpFadeTween();

    WeakRef<IServiceContext> m_services;
    Subscriptions m_lateUpdate;
    bool m_isRegisteredForScrim = false;
    Ref<Engine::Tween> m_fadeTween;
};

}  // namespace Brask
