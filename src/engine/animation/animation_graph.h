#pragma once

#include <optional>

#include "core/fields.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

class AnimationClip;
class Animator;

/// Where an animator is.
struct AnimatorStateInfo {
    String Name;
    /// `Animator::StringToHash` of the name; 0 without a state.
    int NameHash = 0;
    float Length = 0;
    /// 1 at the end of the clip, and counting on from there.
    float NormalizedTime = 0;
};

/// Code that runs with a state, named in content by "$type". Every animator has its own copy, made from the described
/// fields. An error from a hook is logged.
class StateBehaviour : public virtual Object {
public:
    static void Describe(Fields<StateBehaviour>&) {}

    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    /// In every frame after the one of entering, also while blending in.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

BRASK_ENUM(AnimatorParameterType, Trigger, Bool, Int);
BRASK_ENUM(AnimatorTest, If, IfNot, Equals, NotEqual, Greater, Less);

struct AnimatorParameter {
    static void Describe(Fields<AnimatorParameter>& fields);

    String Name;
    AnimatorParameterType Type = AnimatorParameterType::Trigger;
    /// 1 for a bool that starts true.
    int Default = 0;
};

struct AnimatorCondition {
    static void Describe(Fields<AnimatorCondition>& fields);

    bool Holds(int parameter) const;

    String Parameter;
    AnimatorTest Test = AnimatorTest::If;
    int Value = 0;
};

/// Taken when all its conditions hold, which uses up the triggers among them.
struct AnimatorTransition {
    static void Describe(Fields<AnimatorTransition>& fields);

    String To;
    std::vector<AnimatorCondition> Conditions;
    /// The normalized time that the state must have reached. Without conditions it is 1 unless given.
    std::optional<float> ExitTime;
    /// Seconds over which the old values blend into the new state's.
    float Duration = 0;
};

struct AnimatorState {
    static void Describe(Fields<AnimatorState>& fields);

    String Name;
    /// May be null: the state then drives nothing and is at its end at once.
    Ref<AnimationClip> Clip;
    float Speed = 1;
    std::vector<Ref<StateBehaviour>> Behaviours;
    /// The first that can be taken is.
    std::vector<AnimatorTransition> Transitions;
};

/// The states that an `Animator` moves between.
class AnimationGraph final : public Asset {
public:
    static void Describe(Fields<AnimationGraph>& fields);

    std::vector<AnimatorParameter> Parameters;
    /// The first is the one to start in.
    std::vector<AnimatorState> States;
    /// Tried before the state's own. One leads back into the current state only on a trigger.
    std::vector<AnimatorTransition> AnyStateTransitions;
};

}  // namespace Brask::Engine
