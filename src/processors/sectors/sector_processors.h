#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

class IViewService;

/// Makes space nodes selectable, subscribes to the selected one, and keeps the shown sector's `SectorSpaceNodeData`.
class SectorSpaceNodeProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    SectorSpaceNodeProcessor(IServiceContext& services, RuntimeEntityRef sectorEntityRef);

    /// Unsubscribes from every node, keeping its data, and allows selecting again.
    void ClearNodes();
    void SetBlockSelectingNodes() { m_canSelectNodes = false; }

private:
    void OnInitialize() override;
    void OnCleanUp() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Ref<RuntimeEntity> Sector() const;
    void AddToSector(const Ref<RuntimeEntity>& node);
    void Deselect(const Ref<RuntimeEntity>& node);

    Subscriptions m_subscriptions;
    RuntimeEntityRef m_sectorEntityRef;
    Set<Ref<RuntimeEntity>> m_selectedNodes;
    Ref<IViewService> m_viewService;
    bool m_canSelectNodes = true;
};

/// Lists the space nodes of a sector that can be occupied.
class OccupiableSpaceNodeProcessor final : public DataProcessor {
public:
    OccupiableSpaceNodeProcessor(IServiceContext& services, EntityId sectorId)
        : DataProcessor(services), m_sectorId(std::move(sectorId)) {}

    const EntityList& OccupiablePois() const { return m_occupiablePois; }

    Event<const EntityList&> OnChange;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    EntityId m_sectorId;
    EntityList m_occupiablePois;
};

/// Marks every sector as shown.
class SectorVisibilityProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

/// Marks a space node as shown if its sector is visible when it arrives.
class PoiVisibilityProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

/// Turns map positions into `TransformData`.
class PositionProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
};

/// Drops the combat round of an entity that is no longer in a subscription view.
class SpaceNodeSubscriptionProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
