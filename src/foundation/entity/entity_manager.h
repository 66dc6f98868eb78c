#pragma once

#include <exception>
#include <memory>

#include "foundation/collections/better_list.h"
#include "foundation/collections/worry_free_list.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

/// The entity store. It owns every entity, and once a frame tells processors and listeners which ones changed.
///
/// A change is never dispatched as it happens: the entity is queued once, and `Update` serves the queue in passes.
/// Entities are served in the order they were first queued, processors in the order they were registered, listeners in
/// the order they began to watch. Any of them may change the store, the processors and the listeners while it is
/// called. All searches go in id order. Main thread only.
class EntityManager final : public IEntityManager {
public:
    static constexpr int MaxPassesPerUpdate = 20;

    explicit EntityManager(Ref<IEntityTemplateProvider> templateProvider = nullptr);

    const Ref<IEntityTemplateProvider>& EntityTemplateProvider() const override { return m_templateProvider; }
    void SetEntityTemplateProvider(Ref<IEntityTemplateProvider> provider) { m_templateProvider = std::move(provider); }

    /// Interested processors hear `OnInitialize` before this returns. Throws for an empty or taken id, and while
    /// entities are being post-initialised.
    ///
    /// The id of an entity that is queued for destruction is free: look-ups give the new entity at once, but
    /// processors and listeners meet it only after they were told of the old one's end.
    Ref<RuntimeEntity> CreateEntity(const EntityId& id, const Ref<IEntityTemplate>& entityTemplate = nullptr,
                                    const DataList& datas = {});
    // These make up an id. An unknown template name gives an entity without a template.
    Ref<RuntimeEntity> CreateEntity(const DataList& datas = {});
    Ref<RuntimeEntity> CreateEntity(const Ref<IEntityTemplate>& entityTemplate, const DataList& datas);
    Ref<RuntimeEntity> CreateEntity(const String& templateName, const DataList& datas);
    /// All of them exist before any processor is offered one. An unknown template or a bad id creates none.
    EntityList CreateEntitiesFromData(const std::vector<RuntimeEntityData>& datas);
    Ref<RuntimeEntity> GetOrCreateEntity(const EntityId& id, const String& templateName = {},
                                         const DataList& datas = {}) override;
    void UpdateEntityData(const EntityId& id, const String& templateName, const DataList& replaceData,
                          const std::vector<int>& removeData = {}) override;
    void UpdateEntityData(RuntimeEntity& entity, const DataList& replaceData,
                          const std::vector<int>& removeData = {}) override;
    void QueueDestroy(const EntityId& id) override;
    void ReserveEntities(size_t count) override;
    void QueueDestroy(const Ref<RuntimeEntity>& entity);

    Ref<RuntimeEntity> GetEntity(const EntityId& id) const override { return m_entities.Find(id); }
    Ref<RuntimeEntity> GetEntity(const RuntimeEntityRef& reference) const { return GetEntity(reference.EntityId()); }
    /// The first entity of a template. (Not by id text: make an `EntityId` for that.)
    Ref<RuntimeEntity> GetEntity(std::string_view templateName) const;
    bool TryGetEntity(const EntityId& id, Ref<RuntimeEntity>& entity) const;
    bool TryGetEntity(const RuntimeEntityRef& reference, Ref<RuntimeEntity>& entity) const;
    EntityList GetEntitiesWithTemplate(std::string_view templateName) const override;
    const RuntimeEntityList& Entities() const { return m_entities; }

    template <class T>
    Ref<RuntimeEntity> GetEntityWithData() const {
        return GetEntityWithData(DataTypeMap<T>::TypeId());
    }
    template <class T>
    EntityList GetEntitiesWithData() const {
        return GetEntitiesWithData(DataTypeMap<T>::TypeId());
    }
    /// Calls `visit(entity, data)` for each entity with a `T` until it returns a non-null `Ref<T>`, which is the
    /// result.
    template <class T, class Visitor>
    Ref<T> ForEachEntityWithData(Visitor&& visit) const {
        for (const Ref<RuntimeEntity>& entity : GetEntitiesWithData<T>()) {
            const auto data = entity->Current<T>();
            if (Ref<T> result = data ? Ref<T>(visit(entity, data)) : nullptr) return result;
        }
        return nullptr;
    }

    /// The entity need not exist, and the watch outlives it. The listener is held weakly; what it throws is logged.
    /// These two throw `ArgumentError` for an empty id.
    void WatchEntity(const EntityId& id, WeakRef<IEntityListener> listener);
    void UnwatchEntity(const EntityId& id, const WeakRef<IEntityListener>& listener);
    void UnwatchAllEntities(const WeakRef<IEntityListener>& listener);
    /// Whether any listener watches the id, so that tests can tell that a screen let go of what it watched.
    bool IsWatched(const EntityId& id) const { return m_entityListeners.Contains(id); }

    /// The processor must be initialised. It is offered every entity before this returns.
    void AddProcessor(const Ref<DataProcessor>& processor);
    /// Clears it and cleans it up.
    void RemoveProcessor(const Ref<DataProcessor>& processor);
    const std::vector<Ref<DataProcessor>>& Processors() const { return m_processors.Data(); }
    /// The first registered processor that is a `T`, or null.
    template <class T>
    Ref<T> GetProcessor() const {
        for (const auto& processor : Processors()) {
            if (auto match = processor.template As<T>()) return match;
        }
        return nullptr;
    }

