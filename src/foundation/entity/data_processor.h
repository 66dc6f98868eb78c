#pragma once

#include "foundation/entity/runtime_entity_list.h"
#include "foundation/factories.h"
#include "foundation/service_context.h"

namespace Brask {

/// The role of a processor that wants `OnDataModified`.
class IDataModifiedProcessor : public virtual Object {};
/// The role of a processor that wants the two `OnUpdate` hooks.
class IUpdatedProcessor : public virtual Object {};

/// The unit through which the client reacts to entity data. It holds the entities that pass its interest test, and the
/// entity manager calls its hooks as they come, change and go:
///
///     OnIsInterestedIn, OnInitialize, OnPostInitialize, (OnDataModified | OnUpdate)*, OnEntityRemoved,
///     OnEntityDestroyed
///
/// Hooks may create, change and destroy entities, and add and remove processors; only `OnPostInitialize` may not
/// create one. Main thread only.
class DataProcessor : public virtual Object {
public:
    explicit DataProcessor(IServiceContext& services) : DataProcessor(Ref(&services)) {}
    /// Throws `ArgumentError` for null.
    explicit DataProcessor(const Ref<IServiceContext>& services);

    /// The registry owns the processors, so it is held weakly: null once it is gone.
    Ref<IServiceContext> Services() const { return m_services.Lock(); }
    void SetServices(IServiceContext& services) { m_services = &services; }
    bool IsInitialized() const { return m_isInitialized; }
    /// Its number among the processors of this run of the application, from 0: what the entities it holds know it by.
    int Serial() const { return m_serial; }

    /// Must come before `EntityManager::AddProcessor`.
    void Initialize();
    /// Lets go of every entity. One that was added since the last update is reported as removed twice.
    void Clear();
    void CleanUp();

    bool ContainsEntity(const RuntimeEntity& entity) const {
        for (int holder : entity.m_holders) {
            if (holder == m_serial) return true;
        }
        return false;
    }
    int TAF_GetEntitiesCount() const { return m_entities.Count(); }

    // What the entity manager calls. It holds the processor and the entity meanwhile.
    bool IsInterestedIn(const Ref<RuntimeEntity>& entity) { return OnIsInterestedIn(entity); }
    /// Up to this many new entities are about to be offered at once, as a large pushed frame brings them: the first
    /// that the processor takes makes room for them all, so that its tables grow once rather than by doubling. 0 lets
    /// a hint lapse; one that is not taken up costs nothing.
    void ExpectEntities(size_t count) { m_expectedEntities = count; }
    void AddEntity(const Ref<RuntimeEntity>& entity);
    void RemoveEntity(const Ref<RuntimeEntity>& entity);
    /// Takes an entity that is not held yet, if the interest test accepts it.
    void EntityAdded(const Ref<RuntimeEntity>& entity);
    void DataChanged(const Ref<RuntimeEntity>& entity);
    void DataModified(const Ref<RuntimeEntity>& entity);
    void EntityDestroyed(const Ref<RuntimeEntity>& entity);
    void PostInitializeEntity(const Ref<RuntimeEntity>& entity);
    void PostInitializeAllEntities();
    void Update();

protected:
    /// For a processor that has to wait for something: its owner does not add it until this is true.
    void SetIsInitialized(bool isInitialized) { m_isInitialized = isInitialized; }

    virtual void OnInitialize() {}
    virtual void OnCleanUp() {}
    virtual void OnClear() {}
    /// In each pass of the manager, of which a frame may have several.
    virtual void OnUpdate() {}
    virtual void OnUpdate(const Ref<RuntimeEntity>& /*entity*/) {}
    /// Asked when the entity or the processor arrives, and when the entity gains or loses a component.
    virtual bool OnIsInterestedIn(const Ref<RuntimeEntity>& /*entity*/) { return true; }
    virtual void OnInitialize(const Ref<RuntimeEntity>& /*entity*/) {}
    virtual void OnPostInitialize(const Ref<RuntimeEntity>& /*entity*/) {}
    virtual void OnDataModified(const Ref<RuntimeEntity>& /*entity*/) {}
    virtual void OnEntityRemoved(const Ref<RuntimeEntity>& /*entity*/) {}
    virtual void OnEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {}

    /// The held entities, in id order. Walk `Entities().Entities()` if the loop may create one.
    const RuntimeEntityList& Entities() const { return m_entities; }

private:
    void Forget(const Ref<RuntimeEntity>& entity);
    void MakeRoomForExpected();

    const int m_serial;
    bool m_isInitialized = false;
    size_t m_expectedEntities = 0;
    WeakRef<IServiceContext> m_services;
    RuntimeEntityList m_entities;  // Its recent ones are those added since the last `Update`.
    Set<Ref<RuntimeEntity>> m_updateEntities;
};

/// The processors that content may list by name; each folder's `RegisterTypes` adds its own.
using ProcessorFactories = Factories<DataProcessor, IServiceContext&>;

/// The processors that one owner initialises, registers and removes together.
class DataProcessorCollection final : public Object {
public:
    explicit DataProcessorCollection(std::vector<Ref<DataProcessor>> processors = {});

    const std::vector<Ref<DataProcessor>>& Processors() const { return m_dataProcessors; }
    /// Appends a member, without initialising or registering it.
    void Add(Ref<DataProcessor> processor);

    void InitializeProcessors();
    /// Stays true once all members were seen initialised.
    bool IsInitialized() const;
    bool IsAdded() const { return m_isAdded; }
    void AddProcessors(EntityManager& manager);
    void RemoveProcessors(EntityManager& manager);
    void ClearProcessors();

private:
    std::vector<Ref<DataProcessor>> m_dataProcessors;
    mutable bool m_isInitialized = false;
    bool m_isAdded = false;
};

}  // namespace Brask
