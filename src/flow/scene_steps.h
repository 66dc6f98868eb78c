#pragma once

#include "components/enums.h"
#include "core/vectors.h"
#include "flow/flow.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

namespace Engine {
class AnimationGraph;
class Animator;
}  // namespace Engine

class RuntimeEntity;

/// Sets an animator's bool or int parameter; fails without an animator.
class SetAnimatorParameterStep final : public BaseStep {
public:
    SetAnimatorParameterStep(IServiceContext& services, Ref<Engine::Animator> animator, String paramName, int value);

private:
    void OnStart() override;

    Ref<Engine::Animator> m_animator;
    String m_paramName;
    int m_value;
};

using SetAnimatorBoolParameterStep = SetAnimatorParameterStep;
using SetAnimatorIntParameterStep = SetAnimatorParameterStep;

/// Swaps an animator's graph; fails without either.
class SetAnimatorControllerStep final : public BaseStep {
public:
    SetAnimatorControllerStep(IServiceContext& services, Ref<Engine::Animator> animator,
                              Ref<Engine::AnimationGraph> controller);

private:
    void OnStart() override;

    Ref<Engine::Animator> m_animator;
    Ref<Engine::AnimationGraph> m_controller;
};

/// Pans the game camera to a place, unless an entity that is already loaded makes that needless.
class MoveToPositionStep final : public BaseStep {
public:
    MoveToPositionStep(IServiceContext& services, Vector3 position, EntityId entityId, bool moveIfEntityLoaded);

    const Vector3 Position;

private:
    void OnStart() override;

    EntityId m_entityId;
    bool m_moveIfEntityLoaded;
};

/// Succeeds at once for an entity that exists, and otherwise when it has a scene object. A time-out of 0 waits for
/// ever.
class WaitForSceneObjectStep final : public BaseStep {
public:
    WaitForSceneObjectStep(IServiceContext& services, EntityId entityId, float timeout);

    void Update(float deltaTime) override;

private:
    void OnStart() override;

    EntityId m_entityId;
    float m_timeout;
    float m_timeRemaining = 0;
};

/// Selects the entity that a subclass chooses, and fails when there is none.
class SelectEntityStep : public BaseStep {
public:
    using BaseStep::BaseStep;

protected:
    virtual Ref<RuntimeEntity> Choose() const = 0;

private:
    void OnStart() override;
};

class SelectEntityByIdStep final : public SelectEntityStep {
public:
    SelectEntityByIdStep(IServiceContext& services, EntityId id) : SelectEntityStep(services), m_id(std::move(id)) {}

private:
    Ref<RuntimeEntity> Choose() const override;

    EntityId m_id;
};

using SelectFleetByIdStep = SelectEntityByIdStep;
using SelectPoiByIdStep = SelectEntityByIdStep;

/// The first building of the type.
class SelectBuildingByTypeStep final : public SelectEntityStep {
public:
    SelectBuildingByTypeStep(IServiceContext& services, BuildingType type) : SelectEntityStep(services), m_type(type) {}

private:
    Ref<RuntimeEntity> Choose() const override;

    BuildingType m_type;
};

/// The free slot for the type whose requirements are closest to being met.
class SelectBuildingSlotByTypeStep final : public SelectEntityStep {
public:
    SelectBuildingSlotByTypeStep(IServiceContext& services, BuildingType type)
        : SelectEntityStep(services), m_type(type) {}

private:
    Ref<RuntimeEntity> Choose() const override;

    BuildingType m_type;
};

/// Waits for the shown sector's nodes and selects the one that can be mined nearest the player's fleet terminal, or
/// nearest the sector's middle when the terminal lies elsewhere; fails when none has come once the time-out is over.
class SelectNearestMineableNodeStep final : public BaseStep {
public:
    SelectNearestMineableNodeStep(IServiceContext& services, float timeout)
        : BaseStep(services), m_timeRemaining(timeout) {}

    void Update(float deltaTime) override;

private:
    void OnStart() override;
    /// Selects the node; false while there is none.
    bool TrySelect();

    float m_timeRemaining;
};

class UnselectAllEntitiesStep final : public BaseStep {
public:
    using BaseStep::BaseStep;

private:
    void OnStart() override;
};

}  // namespace Brask
