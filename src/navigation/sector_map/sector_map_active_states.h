#pragma once

#include "components/forward.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "services/game/audio/sound_events.h"

namespace Brask {

class IMapTouchSelection;
namespace Engine {
class SceneObject;
}
class IOverviewService;

/// The sector map once its sector is loaded: it owns tap selection and, when left, unloads the sector.
class SectorMapActiveNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapActiveNavState>& fields);

    const EntityId& SectorId() const { return m_sectorRef.EntityId(); }
    const Ref<IMapTouchSelection>& TouchSelection() const { return m_touchSelection; }
    bool OnError(const Ref<ErrorInfo>& info) override;

    // What the test automation drives.
    bool TAFClickOnPOI(const String& gameObjectName);
    bool TAFDeselect();
    /// Once the sector has nodes and every planet among them has been culled once.
    bool TAFWaitUntilSectorIsReady();

    /// The music of a sector: conflict before ownership, and a faction's capital as its home.
    static BraskSwitchEvents MusicSwitchOf(const Ref<RuntimeEntity>& sector, IServiceContext& services);

    String CurrentSectorEntityId;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    RuntimeEntityRef m_sectorRef;
    Ref<IOverviewService> m_overviewService;
    Ref<IMapTouchSelection> m_touchSelection;
};

/// The plain sector view: a tap on a fleet or node opens its inspection. An entity selected before its summary has
/// arrived, such as a fleet just launched, is watched until it shows what it is.
class SectorMapActiveDefaultNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static void Describe(Fields<SectorMapActiveDefaultNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void OnLeave() override;
    void HandleSelection(const Ref<RuntimeEntity>& current);
    /// Requests the view of a fleet, fleet group or node; false for anything else.
    bool OpenSelection(const RuntimeEntity& current);
    void StopWatching();
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

    /// The selection that is not yet known as a fleet, fleet group or node.
    EntityId m_pendingSelectionId;
};

/// A selected fleet, followed by the camera while it is in view.
class SectorMapActiveFleetInspectionNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static void Describe(Fields<SectorMapActiveFleetInspectionNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void OnLeave() override;
    void OnSelectionChanged(const Ref<RuntimeEntity>& selection);
    void StopWatching();
    void Follow(const Ref<RuntimeEntity>& fleet);
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void PlaySelectionSound(const Ref<RuntimeEntity>& fleet, const Ref<Engine::SceneObject>& object);
    void StopSelectionSound();

    Ref<RuntimeEntity> m_fleetEntity;
    WeakRef<Engine::SceneObject> m_activeAudioGameObject;
    Ref<SoundEventsData> m_activeAudioEventsData;
};

/// A selected space node: the camera flies to it, and the node's menu opens, for its computer-controlled fleet when
/// one waits there outside a battle.
class SectorMapActiveSpaceNodeInspectionNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static void Describe(Fields<SectorMapActiveSpaceNodeInspectionNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

    /// "open_pve_fleet_menu" or "open_poi_inspect_menu".
    static String MenuTransitionOf(const Ref<RuntimeEntity>& node);

private:
    void OnEnter() override;
    void OnLeave() override;
    void OnSelectionChanged(const Ref<RuntimeEntity>& selection);
    void StopWatching();
    void FocusCamera();
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

    Ref<RuntimeEntity> m_spaceNodeEntity;
    bool m_isWaitingForGameObjectOnSelectedEntity = false;
};

/// Watches the selected space node while a screen about it is up, and leaves when the node goes. The PvE fleet menu
/// also leaves when the node's computer-controlled fleet is gone.
template <bool TLeavesWithoutPveFleet>
class SpaceNodeWatchNavState : public HierarchicalNavigationState, public IEntityListener {
public:
    static constexpr const char* NodeDestroyedRequest = "activity_view_node_destroyed";

    const EntityId& SpaceNodeId() const { return m_spaceNodeId; }

private:
    void OnEnter() override;
    void OnLeave() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void LeaveNode();

    EntityId m_spaceNodeId;
};

class SectorMapActivePVEFleetInspectionNavState final : public SpaceNodeWatchNavState<true> {
public:
    static void Describe(Fields<SectorMapActivePVEFleetInspectionNavState>& fields);
};

class SectorPOIResidentsActiveNavState final : public SpaceNodeWatchNavState<false> {
public:
    static void Describe(Fields<SectorPOIResidentsActiveNavState>& fields);
};

/// Switches the camera to the sector overview and goes on at once: the overview loads nothing.
class SectorOverviewLoadingNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorOverviewLoadingNavState>& fields);

private:
    void OnEnter() override;
};

/// The sector overview, once it is up.
class SectorOverviewActiveNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorOverviewActiveNavState>& fields);

private:
    void OnEnter() override;
};

/// Fires a transition when something is selected, and another when the selection is cleared.
class SelectionListenerNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SelectionListenerNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

    String TransitionOnSelect;
    String TransitionOnDeselect;

private:
    void OnEnter() override;
};

}  // namespace Brask
