#pragma once

#include "ui/presentation/layers/hidable_ui_element.h"

namespace Brask {

/// A backdrop that a layer draws behind its content.
class ScrimBase : public HidableUIElement {
public:
    /// Asks for the scrim's own duration.
    static constexpr float DefaultDuration = -1;

    Event<const Ref<ScrimBase>&> AnimateOutComplete;

    /// The scrim's type.
    virtual int GetIntId() const = 0;

    void ShowOver(float requestedAnimationDuration);

    /// A duration of 0 or less skips the animation.
    void HideOver(float requestedAnimationDuration);

    void OnShowComplete() override;
    void OnHideComplete() override;

protected:
    float m_requestedIntroAnimationDuration = DefaultDuration;
    float m_requestedOutroAnimationDuration = DefaultDuration;
};

/// Where layers get their scrims from.
class ScrimProviderBase : public Engine::Component {
public:
    /// Null for a type that it does not have.
    virtual Ref<ScrimBase> FetchScrim(int requestedScrimType) = 0;
    virtual void ReleaseScrim(const Ref<ScrimBase>& scrim) = 0;
};

}  // namespace Brask
