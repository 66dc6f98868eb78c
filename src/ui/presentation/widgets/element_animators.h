#pragma once

#include <optional>

#include "engine/animation/tween.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_text.h"
#include "ui/presentation/layers/hidable_ui_element.h"

namespace Brask {

class FlexibleScrollRect;

/// Shows and hides by fading a canvas group. Without one it comes and goes at once.
class FadingHidableUIElement : public HidableUIElement {
public:
    static void Describe(Fields<FadingHidableUIElement>& fields);

    void OnShowComplete() override;
    void OnHideComplete() override;

    Ref<Engine::CanvasGroup> CanvasGroup;
    float IntroDuration = 0.25f;
    float OutroDuration = 0.25f;
    bool StartVisibile = false;
    bool DeactivateAfterHide = false;

protected:
    void OnWake() override;
    void OnDestroy() override { CleanUpFadeTween(); }
    void AnimateIn() override;
    void AnimateOut() override;
    bool ShouldDeactivateAfterHide() const override { return DeactivateAfterHide; }
    bool CompleteAnimation() override;
    virtual void CleanUpFadeTween();

private:
    void FadeTo(float alpha, float duration, const Action& onComplete);
    void SettleAt(float alpha);

    Ref<Engine::Tween> m_fadeTween;
};

/// A component that runs one tween at a time, and stops it where it is when disabled.
class TweeningComponent : public Engine::Component {
protected:
    /// Stops the running one. Null starts none.
    void Play(Ref<Engine::Tween> tween);
    void OnDisable() override { Play(nullptr); }

private:
    Ref<Engine::Tween> m_tween;
};

/// Keeps the list on its object invisible and untouchable until it is filled.
class FlexibleScrollRectVisibilityToggler final : public TweeningComponent {
public:
    static void Describe(Fields<FlexibleScrollRectVisibilityToggler>& fields);

    float ToggleDuration = 0.15f;
    float OutroDuration = 0;

private:
    static constexpr float ALPHA_FULL = 1;
    static constexpr float ALPHA_NONE = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void Toggle(bool showing, float duration);

    WeakRef<FlexibleScrollRect> m_scrollRect;
    Ref<Engine::CanvasGroup> m_canvasGroup;
    bool m_isShowingCanvasGroup = false;
};

/// Turns its up axis towards a point of another object.
class LookAtObject2D final : public Engine::Component {
public:
    static void Describe(Fields<LookAtObject2D>& fields);

    /// Itself when not set.
    Ref<Engine::Transform> LookAtTarget;
    /// In the target's own space.
    Vector2 LookAtOffset{0};

private:
    void OnFrame() override;

    /// Its own and the target's, when it last turned.
    std::optional<std::pair<Vector3, Vector3>> m_previousWorldPositions;
};

/// Turns its up axis towards its parent's origin whenever it moves.
class LookAtParent2D final : public Engine::Component {
private:
    void OnFrame() override;

    Vector3 m_previousPosition{0};
};

/// Pulses the size of a rectangle.
class RectAnimator final : public TweeningComponent {
public:
    static void Describe(Fields<RectAnimator>& fields);

    Ref<Engine::RectTransform> Target;
    bool AnimateX = true;
    bool AnimateY = true;
    Engine::Ease Easing = Engine::Ease::InOutSine;
    Engine::LoopType LoopingType = Engine::LoopType::Yoyo;
    Vector2 InitialSizeDelta{0};
    Vector2 EndSizeDelta{0};
    float Period = 1;

private:
    void OnEnable() override;
};

/// Spins an object about its z axis.
class SpinAnimator final : public TweeningComponent {
public:
    static void Describe(Fields<SpinAnimator>& fields);

    Ref<Engine::SceneObject> SpinTarget;
    bool Clockwise = true;
    /// Seconds a turn.
    float Period = 1;

private:
    void OnEnable() override;
};

/// Each time it is enabled, types out the text that the label had the first time.
class TypeOutAnimator final : public TweeningComponent {
public:
    static void Describe(Fields<TypeOutAnimator>& fields);

    Ref<Engine::CanvasText> TextTarget;
    float Duration = 1;
    float Delay = 0.5f;
    bool Loop = false;

private:
    void OnEnable() override;

    std::optional<String> m_targetText;
};

}  // namespace Brask
