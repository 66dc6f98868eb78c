#pragma once

#include <vector>

#include "contracts/world/i_building_slot_manager.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "engine/scene/component.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class BuildingAddedEvent;
class BuildingLocksUpdatedEvent;
class BuildingMovedEvent;
class BuildingRemovedEvent;
class BuildingSlotDefinition;
class PlayerBaseUtilityService;
class RequirementStatusChangeEvent;
using IPlayerBaseUtilityService = PlayerBaseUtilityService;

/// What a slot shows.
enum class BuildingSlotState : int32_t { None, Idle, Valid, Invalid };

/// Switches the decorations of one building slot: locked, free, and whether the building being moved may go there.
class BuildingSlotController final : public Engine::Component {
public:
    static void Describe(Fields<BuildingSlotController>& fields);

    bool Locked() const { return m_locked; }
    /// Re-applies only the footprint; the rest follows at the next `SetSlotState`.
    void SetLocked(bool locked);
    BuildingSlotState SlotState() const { return m_slotState; }
    void SetSlotState(BuildingSlotState state);
    /// Applies the look.
    void SetSlotState();
    /// Gives the slot's entity its definition and makes it selectable.
    void Initialize(const Ref<RuntimeEntity>& runtimeEntity, IServiceContext& services);

    int slotId = 0;
    Ref<Engine::SceneObject> FootprintObject;
    Ref<Engine::SceneObject> LockedGameObject;
    Ref<Engine::SceneObject> UnlockedGameObject;
    Ref<Engine::SceneObject> InvalidGameObject;
    Ref<Engine::SceneObject> ValidGameObject;
    Ref<Engine::SceneObject> SharedGameObject;

private:
    void OnDisable() override { StopListening(); }
    void OnDestroy() override { StopListening(); }
    void StopListening();
    void OnRequirementStatusChanged(const RequirementStatusChangeEvent& event);

    Ref<BuildingSlotDefinition> m_slotDefinition;
    BuildingSlotState m_slotState = BuildingSlotState::None;
    WeakRef<IServiceContext> m_services;
    bool m_listening = false;
    bool m_locked = false;
    bool m_shouldUseFootprintGameObject = true;
    bool m_shouldUseLockedGameObject = false;
    bool m_shouldUseUnlockedGameObject = false;
    bool m_shouldUseSharedGameObject = false;
    bool m_shouldUseInvalidGameObject = false;
    bool m_shouldUseValidGameObject = false;
};

/// Turns each slot object of the base scene into a selectable entity, keeps every slot's look in step with the base,
/// and offers the slots to the rest of the game while the scene is loaded.
class BuildingSlotManager final : public Engine::Component, public IBuildingSlotManager {
public:
    static void Describe(Fields<BuildingSlotManager>& fields);

    void Initialize(IServiceContext& services) override;
    void SetMoveMode(bool movementMode) override;
    Ref<BuildingSlotController> GetBuildingSlotController(int slotId) const override;
    int SlotObjectCount() const override { return CountOf(BuildingSlotGameObjects); }
    Ref<Engine::SceneObject> SlotObject(int slotId) const override;
    const std::vector<Ref<BuildingSlotController>>& Controllers() const { return m_buildingSlotControllers; }

    /// A slot's layout as authored.
    struct BuildingSlotData {
        static void Describe(Fields<BuildingSlotData>& fields);

        BuildingSlotData Clone() const { return *this; }
        /// The same place, turn, size and footprint model.
        static bool Compare(const BuildingSlotData& a, const BuildingSlotData& b);

        Vector3 position{0};
        /// Degrees about the vertical.
        float rotation = 0;
        Vector2 size{15, 15};
        Ref<Engine::SceneObject> footprint;
    };

    /// The footprint of the layout entry at that position, or the default one when it has none.
    Ref<Engine::SceneObject> GetFootprintGO(const std::vector<BuildingSlotData>& slotDatas, int footprintIndex) const;
    /// Refreshes every slot.
    void UpdateSlots();

    Ref<Engine::SceneObject> footprint;
    std::vector<Ref<Engine::SceneObject>> BuildingSlotGameObjects;
    /// The slot layout changed: raised after a refresh that changed a slot's look.
    Event<> Changed;

private:
    void OnDestroy() override;
    void OnBuildingAdded(const BuildingAddedEvent&) { UpdateSlots(); }
    void OnBuildingRemoved(const BuildingRemovedEvent&) { UpdateSlots(); }
    void OnBuildingMoved(const BuildingMovedEvent&) { UpdateSlots(); }
    void OnBuildingLocksUpdated(const BuildingLocksUpdatedEvent&) { UpdateSlots(); }
    void UpdateSlotsInMoveMode(const Ref<RuntimeEntity>& selected);
    static BuildingSlotState RestingState(const IPlayerBaseUtilityService& rules, int slotId);

    bool m_movementMode = false;
    WeakRef<IServiceContext> m_services;
    std::vector<Ref<BuildingSlotController>> m_buildingSlotControllers;
    EntityList m_slotEntities;
    Ref<IPlayerBaseUtilityService> m_baseUtils;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
