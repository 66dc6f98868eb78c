#pragma once

#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

/// Battle markers over a space node: all shown while a battle is on there.
class SpaceNodeFleetVisualizerController final : public EntityListenerBehaviour {
public:
    static void Describe(Fields<SpaceNodeFleetVisualizerController>& fields);

    Ref<Engine::SceneObject> CombatNode;
    Ref<Engine::SceneObject> DominionNode;
    Ref<Engine::SceneObject> CommonwealthNode;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override { Refresh(entity); }
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override { Refresh(entity); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void Refresh(const Ref<RuntimeEntity>& entity);
};

BRASK_ENUM(FootprintState, Neutral, Dominion, Commonwealth, Conflict);

/// The faction footprint under a space node, flipped by its animation when the owner changes or a battle starts.
class SpaceNodeFootprintController final : public EntityListenerBehaviour {
public:
    static void Describe(Fields<SpaceNodeFootprintController>& fields);

    static FootprintState StateOf(const Ref<RuntimeEntity>& node);
    FootprintState CurrentState() const { return m_currentFootprintState; }

    Ref<Engine::Animator> FootprintAnimator;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override { Evaluate(entity); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void Evaluate(const Ref<RuntimeEntity>& entity);

    FootprintState m_currentFootprintState = FootprintState::Neutral;
};

}  // namespace Brask
