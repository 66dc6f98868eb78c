/*
 * Lists the fields by which animation graphs are described, from parameters and conditions up to
 * the graph itself, and tests one condition against a parameter's value. Triggers, bools and whole
 * numbers are all held as ints, so a single test serves the three kinds.
 */
#include "engine/animation/animation_graph.h"

#include "engine/animation/animation_clip.h"

namespace Brask::Engine {

void AnimatorParameter::Describe(Fields<AnimatorParameter>& fields) {
    fields.Add("Name", &AnimatorParameter::Name)
        .Add("Type", &AnimatorParameter::Type)
        .Add("Default", &AnimatorParameter::Default);
}

void AnimatorCondition::Describe(Fields<AnimatorCondition>& fields) {
    fields.Add("Parameter", &AnimatorCondition::Parameter)
        .Add("Test", &AnimatorCondition::Test)
        .Add("Value", &AnimatorCondition::Value);
}

// The caller looks the parameter up and passes its current value. `If` and `IfNot` ignore `Value`,
// and `If` takes any nonzero number, even -1. With `Value` 3, `Greater` holds from 4 up and `Less`
// from 2 down, so 3 itself passes neither.
bool AnimatorCondition::Holds(int parameter) const {
    switch (Test) {
        case AnimatorTest::If: return parameter != 0;
        case AnimatorTest::IfNot: return parameter == 0;
        case AnimatorTest::Equals: return parameter == Value;
        case AnimatorTest::NotEqual: return parameter != Value;
        case AnimatorTest::Greater: return parameter > Value;
        case AnimatorTest::Less: return parameter < Value;
    }
    // Reached when `Test` is a number outside the enumeration; the condition then fails and blocks
    // its transition.
    return false;
}

void AnimatorTransition::Describe(Fields<AnimatorTransition>& fields) {
    fields.Add("To", &AnimatorTransition::To)
        .Add("Conditions", &AnimatorTransition::Conditions)
        .Add("ExitTime", &AnimatorTransition::ExitTime)
        .Add("Duration", &AnimatorTransition::Duration);
}

void AnimatorState::Describe(Fields<AnimatorState>& fields) {
    fields.Add("Name", &AnimatorState::Name)
        .Add("Clip", &AnimatorState::Clip)
        .Add("Speed", &AnimatorState::Speed)
        .Add("Behaviours", &AnimatorState::Behaviours)
        .Add("Transitions", &AnimatorState::Transitions);
}

void AnimationGraph::Describe(Fields<AnimationGraph>& fields) {
    fields.Add("Name", &AnimationGraph::m_name)
        .Add("Parameters", &AnimationGraph::Parameters)
        .Add("States", &AnimationGraph::States)
        .Add("AnyStateTransitions", &AnimationGraph::AnyStateTransitions);
}

}  // namespace Brask::Engine