    /// Dispatches the entities of templates whose components were reloaded in place.
    void TemplatesModified(const std::vector<Ref<IEntityTemplate>>& templates);

    /// Runs passes until nothing is queued; what the last pass leaves waits for the next call. When a processor throws,
    /// its pass still runs to the end, and then the error is thrown here.
    void Update();
    /// Destroys every entity. Processors stay registered.
    void CleanUp();

    void OnEntityDataAddedOrRemoved(RuntimeEntity& entity) override;
    void OnEntityDataModified(RuntimeEntity& entity) override;

private:
    using ProcessorList = WorryFreeList<Ref<DataProcessor>>;
    using ListenerList = WorryFreeList<WeakRef<IEntityListener>>;
    using EntityHook = void (DataProcessor::*)(const Ref<RuntimeEntity>&);

    /// A registered processor, found by its serial from the entities that it holds.
    struct Registration {
        Ref<DataProcessor> Processor;
        uint64_t Order;  ///< Grows with each registration.
        bool IsDataModified;
    };
    enum class Holders { All, DataModified };

    /// A removed processor's entry is cleared, so only a null one is free.
    const Registration* FindRegistration(int serial) const {
        const auto index = static_cast<size_t>(serial);
        return index < m_registrations.size() && m_registrations[index].Processor.Get() ? &m_registrations[index]
                                                                                        : nullptr;
    }

    Ref<RuntimeEntity> GetEntityWithData(int typeId) const;
    EntityList GetEntitiesWithData(int typeId) const;
    Ref<IEntityTemplate> FindTemplate(const String& name) const;

    /// Gives the entity that holds the id, which can only be one queued for destruction, or null.
    Ref<RuntimeEntity> CheckCanAdd(const EntityId& id) const;
    /// `dying` is what `CheckCanAdd` gave.
    Ref<RuntimeEntity> AddEntity(const EntityId& id, const Ref<IEntityTemplate>& entityTemplate, const DataList& datas,
                                 const Ref<RuntimeEntity>& dying);
    void OfferToProcessors(const Ref<RuntimeEntity>& entity);
    /// `mayWriteInPlace` as `RuntimeEntity::Store` has it.
    void StoreData(RuntimeEntity& entity, const DataList& datas, bool mayWriteInPlace = false);
    void Enqueue(RuntimeEntity& entity, int flag);
    void Queue(RuntimeEntity& entity);
    /// Takes the entity off the entity table, holding it meanwhile if a queue still names it.
    void Unlist(const Ref<RuntimeEntity>& entity);
    /// Lets go of the held entities that no queue names any more.
    void ReleaseDispatched();

    bool HasPendingWork() const;
    void RunPass();
    void PostInitializeEntities();
    void PostInitializeProcessors();
    void AgeTemplateData();
    void DispatchBufferedEntities();
    void Dispatch(const Ref<RuntimeEntity>& entity);
    /// Calls the hook of each registered processor that holds the entity, of those wanted, in registration order.
    void CallHolders(Holders wanted, EntityHook hook, const Ref<RuntimeEntity>& entity);
    void NotifyModified(const Ref<RuntimeEntity>& entity);
    void NotifyDestroyed(const Ref<RuntimeEntity>& entity);
    void RemoveDestroyedEntities();
    void AdmitSuccessor(const EntityId& id);
    template <class... Args>
    void CallProcessor(DataProcessor& processor, void (DataProcessor::*hook)(const Args&...), const Args&... args);

    Ref<IEntityTemplateProvider> m_templateProvider;
    RuntimeEntityList m_entities;
    Map<EntityId, Ref<RuntimeEntity>> m_successors;  // In the store, but waiting for their namesake's destruction.
    Map<EntityId, std::shared_ptr<ListenerList>> m_entityListeners;
    Set<Ref<IData>> m_modifiedTemplateData;

    ProcessorList m_processors;
    ProcessorList m_updatedProcessors;
    // By serial: serials are small and dense, so the holders of an entity are found without hashing.
    std::vector<Registration> m_registrations;
    uint64_t m_registrationCount = 0;
    BetterList<Ref<DataProcessor>> m_justAddedProcessors;
    std::vector<Ref<DataProcessor>> m_removedProcessors;  // Held until the pass ends: one may be in a hook.

    // The queues borrow their entities, since every change of every entity passes through them: the entity table
    // holds each listed one, and `m_heldWhileQueued` any other until it has been dispatched.
    using EntityQueue = BetterList<BorrowedRef<RuntimeEntity>>;

    EntityList m_justAddedEntities;
    EntityQueue m_queueToProcess;
    EntityQueue m_bufferedEntityList;
    EntityList m_heldWhileQueued;
    EntityList m_removedEntities;

    bool m_isUpdating = false;
    bool m_isPostInitializingEntity = false;
    bool m_isExpectingEntities = false;  // Since `ReserveEntities`, until the next `Update`.
    std::exception_ptr m_passError;
};

/// How the registry reaches the entity manager.
class IEntityManagerService : public virtual Object {
public:
    virtual Ref<Brask::EntityManager> EntityManager() const = 0;
};

/// Makes and owns the application's entity manager.
class EntityManagerService final : public IEntityManagerService {
public:
    explicit EntityManagerService(Ref<IEntityTemplateProvider> templateProvider)
        : m_entityManager(Make<Brask::EntityManager>(std::move(templateProvider))) {}

    Ref<Brask::EntityManager> EntityManager() const override { return m_entityManager; }

private:
    Ref<Brask::EntityManager> m_entityManager;
};

}  // namespace Brask
