#pragma once

#include <optional>

#include "core/delegate.h"
#include "engine/animation/ease.h"
#include "engine/math/vector.h"

namespace Brask::Engine {

class Transform;

BRASK_ENUM(LoopType, Restart, Yoyo);

/// A value that changes over time. It plays from the next animation phase on, whether or not anybody holds it, and
/// reads its start value when its delay is over. When its target is destroyed or freed it ends with no callback.
///
///     m_fade = Tween::Alpha(image, 0, 0.2f)->SetDelay(0.06f)->OnComplete(Bind(this, &Scrim::OnHideComplete));
class Tween final : public Object {
public:
    static constexpr Ease DefaultEase = Ease::OutQuad;
    static constexpr int Endless = -1;

    /// Calls `apply` with the eased progress, from 0 to 1. The target may be null.
    static Ref<Tween> Progress(const Ref<Object>& target, float duration, Delegate<void(float)> apply);

    /// Moves a float, vector or colour of the target to `end`. `get` and `set` are its methods, or functions that take
    /// it as their first argument.
    template <class T, class Getter, class Setter, class V = std::remove_cvref_t<std::invoke_result_t<Getter, T&>>>
    static Ref<Tween> To(const Ref<T>& target, Getter get, Setter set, std::type_identity_t<V> end, float duration) {
        return Progress(target, duration, [=, weak = WeakRef(target), start = std::optional<V>()](float t) mutable {
            const Ref<T> held = weak.Lock();
            if (!start) start = std::invoke(get, *held);
            std::invoke(set, *held, t == 1 ? end : LerpUnclamped(*start, end, t));
        });
    }

    /// Fades anything that has `Alpha` and `SetAlpha`, or `GetColor` and `SetColor`.
    template <class T>
    static Ref<Tween> Alpha(const Ref<T>& target, float end, float duration) {
        if constexpr (requires { target->SetAlpha(target->Alpha()); }) {
            return To(target, &T::Alpha, &T::SetAlpha, end, duration);
        } else {
            const auto get = [](T& colored) { return colored.GetColor().A; };
            const auto set = [](T& colored, float alpha) { colored.SetColor(colored.GetColor().WithAlpha(alpha)); };
            return To(target, get, set, end, duration);
        }
    }

    /// Types the text out through the target's `SetText`, in whole characters. Tags count as plain characters.
    template <class T>
    static Ref<Tween> Text(const Ref<T>& target, const String& text, float duration) {
        return Progress(target, duration, [weak = WeakRef(target), text](float t) { weak->SetText(Reveal(text, t)); });
    }

    /// Turns about the transform's own axes, by angles that may be a full turn or more.
    static Ref<Tween> RotateBy(const Ref<Transform>& target, const Vector3& degrees, float duration);

    /// Both act on every tween of the target, and return how many that were.
    static int KillAll(const Ref<Object>& target);
    static int CompleteAll(const Ref<Object>& target);

    /// Use the functions above.
    Tween(const Ref<Object>& target, float duration, Delegate<void(float)> apply);

    Ref<Tween> SetEase(Ease ease);
    Ref<Tween> SetDelay(float seconds);
    /// `count` plays in all, or `Endless`. With `Yoyo` every second one runs backwards.
    Ref<Tween> SetLoops(int count, LoopType type = LoopType::Restart);
    /// Without auto-kill a tween that has ended stays active, and calls its kill callback only when it is killed.
    Ref<Tween> SetAutoKill(bool autoKill);
    Ref<Tween> OnComplete(Action callback);
    /// Runs once, when it is killed; with auto-kill also at its end, after the completion callback.
    Ref<Tween> OnKill(Action callback);

    /// Not killed.
    bool IsActive() const { return m_state != State::Killed; }
    /// Neither ended nor killed; the delay counts.
    bool IsPlaying() const { return m_state == State::Playing; }
    /// Jumps to the end and calls back inside the call. False for a tween that is endless or not playing.
    bool Complete();
    /// Stops where it is, without the completion callback.
    void Kill();

private:
    friend class TweenPlayer;

    enum class State { Playing, Ended, Killed };

    static String Reveal(const String& text, float progress);

    void Advance();
    /// Kills it silently if its target is gone.
    bool CheckTarget();
    void Apply(float progress);
    void Discard();

    std::optional<WeakRef<Object>> m_target;
    Delegate<void(float)> m_apply;
    Action m_onComplete;
    Action m_onKill;
    double m_elapsed = 0;
    float m_duration;
    float m_delay = 0;
    int m_loops = 1;
    Ease m_ease = DefaultEase;
    LoopType m_loopType = LoopType::Restart;
    State m_state = State::Playing;
    bool m_autoKill = true;
};

}  // namespace Brask::Engine
