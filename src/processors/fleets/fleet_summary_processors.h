#pragma once

#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "services/game/world/visible_fleets_service.h"

namespace Brask {

class FleetGroupDisplayedSummaryData;
class IDefinitionDatabaseService;

/// Logs each departure of a friendly fleet on the node that it left.
class FleetDepartureProcessor final : public DataProcessor {
public:
    explicit FleetDepartureProcessor(IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;

    Ref<IDefinitionDatabaseService> m_definitionService;
};

/// Turns each departures summary into a displayed one without the logged departures, which are drawn one by one.
class FleetDepartureDisplayedSummaryProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
};

/// Keeps each fleet group's displayed summary free of the fleets that are drawn one by one.
class FleetGroupDisplayedSummaryProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    void OnInitialize() override;
    void OnCleanUp() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    void OnVisibleFleetsChanged(const RuntimeEntityRef& fleet);
    void SubtractVisibleFleets(const EntityId& groupId, FleetGroupDisplayedSummaryData& summary) const;

    Subscriptions m_subscriptions;
    Ref<IVisibleFleetsService> m_visibleFleetsService;
};

}  // namespace Brask
