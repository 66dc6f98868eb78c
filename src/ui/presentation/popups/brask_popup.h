#pragma once

#include "contracts/ui/message_box_types.h"
#include "foundation/service_context_source.h"
#include "ui/binding/binders/binding_container.h"
#include "ui/presentation/popups/popup_base.h"

namespace Brask {

namespace Engine {
class Button;
class CanvasText;
}  // namespace Engine
class ILocalizationService;

/// A popup with binders. Unlike a panel, it does not wait for them.
class DataBoundPopupBase : public PopupBase, public IBindingContainer {
public:
    Ref<IBindingContainerImplementation> GetBindingContainerImplementation() override;

protected:
    void OnDestroy() override;

private:
    Ref<BindingContainerImpl> m_bindingContainerStrategy;
};

/// The base of the game's popups: it fades, asks its layer for a scrim and answers the back button.
class BraskPopup : public DataBoundPopupBase, public IServiceContextSource {
public:
    static constexpr float DEFAULT_ANIMATION_DURATION = 0.2f;
    static constexpr float DEFAULT_HIDE_TIMEOUT = 4;

    static void Describe(Fields<BraskPopup>& fields);

    Ref<IServiceContext> Services() const override { return m_services.Lock(); }
    void SetServices(const Ref<IServiceContext>& services);

    /// An override calls this first.
    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
    void CleanUp() override;
    void Show(bool skipAnimation = false) override;
    void Hide(bool skipAnimation = false) override;
    void OnShowComplete() override;
    bool HandleLayerEvent(int eventId, const Values& eventParameters) override;
    String GetStringId() const override { return PopupId; }
    float HideTimeoutSeconds() const override { return DEFAULT_HIDE_TIMEOUT; }

    /// Its own, unless the details override it.
    AndroidBackButtonPopupResponse GetAndroidBackButtonResponse() const;

    /// Its provider sets the id under which it was loaded.
    String PopupId;
    ScrimTypeId ScrimType = ScrimTypeId::None;
    AndroidBackButtonPopupResponse AndroidBackButtonResponse = AndroidBackButtonPopupResponse::CloseWithDefaultAction;

protected:
    virtual float GetIntroAnimationDuration() const { return DEFAULT_ANIMATION_DURATION; }
    virtual float GetOutroAnimationDuration() const { return DEFAULT_ANIMATION_DURATION; }

    void PreAnimateIn() override;
    void AnimateIn() override;
    void PreAnimateOut() override;
    void AnimateOut() override;
    bool ShouldDeactivateAfterHide() const override { return false; }
    bool CompleteAnimation() override;

    Ref<ILocalizationService> Localization() const;
    void SetText(const Ref<Engine::CanvasText>& label, const PopupText& text) const;

    // For this showing, each replaces the listeners of a button, which may be missing.
    void OnClick(const Ref<Engine::Button>& button, Action listener);
    void CloseOnClick(const Ref<Engine::Button>& button, Action action = nullptr);

    /// Undone by `CleanUp`.
    Subscriptions m_showingSubscriptions;

private:
    WeakRef<IServiceContext> m_services;
    Ref<BraskPopupInitializationDetails> m_currentInitializationDetails;
};

}  // namespace Brask
