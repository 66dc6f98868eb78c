#pragma once

#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

namespace Engine {
class AnimationGraph;
}

/// Takes the animator on its object to the state that a whole number stands for.
class IntegerAnimationMapBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    struct AnimationMapEntry {
        static void Describe(Fields<AnimationMapEntry>& fields);

        int Value = 0;
        /// The name of both the state and the trigger that leads to it.
        String State = "";
    };

    static void Describe(Fields<IntegerAnimationMapBinder>& fields);

    /// Of two for one value, the later counts.
    std::vector<AnimationMapEntry> AnimationMapEntries;

protected:
    void Refresh() override;
};

/// Gives the animator on its object the graph of a faction.
class FactionAnimationOverrider final : public BraskBinderBase<StringModel> {
public:
    static void Describe(Fields<FactionAnimationOverrider>& fields);

    Ref<Engine::AnimationGraph> DefaultController;
    Ref<Engine::AnimationGraph> DominionController;
    Ref<Engine::AnimationGraph> CommonwealthController;

protected:
    void Refresh() override;
};

/// Raises actions when it is enabled or disabled.
class LifecycleEventUIActionDispatcher final : public Engine::Component {
public:
    BRASK_NESTED_ENUM(LifecycleEvent, OnEnable, OnDisable);
    BRASK_NESTED_ENUM(ActionType, Action, DataAction);

    struct ActionConfiguration {
        static void Describe(Fields<ActionConfiguration>& fields);

        bool IsValid() const;

        LifecycleEvent Event = LifecycleEvent::OnEnable;
        ActionType Result = ActionType::Action;
        String ActionName = "";
        /// Absolute; for a data action.
        UIDataKeyRoot DataKey;
    };

    static void Describe(Fields<LifecycleEventUIActionDispatcher>& fields);

    std::vector<ActionConfiguration> Actions;

protected:
    void OnEnable() override { TriggerActions(LifecycleEvent::OnEnable); }
    void OnDisable() override { TriggerActions(LifecycleEvent::OnDisable); }

private:
    void TriggerActions(LifecycleEvent event);
};

}  // namespace Brask
