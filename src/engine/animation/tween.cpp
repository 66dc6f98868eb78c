/*
 * Runs tweens: `TweenPlayer` holds a reference to each one and advances it in every animation
 * phase until it is killed or no longer needed. A tween goes from playing to ended to killed, or
 * straight to killed, and never back. `Advance` turns the elapsed time into a progress for
 * `Apply`, and hands over to `Complete` when the last loop is over. User callbacks run through
 * `CatchAndLog` and may start, complete or kill tweens, so the state is changed before they are
 * called.
 */
#include "engine/animation/tween.h"

#include "core/containers.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "core/numbers.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

/// Holds the active tweens and advances them once a frame.
class TweenPlayer final : public Object {
public:
    TweenPlayer() { FrameLoop::Attach(FramePhase::Animation, Bind(this, &TweenPlayer::Advance)); }
    ~TweenPlayer() override {
        // A callback may hold the owner of its own tween.
        for (const auto& tween : m_tweens) tween->Discard();
    }

    static TweenPlayer& Get() { return Global<TweenPlayer>::Get(); }

    void Add(const Ref<Tween>& tween) { m_tweens.push_back(tween); }

    // Returns references of its own, so the caller can go through them while callbacks add tweens
    // to the player. A null target matches nothing, not even tweens that have no target.
    std::vector<Ref<Tween>> TweensOf(const Ref<Object>& target) const {
        std::vector<Ref<Tween>> found;
        for (const auto& tween : m_tweens) {
            if (target && tween->IsActive() && tween->m_target && tween->m_target->Lock() == target)
                found.push_back(tween);
        }
        return found;
    }

private:
    void Advance() {
        // A callback may add tweens and so reallocate the vector: hence the index, and the extra
        // reference to the running tween. The count is taken first, so new tweens start in the
        // next frame.
        for (size_t i = 0, count = m_tweens.size(); i < count; ++i) Ref(m_tweens[i])->Advance();
        // One that has ended and that nobody holds is kept only while it has a target to be killed by.
        std::erase_if(m_tweens, [](const auto& tween) {
            // A reference count of 1 is the player's own.
            return !tween->IsActive() || (!tween->IsPlaying() && !tween->m_target && tween->RefCount() == 1);
        });
    }

    std::vector<Ref<Tween>> m_tweens;
};

Ref<Tween> Tween::Progress(const Ref<Object>& target, float duration, Delegate<void(float)> apply) {
    auto tween = Make<Tween>(target, duration, std::move(apply));
    TweenPlayer::Get().Add(tween);
    return tween;
}

Ref<Tween> Tween::RotateBy(const Ref<Transform>& target, const Vector3& degrees, float duration) {
    // The angles are scaled before they become a quaternion, so full turns survive: 720 degrees at
    // 0.25 is a turn of 180. Each step is computed from the start rotation, so rounding errors do
    // not add up.
    auto apply = [weak = WeakRef(target), degrees, start = std::optional<Quaternion>()](float t) mutable {
        if (!start) start = weak->LocalRotation();
        weak->SetLocalRotation(*start * FromEuler(degrees * t));
    };
    return Progress(target, duration, std::move(apply));
}

int Tween::KillAll(const Ref<Object>& target) {
    const auto tweens = TweenPlayer::Get().TweensOf(target);
    for (const auto& tween : tweens) tween->Kill();
    return CountOf(tweens);
}

// Endless tweens and those that have already ended are left as they are and not counted.
int Tween::CompleteAll(const Ref<Object>& target) {
    int completed = 0;
    for (const auto& tween : TweenPlayer::Get().TweensOf(target)) completed += tween->Complete();
    return completed;
}

Tween::Tween(const Ref<Object>& target, float duration, Delegate<void(float)> apply)
    : m_apply(std::move(apply)), m_duration(duration > 0 ? duration : 0) {
    // An empty `m_target` means that there never was a target. `CheckTarget` must tell that from a
    // target that has been destroyed, which ends the tween.
    if (target.Get()) m_target = target;
}

