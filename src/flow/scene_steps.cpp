/*
 * Lets a flow act on the world: it sets up animators, pans the camera, waits for entities and
 * changes the selection. Steps that can decide at once finish inside their start, while those that
 * depend on something still to come check again in each update or finish from a callback. The
 * simple selection steps share one start, which asks the subclass for an entity. The search for
 * the nearest node stands apart because it is repeated until its time runs out.
 */
#include "flow/scene_steps.h"

#include "components/definitions/buildings.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/world/i_game_camera.h"
#include "core/numbers.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/entity_util.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

SetAnimatorParameterStep::SetAnimatorParameterStep(IServiceContext& services, Ref<Engine::Animator> animator,
                                                   String paramName, int value)
    : BaseStep(services), m_animator(std::move(animator)), m_paramName(std::move(paramName)), m_value(value) {}

void SetAnimatorParameterStep::OnStart() {
    // Failing ends the flow that holds this step, so a missing animator also keeps the later steps
    // from running.
    if (!m_animator) return Fail();
    m_animator->SetInteger(m_paramName.View(), m_value);
    Succeed();
}

SetAnimatorControllerStep::SetAnimatorControllerStep(IServiceContext& services, Ref<Engine::Animator> animator,
                                                     Ref<Engine::AnimationGraph> controller)
    : BaseStep(services), m_animator(std::move(animator)), m_controller(std::move(controller)) {}

void SetAnimatorControllerStep::OnStart() {
    if (!m_animator || !m_controller) return Fail();
    m_animator->SetGraph(m_controller);
    Succeed();
}

MoveToPositionStep::MoveToPositionStep(IServiceContext& services, Vector3 position, EntityId entityId,
                                       bool moveIfEntityLoaded)
    : BaseStep(services),
      Position(position),
      m_entityId(std::move(entityId)),
      m_moveIfEntityLoaded(moveIfEntityLoaded) {}

void MoveToPositionStep::OnStart() {
    // With the flag false, a loaded entity makes the step succeed without a pan. With it true, the
    // camera pans whether the entity is loaded or not.
    if (!m_moveIfEntityLoaded && Services().EntityManager()->GetEntity(m_entityId)) return Succeed();
    const auto game = IGameCamera::Active();
    const auto touch = game ? game->GetTouchCamera() : nullptr;
    // Without a world camera there is nothing to move.
    if (!touch) return Succeed();
    // The callback holds a reference that keeps the step alive until the pan reports back. The
    // height plays no part: a position of (10, 5, 20) pans to 10 and 20.
    touch->PanTo(Position.x, Position.z, [self = Ref(this)] { self->Succeed(); });
}

WaitForSceneObjectStep::WaitForSceneObjectStep(IServiceContext& services, EntityId entityId, float timeout)
    : BaseStep(services), m_entityId(std::move(entityId)), m_timeout(timeout) {}

void WaitForSceneObjectStep::OnStart() {
    m_timeRemaining = m_timeout;
    if (Services().EntityManager()->GetEntity(m_entityId)) Succeed();
}

void WaitForSceneObjectStep::Update(float deltaTime) {
    m_timeRemaining -= deltaTime;
    const auto entity = Services().EntityManager()->GetEntity(m_entityId);
    if (entity && entity->ContainsData<SceneObjectData>()) return Succeed();
    // The entity is checked first, so one that is ready in the very update in which the time runs
    // out still counts. A time-out of 50 with updates of 20 ms leaves 30, 10 and -10, and fails at
    // the third. With a time-out of 0 the remainder is negative from the first update on, which is
    // why the time-out itself is tested too.
    if (!Approximately(m_timeout, 0) && m_timeRemaining <= 0) Fail();
}

void SelectEntityStep::OnStart() {
    // Chosen once, at the start: this step does not wait for an entity that appears later.
    const auto entity = Choose();
    if (!entity) return Fail();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(entity);
    Succeed();
}

Ref<RuntimeEntity> SelectEntityByIdStep::Choose() const {
    return Services().EntityManager()->GetEntity(m_id);
}

