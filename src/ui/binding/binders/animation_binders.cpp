/*
 * Turns bound data and component lifecycle into animation changes and UI actions. Two binders
 * react to their model in Refresh: one picks a trigger for a whole number, the other picks an
 * animation graph for a faction name, and both act on the animator found on their own object. The
 * dispatcher is no binder; it runs its configured actions from OnEnable and OnDisable through
 * services looked up at that moment.
 */
#include "ui/binding/binders/animation_binders.h"

#include "core/fields.h"
#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

void IntegerAnimationMapBinder::AnimationMapEntry::Describe(Fields<AnimationMapEntry>& fields) {
    fields.Add("Value", &AnimationMapEntry::Value).Add("State", &AnimationMapEntry::State);
}

void IntegerAnimationMapBinder::Describe(Fields<IntegerAnimationMapBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("AnimationMapEntries", &IntegerAnimationMapBinder::AnimationMapEntries);
}

void IntegerAnimationMapBinder::Refresh() {
    const int value = DataContext()->AsInt();
    // Searches from the back, which lets a later entry override an earlier one: with (1, "Idle")
    // and then (1, "Run"), the value 1 gives "Run".
    const auto entry =
        std::ranges::find(AnimationMapEntries.rbegin(), AnimationMapEntries.rend(), value, &AnimationMapEntry::Value);
    // An unmapped value is an error, not a request to stay in the current state; an empty list
    // therefore throws for any value.
    if (entry == AnimationMapEntries.rend()) throw KeyNotFoundError(fmt::format("No animation for value: {}", value));

    const auto animator = GetComponent<Engine::Animator>();
    if (animator->CurrentState().Name == entry->State) return;
    // Clears the triggers of the whole map first, so that one left from an earlier refresh cannot
    // compete with the new one.
    for (const AnimationMapEntry& each : AnimationMapEntries) animator->ResetTrigger(each.State);
    animator->SetTrigger(entry->State);
}

void FactionAnimationOverrider::Describe(Fields<FactionAnimationOverrider>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("DefaultController", &FactionAnimationOverrider::DefaultController)
        .Add("DominionController", &FactionAnimationOverrider::DominionController)
        .Add("CommonwealthController", &FactionAnimationOverrider::CommonwealthController);
}

void FactionAnimationOverrider::Refresh() {
    const String faction = DataContext()->AsString();
    // Stays in use for a name that neither comparison below matches.
    auto graph = DefaultController;
    if (faction == "Dominion") graph = DominionController;
    if (faction == "Insurgency") graph = CommonwealthController;
    // Without an animator on its object, as without any other target, the binder does nothing.
    if (const auto animator = GetComponent<Engine::Animator>()) animator->SetGraph(graph);
}

void LifecycleEventUIActionDispatcher::ActionConfiguration::Describe(Fields<ActionConfiguration>& fields) {
    fields.Add("Event", &ActionConfiguration::Event)
        .Add("Result", &ActionConfiguration::Result)
        .Add("ActionName", &ActionConfiguration::ActionName)
        .Add("DataKey", &ActionConfiguration::DataKey);
}

bool LifecycleEventUIActionDispatcher::ActionConfiguration::IsValid() const {
    // A data action needs its key as well as a name, while a plain action ignores the key.
    return !ActionName.IsNullOrEmpty() &&
           (Result == ActionType::Action || (Result == ActionType::DataAction && !DataKey.Empty()));
}

void LifecycleEventUIActionDispatcher::Describe(Fields<LifecycleEventUIActionDispatcher>& fields) {
    fields.Base<Component>().Add("Actions", &LifecycleEventUIActionDispatcher::Actions);
}

void LifecycleEventUIActionDispatcher::TriggerActions(LifecycleEvent event) {
    for (const ActionConfiguration& action : Actions) {
        // Entries run in list order, and an incomplete one is passed over without stopping those
        // after it.
        if (action.Event != event || !action.IsValid()) continue;
        // The services may be gone when this is disabled at the application's end.
        if (action.Result == ActionType::Action) {
            const auto registry = BraskBinderUtils::FetchService<IUIActionRegistry>(GetSceneObject());
            if (registry) registry->TriggerAction(action.ActionName);
        } else if (const auto data = BraskBinderUtils::FetchService<IUIDataProvidingService>(GetSceneObject())) {
            data->HandleDataAction(action.DataKey.GetFullKey(), action.ActionName);
        }
    }
}

}  // namespace Brask