Ref<Tween> Tween::SetEase(Ease ease) {
    m_ease = ease;
    return this;
}

Ref<Tween> Tween::SetDelay(float seconds) {
    m_delay = seconds > 0 ? seconds : 0;
    return this;
}

Ref<Tween> Tween::SetLoops(int count, LoopType type) {
    // Any negative count is endless, and 0 plays once.
    m_loops = count < 0 ? Endless : std::max(count, 1);
    m_loopType = type;
    return this;
}

Ref<Tween> Tween::SetAutoKill(bool autoKill) {
    m_autoKill = autoKill;
    return this;
}

Ref<Tween> Tween::OnComplete(Action callback) {
    // A killed tween has already dropped its callbacks. One stored now would never run, but would
    // keep alive whatever it holds.
    if (IsActive()) m_onComplete = std::move(callback);
    return this;
}

Ref<Tween> Tween::OnKill(Action callback) {
    if (IsActive()) m_onKill = std::move(callback);
    return this;
}

bool Tween::Complete() {
    // The callbacks below may drop the last other reference.
    const Ref self(this);
    if (!CheckTarget() || !IsPlaying() || m_loops == Endless) return false;
    // Set first, so that a callback which calls `Complete` again gets false.
    m_state = State::Ended;
    // An even number of yoyo loops ends where it began: 2 loops end at 0, 3 at 1.
    Apply(m_loopType == LoopType::Yoyo && m_loops % 2 == 0 ? 0 : 1);
    CatchAndLog("a tween's completion", std::exchange(m_onComplete, nullptr));
    if (m_autoKill) Kill();
    return true;
}

void Tween::Kill() {
    const Ref self(this);
    if (!CheckTarget()) return;
    // Copied because `Discard` clears it. Discarding comes first, so a `Kill` from inside the
    // callback does nothing.
    const Action callback = m_onKill;
    Discard();
    CatchAndLog("a tween's kill callback", callback);
}

// Counts in UTF-32, so no character is cut in the middle: 8 characters at 0.5 show 4. The clamp
// matters for eases that go outside 0 to 1, since a negative count would turn into a huge one and
// show the whole text.
String Tween::Reveal(const String& text, float progress) {
    const std::u32string characters = ToUtf32(text);
    return FromUtf32(characters.substr(0, RoundToInt(Clamp01(progress) * static_cast<double>(characters.size()))));
}

void Tween::Advance() {
    if (!CheckTarget() || !IsPlaying()) return;
    m_elapsed += Time::DeltaTime();
    const double played = m_elapsed - m_delay;
    if (played < 0) return;
    // With no duration this holds as soon as the delay is over. Only endless tweens reach the next
    // branch, which keeps the division below from dividing by zero.
    if (m_loops != Endless && played >= static_cast<double>(m_duration) * m_loops) {
        Complete();
    } else if (m_duration == 0) {
        Apply(1);
    } else {
        // With a duration of 2 and 3.5 seconds played, the quotient is 1.75: a restarting tween is
        // at 0.75, a yoyo on its way back at 2 - 1.75 = 0.25.
        const auto position = static_cast<float>(std::fmod(played / m_duration, m_loopType == LoopType::Yoyo ? 2 : 1));
        Apply(position > 1 ? 2 - position : position);
    }
}

bool Tween::CheckTarget() {
    if (IsActive() && m_target && !*m_target) Discard();
    return IsActive();
}

void Tween::Apply(float progress) {
    // A function that throws ends its tween, so the error is logged once and not in every frame.
    if (!CatchAndLog("a tween", [&] { m_apply(ApplyEase(m_ease, progress)); })) Kill();
}

// Dropping the callbacks also breaks reference cycles, as when one of them holds the owner of the
// tween.
void Tween::Discard() {
    m_state = State::Killed;
    m_apply = nullptr;
    m_onComplete = nullptr;
    m_onKill = nullptr;
}

}  // namespace Brask::Engine