Ref<RuntimeEntity> SelectBuildingByTypeStep::Choose() const {
    const auto playerBase = Services().GetProvider<IPlayerBaseUtilityService>();
    // Among several buildings of the type, the order in which the entity manager lists them
    // decides.
    for (const auto& building : Services().EntityManager()->GetEntitiesWithData<BuildingInstanceData>()) {
        if (playerBase->BuildingOfType(building->TemplateName(), m_type)) return building;
    }
    return nullptr;
}

Ref<RuntimeEntity> SelectBuildingSlotByTypeStep::Choose() const {
    const auto playerBase = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto requirements = Services().GetProvider<IRequirementsService>();
    Ref<RuntimeEntity> nearest;
    int nearestDistance = 0;
    for (const auto& entity : playerBase->GetAllBuildingSlots()) {
        const auto slot = entity->Current<BuildingSlotDefinitionData>()->SlotData;
        if (playerBase->IsBuildingSlotFilled(slot->Id) || playerBase->IsBuildingSlotDisabled(slot->Id)) continue;
        if (!playerBase->DoesSlotSupportBuildingType(slot->Id, m_type)) continue;
        const int distance = requirements->Distance(slot->Requirements);
        // A tie keeps the earlier slot: with distances 4, 2 and 2 the second slot is chosen.
        if (nearest && (distance < 0 || distance >= nearestDistance)) continue;
        nearest = entity;
        nearestDistance = distance;
    }
    return nearest;
}

void SelectNearestMineableNodeStep::OnStart() {
    // Finding nothing is no failure yet, as the nodes may still arrive; the updates go on looking.
    if (TrySelect()) Succeed();
}

void SelectNearestMineableNodeStep::Update(float deltaTime) {
    // `Succeed` ignores a step that has finished, but `TrySelect` would still change the
    // selection, so a late update has to stop here.
    if (!IsRunning()) return;
    if (TrySelect()) return Succeed();
    // Time is taken off only after a failed search, so each update gets its try before the step
    // can fail. A time-out of 0 does not mean an endless wait here: the first update without a
    // node fails.
    m_timeRemaining -= deltaTime;
    if (m_timeRemaining <= 0) Fail();
}

bool SelectNearestMineableNodeStep::TrySelect() {
    auto& services = Services();
    const auto sectorId = services.GetProvider<IActiveSectorService>()->SectorId();
    const auto terminal = services.GetProvider<ILocalPlayerService>()->FleetTerminalSpaceNodeEntity();
    const auto terminalSummary = terminal ? terminal->Current<SpaceNodeSummaryData>() : nullptr;
    Vector2 from;
    // The terminal's position serves as the origin only when the terminal lies in the active
    // sector. Otherwise, or when it has no position, `from` keeps its initial value.
    if (terminalSummary && terminalSummary->Sector.EntityId() == sectorId) {
        if (const auto position = terminal->Current<PositionData>()) from = position->Position;
    }
    Ref<RuntimeEntity> nearest;
    float nearestDistance = 0;
    for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
        const auto summary = node->Current<SpaceNodeSummaryData>();
        const auto position = node->Current<PositionData>();
        if (summary->Sector.EntityId() != sectorId || !position || !EntityUtil::IsMinableSpaceNode(node, services))
            continue;
        const Vector2 offset = position->Position - from;
        // The squared distance orders the nodes as the true one would, without a root: an offset
        // of (3, 4) gives 25 and beats (6, 0) with 36.
        const float distance = offset.x * offset.x + offset.y * offset.y;
        if (nearest && distance >= nearestDistance) continue;
        nearest = node;
        nearestDistance = distance;
    }
    // The caller decides what an empty result means: to wait for another update or to fail.
    if (!nearest) return false;
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(nearest);
    return true;
}

// Finishes inside its start, so the flow moves on to the next step in the same call.
void UnselectAllEntitiesStep::OnStart() {
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    Succeed();
}

}  // namespace Brask
