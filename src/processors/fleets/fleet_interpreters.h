/*
 * Declares the cooperating objects that derive extra data from fleets. `FleetsProcessor` receives
 * the entity callbacks and owns a travel phase interpreter and an ownership interpreter by value.
 * The travel phase interpreter owns the sector interpreter in turn, so the processor reaches
 * sector bookkeeping through `Sectors()`. The sector interpreter maps sector ids to aggregators,
 * and an aggregator holds its own fleet list and is itself an entity listener.
 */
#pragma once

#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class EntityManager;
class ILocalPlayerService;
class IServiceContext;
class ITimeProvider;

/// Keeps one sector's `SectorPlayerFleetsAggregateData`.
class SectorPlayerFleetsAggregator final : public IEntityListener {
public:
    SectorPlayerFleetsAggregator(EntityId sectorId, IServiceContext& services);

    void UpdateFleet(const Ref<RuntimeEntity>& fleet);
    void RemoveFleet(const Ref<RuntimeEntity>& fleet);
    void Refresh();
    /// Stops watching the sector.
    void CleanUp();

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

private:
    EntityId m_sectorId;
    // Weak, so this listener does not keep the entity manager alive; it has to be resolved and
    // checked before use.
    WeakRef<EntityManager> m_entityManager;
    Ref<ILocalPlayerService> m_localplayerService;
    Ref<RuntimeEntity> m_sectorEntity;
    EntityList m_fleets;
};

/// Files each fleet with the aggregator of the sector that it is in.
class SectorPlayerFleetsInterpreter {
public:
    explicit SectorPlayerFleetsInterpreter(IServiceContext& services);

    // Takes both sector ids because a move concerns two aggregators, the one that held the fleet
    // and the one that gets it.
    void UpdateSectorWithFleet(const Ref<RuntimeEntity>& fleet, const EntityId& oldSector,
                               const EntityId& currentSector);
    void OnDataModified(const Ref<RuntimeEntity>& fleet);
    void OnEntityRemoved(const Ref<RuntimeEntity>& fleet);
    void CleanUp();

private:
    WeakRef<IServiceContext> m_services;
    // Keyed by sector id, so a sector can have at most one aggregator here.
    Map<EntityId, Ref<SectorPlayerFleetsAggregator>> m_sectorFleetsAggregators;
};

/// Keeps each fleet's `FleetTravelPhaseData` in step with the clock.
class FleetTravelPhaseInterpreter {
public:
    explicit FleetTravelPhaseInterpreter(IServiceContext& services);

    void OnUpdate(const Ref<RuntimeEntity>& fleet);
    // Returns a reference to a member, so it must not outlive this interpreter.
    SectorPlayerFleetsInterpreter& Sectors() { return m_sectorPlayerFleetsInterpreter; }

private:
    Ref<ITimeProvider> m_timeProvider;
    SectorPlayerFleetsInterpreter m_sectorPlayerFleetsInterpreter;
};

/// Keeps each fleet's `PlayerOwnershipData`, and the count of the local player's fleets in combat.
class FleetOwnershipInterpreter {
public:
    explicit FleetOwnershipInterpreter(IServiceContext& services);

    void OnInitialize(const Ref<RuntimeEntity>& fleet);
    void Refresh(const Ref<RuntimeEntity>& fleet);
    void OnEntityRemoved(const Ref<RuntimeEntity>& fleet);

private:
    void RecountFleetsInCombat();

    Ref<ILocalPlayerService> m_localPlayerService;
    WeakRef<EntityManager> m_entityManager;
    EntityList m_playerFleets;
};

/// Runs the interpreters over every fleet.
class FleetsProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    explicit FleetsProcessor(IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    void OnCleanUp() override;

    // Members are built in declaration order and destroyed in reverse, so this one exists before
    // the ownership interpreter and outlasts it.
    FleetTravelPhaseInterpreter m_fleetTravelPhaseInterpreter;
    FleetOwnershipInterpreter m_fleetOwnershipInterpreter;
};

}  // namespace Brask
