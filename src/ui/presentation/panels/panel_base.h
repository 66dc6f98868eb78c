#pragma once

#include "ui/presentation/layers/layer_content.h"

namespace Brask {

namespace Engine {
class CanvasGroup;
}

/// What managers and caches know by a text id.
class IStringIdentifiable : public virtual Object {
public:
    virtual String GetStringId() const = 0;
};

/// The base of panels and popups. It takes no input while it leaves, and ignores late reports of an animation's end.
class PanelBase : public LayerContent, public virtual IStringIdentifiable {
public:
    using PanelAnimationDelegate = Event<const Ref<PanelBase>&>;
    using PanelLifecycleDelegate = Event<const Ref<PanelBase>&>;

    PanelAnimationDelegate AnimateInComplete;
    PanelAnimationDelegate AnimateOutComplete;
    PanelLifecycleDelegate ReadyForDisplay;

    static void Describe(Fields<PanelBase>& fields);

    /// The id under which managers and caches know it.
    String GetStringId() const override { return Name(); }

    /// How long an outro may run before the panel manager ends it.
    virtual float HideTimeoutSeconds() const = 0;

    /// Must lead to `OnPreparedForDisplay`, at once or later.
    virtual void PrepareForDisplay() = 0;

    bool CanHandleLayerEvent() const override;
    /// A full-screen or covering panel, while it is up.
    bool CoversContentBelow() const override;
    void OnShowComplete() override;
    void OnHideComplete() override;

    Ref<Engine::Animator> TransitionAnimator;
    Ref<Engine::CanvasGroup> CanvasGroup;

    /// Destroyed when released, instead of cached.
    bool DisableCache = false;

    /// It covers the world, which need not be drawn meanwhile.
    bool FullScreen = false;
    /// It covers the screen for the layers beneath, which the back key then passes by, while the world behind it goes
    /// on being drawn: a card on a backdrop of its own, out of which the world shows again at once as it closes.
    bool CoversLayersBelow = false;

protected:
    void OnPreparedForDisplay() { ReadyForDisplay.Raise(this); }

    void PreAnimateIn() override;
    void AnimateIn() override;
    void PreAnimateOut() override;
    void AnimateOut() override;
    bool CompleteAnimation() override;
};

}  // namespace Brask
