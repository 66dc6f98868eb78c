#pragma once

#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

/// Collects the entities that pass its creator's filter, and reports them as they come, change and go.
class EntityCollectionProcessor : public DataProcessor, public IDataModifiedProcessor {
public:
    using Filter = Delegate<bool(EntityCollectionProcessor&, const Ref<RuntimeEntity>&)>;
    using EntityEvent = Event<EntityCollectionProcessor&, const Ref<RuntimeEntity>&>;

    EntityCollectionProcessor(IServiceContext& services, Filter filter)
        : DataProcessor(services), m_filteringFuction(std::move(filter)) {}

    /// A copy, in id order.
    EntityList GetAllCollectedEntities() const { return Entities().Entities(); }

    EntityEvent EntityAddedEvent;
    EntityEvent EntityRemovedEvent;
    EntityEvent EntityModifiedEvent;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override { return m_filteringFuction(*this, entity); }
    void OnInitialize(const Ref<RuntimeEntity>& entity) override { EntityAddedEvent.Raise(*this, entity); }
    void OnDataModified(const Ref<RuntimeEntity>& entity) override { EntityModifiedEvent.Raise(*this, entity); }
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override { EntityRemovedEvent.Raise(*this, entity); }

    Filter m_filteringFuction;
};

/// Keeps the live list of the entities that hold a `T`.
template <class T>
class EntityCacheProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;
    using DataProcessor::Entities;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override { return entity->ContainsData<T>(); }
};

}  // namespace Brask
