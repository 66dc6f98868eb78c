/*
 * Turns truth values from models and expressions into the active state of scene objects, the
 * interactable state of a widget, or an event. The binders act in Refresh or, for expressions, in
 * OnExpressionUpdated. Inversion is written as `!=` between two bools, which flips the first when
 * the second is true. The binder for several keys also refreshes when binding fails or ends, so
 * that its target does not keep an outdated state.
 */
#include "ui/binding/binders/visibility_binders.h"

#include "core/fields.h"
#include "engine/canvas/selectable.h"
#include "engine/scene/scene_object.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask {

using SceneObjectUtils::SetActiveFast;

void VisibilityBinder::Describe(Fields<VisibilityBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("Target", &VisibilityBinder::Target).Add("Inverse", &VisibilityBinder::Inverse);
}

void VisibilityBinder::Refresh() {
    if (Target) SetActiveFast(Target, DataContext()->AsBool() != Inverse);
}

void MultiKeysConditionBinder::Describe(Fields<MultiKeysConditionBinder>& fields) {
    // Through values, since a vector of bool has no addressable elements.
    fields.Base<SmartBinderBase>().Property(
        "InvertKeys",
        [](MultiKeysConditionBinder& self) {
            Values flags;
            for (const bool flag : self.InvertKeys) flags.emplace_back(flag);
            return flags;
        },
        [](MultiKeysConditionBinder& self, Values flags) {
            // Replaces the whole list; any number other than zero counts as true.
            self.InvertKeys.clear();
            for (const Value& flag : flags) self.InvertKeys.push_back(flag.ToInt64() != 0);
        });
}

// Stops at the first key that fails. With two keys and InvertKeys {true}, the first must be false
// and the second true, since a missing entry means no inversion. With no keys at all the result is
// true.
bool MultiKeysConditionBinder::DoKeysPass() const {
    for (int i = 0; i < BindableCount(); ++i) {
        const auto model = DataContext(i);
        const bool invert = i < CountOf(InvertKeys) && InvertKeys[i];
        if (!model || model->AsBool() == invert) return false;
    }
    return true;
}

void MultiKeysConditionBinder::OnWake() {
    // Set before the base class wakes, so that it already finds the binder in this mode, whatever
    // was configured.
    UseMultipleDataKeys = true;
    SmartBinderBase::OnWake();
}

void MultiKeysVisibilityBinder::Describe(Fields<MultiKeysVisibilityBinder>& fields) {
    fields.Base<MultiKeysConditionBinder>().Add("Target", &MultiKeysVisibilityBinder::Target);
}

// Each key is followed by "; ", the last one too.
String MultiKeysVisibilityBinder::DataKeysAsString() const {
    String text = DataKeyList.empty() ? "<empty>" : "";
    for (const UIDataKeyRoot& key : DataKeyList) text += key.ToString() + "; ";
    return text;
}

void MultiKeysVisibilityBinder::Refresh() {
    if (Target) SetActiveFast(Target, DoKeysPass());
}

bool MultiKeysVisibilityBinder::Bind() {
    const bool bound = MultiKeysConditionBinder::Bind();
    // DoKeysPass rejects a key without a model, even an inverted one, so this refresh hides the
    // target.
    if (!bound) Refresh();
    return bound;
}

void MultiKeysVisibilityBinder::Unbind() {
    // The base lets go first; a refresh before that would still judge by the old models.
    MultiKeysConditionBinder::Unbind();
    Refresh();
}

void BooleanExpressionVisibilityBinder::Describe(Fields<BooleanExpressionVisibilityBinder>& fields) {
    fields.Base<ExpressionBinder>()
        .Add("Inverse", &BooleanExpressionVisibilityBinder::Inverse)
        .Add("TargetList", &BooleanExpressionVisibilityBinder::TargetList);
}

std::vector<Ref<Engine::SceneObject>> BooleanExpressionVisibilityBinder::GetTargets() const {
    std::vector<Ref<Engine::SceneObject>> targets;
    // An entry without an object stays in the result as null, so callers must check each one.
    for (const TargetInfo& target : TargetList) targets.push_back(target.Target);
    return targets;
}

void BooleanExpressionVisibilityBinder::OnExpressionUpdated(const ExpressionResult& result) {
    for (const TargetInfo& target : TargetList) {
        // The two inversions cancel out: a true result with both Inverse and Invert set still
        // shows the target.
        if (target.Target) SetActiveFast(target.Target, (result.AsBool() != Inverse) != target.Invert);
    }
}

void GenericBoolBinder::Refresh() {
    // Stored before the event is raised, so a handler that reads Value sees the new one.
    Value = DataContext()->AsBool();
    ValueChanged.Raise(Value);
}

void InteractivityBinder::Describe(Fields<InteractivityBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("Inverse", &InteractivityBinder::Inverse);
}

void InteractivityBinder::Refresh() {
    // Expects a Selectable on the same object as the binder.
    GetComponent<Engine::Selectable>()->SetInteractable(DataContext()->AsBool() != Inverse);
}

}  // namespace Brask
