#pragma once

#include "app/navigation/hierarchical_navigation_state.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class IMapTouchSelection;
class IOverviewService;

/// The sector map once its sector is loaded: it owns tap selection and, when left, unloads the sector.
class SectorMapActiveNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapActiveNavState>& fields);

    const EntityId& SectorId() const { return m_sectorRef.EntityId(); }
    const Ref<IMapTouchSelection>& TouchSelection() const { return m_touchSelection; }
    bool OnError(const Ref<ErrorInfo>& info) override;

    String CurrentSectorEntityId;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    RuntimeEntityRef m_sectorRef;
    Ref<IOverviewService> m_overviewService;
    Ref<IMapTouchSelection> m_touchSelection;
};

/// The plain sector view: a tap on a fleet or node opens its inspection.
class SectorMapActiveDefaultNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapActiveDefaultNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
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

    Ref<RuntimeEntity> m_fleetEntity;
};

/// Fires a transition when something is selected, and another when the selection is cleared.
class SelectionListenerNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SelectionListenerNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

    String TransitionOnSelect;
    String TransitionOnDeselect;
};

}  // namespace Brask
