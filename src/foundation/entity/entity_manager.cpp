/*
 * Keeps the entities by id and tells processors and listeners about changes in batches. Every
 * change goes through Enqueue, which puts a live entity on the queue at its first flag and only
 * adds further flags after that. Update then runs passes: each post-initialises what is new, lets
 * processors update, swaps the queue for an empty one and dispatches every entity on it by its
 * flags. An entity made under the id of a dying one is in the table at once, but stays in the
 * Waiting stage until RemoveDestroyedEntities admits it. Hooks may call back into the manager at
 * almost any point, so the order of steps and the references held during a pass matter throughout.
 */
#include "foundation/entity/entity_manager.h"

#include <algorithm>
#include <cstddef>

#include "core/engine_log.h"
#include "core/small_block_allocator.h"

namespace Brask {
namespace {

using Flags = RuntimeEntityFlags;

// An entity without a template matches no name, not even an empty one.
bool HasTemplate(const RuntimeEntity& entity, std::string_view name) {
    return entity.Template() && entity.Template()->Name() == name;
}

// A listener's error ends here in the log, whereas CallProcessor keeps a processor's first error
// for the caller of Update.
void CallListener(const Ref<IEntityListener>& listener, void (IEntityListener::*hook)(const Ref<RuntimeEntity>&),
                  const Ref<RuntimeEntity>& entity) {
    CatchAndLog("entity listener", [&] { ((*listener).*hook)(entity); });
}

/// What an entity that is about to be added must be, whatever its id names already.
void CheckNewEntity(bool isPostInitializing, const EntityId& id) {
    // An error thrown here inside a PostInitializeEntity hook is caught by CallProcessor, so it
    // surfaces when the pass ends.
    if (isPostInitializing) throw Error("Trying to add a RuntimeEntity during PostInitialize. This is not allowed");
    if (id.IsEmpty()) throw ArgumentError("Trying to add a RuntimeEntity with an empty EntityId");
}

/// Raises a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Lowers the flag instead of restoring its earlier value, so two scopes on one flag must not
    // nest. Update's early return ensures that. Being a destructor, it also runs when a pass
    // throws.
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};

}  // namespace

EntityManager::EntityManager(Ref<IEntityTemplateProvider> templateProvider)
    : m_templateProvider(std::move(templateProvider)) {}

Ref<RuntimeEntity> EntityManager::CreateEntity(const EntityId& id, const Ref<IEntityTemplate>& entityTemplate,
                                               const DataList& datas) {
    // CheckCanAdd is evaluated as an argument, so a bad or taken id throws before the store is
    // touched.
    auto entity = AddEntity(id, entityTemplate, datas, CheckCanAdd(id));
    OfferToProcessors(entity);
    return entity;
}

Ref<RuntimeEntity> EntityManager::CreateEntity(const DataList& datas) {
    return CreateEntity(EntityId::NewEntityId(), nullptr, datas);
}

Ref<RuntimeEntity> EntityManager::CreateEntity(const Ref<IEntityTemplate>& entityTemplate, const DataList& datas) {
    return CreateEntity(EntityId::NewEntityId(), entityTemplate, datas);
}

Ref<RuntimeEntity> EntityManager::CreateEntity(const String& templateName, const DataList& datas) {
    return CreateEntity(FindTemplate(templateName), datas);
}

EntityList EntityManager::CreateEntitiesFromData(const std::vector<RuntimeEntityData>& datas) {
    // Filled by the checking loop and read by the creating one, so templates and dying namesakes
    // are looked up once per record. The references also keep each dying entity alive until
    // AddEntity has dealt with it.
    Map<EntityId, std::pair<Ref<IEntityTemplate>, Ref<RuntimeEntity>>> templates;  // With the dying namesake.
    for (const auto& record : datas) {
        auto dying = CheckCanAdd(record.EntityId);
        const bool isNamed = record.Template && !record.Template->IsEmpty();
        auto found = isNamed ? record.Template->Value(*m_templateProvider) : nullptr;
        if (isNamed && !found) throw Error("Could not find template named " + record.Template->Name().Str());
        // CheckCanAdd sees only the store, in which none of these records is listed yet. Two
        // records with the same id are therefore caught here, by the failed insert.
        if (!templates.TryAdd(record.EntityId, {found, dying})) throw Error("Entity with Existing Id being added");
    }

    EntityList created;
    for (const auto& record : datas) {
        const auto& [found, dying] = templates.At(record.EntityId);
        created.push_back(AddEntity(record.EntityId, found, record.Data, dying));
    }
    // A separate loop, so that a hook for the first entity can already look up the last one.
    for (const auto& entity : created) OfferToProcessors(entity);
    return created;
}

Ref<RuntimeEntity> EntityManager::GetOrCreateEntity(const EntityId& id, const String& templateName,
                                                    const DataList& datas) {
    auto existing = GetEntity(id);
    // A living entity is returned as it is; the template name and the data count only when a new
    // one is made.
    if (existing && !existing->IsQueuedForDestroy()) return existing;
    // As `CreateEntity` does, with the dying namesake, if any, that the look-up found.
    CheckNewEntity(m_isPostInitializingEntity, id);
    auto entity = AddEntity(id, FindTemplate(templateName), datas, existing);
    OfferToProcessors(entity);
    return entity;
}

void EntityManager::UpdateEntityData(const EntityId& id, const String& templateName, const DataList& replaceData,
                                     const std::vector<int>& removeData) {
    RuntimeEntity* entity = m_entities.Find(id);
    // The first component's slot is found through the list before it, and may lie a cache line on: asking for it as
    // soon as the entity is known spares the update a second wait on memory in a row.
    if (entity) __builtin_prefetch(entity->m_dataBlock.Bytes + offsetof(RuntimeEntity::Slot, Data));
    // Taking components from a dying entity is no reason to bring it back: they go, and its reports stay ignored.
    const bool onlyRemoves = replaceData.empty() && !removeData.empty();
    // With no entity under the id, one is created even if only removals were asked for, and the
    // removals are dropped. A dying entity gets a successor unless the call only removes:
    // replacing a component creates a new entity, and so does a call with both lists empty.
    if (!entity || (entity->IsQueuedForDestroy() && !onlyRemoves)) {
        CreateEntity(id, FindTemplate(templateName), replaceData);
        return;
    }
    if (entity->IsQueuedForDestroy()) {
        entity->RemoveData(removeData);
        return;
    }
    UpdateEntityData(*entity, replaceData, removeData);
}

void EntityManager::UpdateEntityData(RuntimeEntity& entity, const DataList& replaceData,
                                     const std::vector<int>& removeData) {
    if (entity.IsQueuedForDestroy()) throw InvalidOperationError("Updating an entity that is queued for destruction");
    // Removal comes second, so it has the last word over what was just stored.
    StoreData(entity, replaceData, true);
    if (!removeData.empty()) entity.RemoveData(removeData);
}

void EntityManager::QueueDestroy(const EntityId& id) {
    if (auto entity = GetEntity(id)) QueueDestroy(entity);
}

void EntityManager::QueueDestroy(const Ref<RuntimeEntity>& entity) {
    // The entity stays in the table, and look-ups still find it, until its destruction has been
    // dispatched or a new entity takes its id.
    Enqueue(*entity, Flags::IsInDestroyedQueue);
}

// Each new entity is listed, waits for its post-initialisation and is queued for its first dispatch; the processors
// make room once they take one, so that those that take none reserve nothing.
void EntityManager::ReserveEntities(size_t count) {
    m_entities.Reserve(count);
    m_justAddedEntities.reserve(m_justAddedEntities.size() + count);
    m_queueToProcess.Reserve(m_queueToProcess.Count() + static_cast<int>(count));
    for (const auto& processor : m_processors.Data()) processor->ExpectEntities(count);
    // Makes the next Update tell the processors to expect zero entities, which ends the
    // reservation.
    m_isExpectingEntities = true;
}

Ref<RuntimeEntity> EntityManager::GetEntity(std::string_view templateName) const {
    for (const auto& entity : m_entities) {
        if (HasTemplate(*entity, templateName)) return entity;
    }
    return nullptr;
}

bool EntityManager::TryGetEntity(const EntityId& id, Ref<RuntimeEntity>& entity) const {
    // Overwrites the caller's reference on failure too, leaving it null.
    entity = GetEntity(id);
    return entity != nullptr;
}

bool EntityManager::TryGetEntity(const RuntimeEntityRef& reference, Ref<RuntimeEntity>& entity) const {
    return TryGetEntity(reference.EntityId(), entity);
}

EntityList EntityManager::GetEntitiesWithTemplate(std::string_view templateName) const {
    EntityList found;
    for (const auto& entity : m_entities) {
        if (HasTemplate(*entity, templateName)) found.push_back(entity);
    }
    return found;
}

Ref<RuntimeEntity> EntityManager::GetEntityWithData(int typeId) const {
    for (const auto& entity : m_entities) {
        if (entity->FindData(typeId)) return entity;
    }
    return nullptr;
}

EntityList EntityManager::GetEntitiesWithData(int typeId) const {
    EntityList found;
    for (const auto& entity : m_entities) {
        if (entity->FindData(typeId)) found.push_back(entity);
    }
    return found;
}

void EntityManager::WatchEntity(const EntityId& id, WeakRef<IEntityListener> listener) {
    if (id.IsEmpty()) throw ArgumentError("Trying to watch Entity with an empty EntityId");
    auto& listeners = m_entityListeners.GetOrAdd(id);
    // The list is made at the first watch. It is shared so that a notification under way can keep
    // it alive while the last unwatch takes its entry out of the map.
    if (!listeners) listeners = std::make_shared<ListenerList>();
    listeners->Add(std::move(listener));
}

void EntityManager::UnwatchEntity(const EntityId& id, const WeakRef<IEntityListener>& listener) {
    if (id.IsEmpty()) throw ArgumentError("Trying to unwatch Entity Data Modified with an empty EntityId");
    const auto listeners = m_entityListeners.GetOrDefault(id);
    // An emptied list leaves the map, so IsWatched turns false and Dispatch can skip listeners
    // altogether when no id is watched.
    if (listeners && listeners->RemoveIfExists(listener) && listeners->IsEmpty()) m_entityListeners.Remove(id);
}

void EntityManager::UnwatchAllEntities(const WeakRef<IEntityListener>& listener) {
    for (const auto& [id, listeners] : m_entityListeners) {
        if (listeners->RemoveIfExists(listener) && listeners->IsEmpty()) m_entityListeners.Remove(id);
    }
}

void EntityManager::AddProcessor(const Ref<DataProcessor>& processor) {
    // A copy of its own, because the argument may refer to a place that the hooks called below can
    // change or clear.
    const auto added = processor;
    if (!added->IsInitialized()) throw Error("Adding processor that is not initialized");
    m_processors.Add(added);
    const auto serial = static_cast<size_t>(added->Serial());
    if (serial >= m_registrations.size()) m_registrations.resize(serial + 1);
    // A processor that is already registered keeps its entry and so its first Order. Whether it
    // wants DataModified is worked out once here, so CallHolders needs no cast for each entity.
    if (!m_registrations[serial].Processor) {
        m_registrations[serial] = {added, ++m_registrationCount, added.Is<IDataModifiedProcessor>()};
    }
    if (added.Is<IUpdatedProcessor>()) m_updatedProcessors.Add(added);
    m_justAddedProcessors.Add(added);

    for (const auto& entity : m_entities.Entities()) {
        if (!added->IsInitialized()) return;  // One of its own hooks removed it.
        // Waiting entities are left out, as AdmitSuccessor offers them to every processor later.
        // The call is direct, so an error goes to the caller of AddProcessor and not into
        // m_passError.
        if (entity->m_stage == RuntimeEntity::Stage::Live) added->EntityAdded(entity);
    }
}

void EntityManager::RemoveProcessor(const Ref<DataProcessor>& processor) {
    const auto removed = processor;
    // Off the lists first, so that it is not offered an entity that its own clean-up creates.
    m_processors.Remove(removed);
    m_updatedProcessors.Remove(removed);
    // The entry is cleared only when the processor is no longer listed. From then on
    // FindRegistration gives null for its serial, and entities that still name it as a holder skip
    // it.
    if (!Contains(m_processors.Data(), removed) && FindRegistration(removed->Serial())) {
        m_registrations[static_cast<size_t>(removed->Serial())] = {};
    }
    m_justAddedProcessors.Remove(removed);
    // During an update one of this processor's own hooks may be running through a plain reference,
    // so it must outlive the pass even if the caller drops the last other reference.
    if (m_isUpdating) m_removedProcessors.push_back(removed);
    removed->CleanUp();
}

void EntityManager::TemplatesModified(const std::vector<Ref<IEntityTemplate>>& templates) {
    // One walk of the store, however many templates were reloaded.
    Map<Ref<IEntityTemplate>, EntityList> entitiesByTemplate;
    for (const auto& modified : templates) entitiesByTemplate.TryAdd(modified, {});
    for (const auto& entity : m_entities) {
        if (auto* entities = entitiesByTemplate.Find(entity->Template())) entities->push_back(entity);
    }

    for (const auto& [modified, entities] : entitiesByTemplate) {
        for (const auto& data : modified->Data()) {
            data->ModifiedFlagsImpl |= IData::IsModifiedNextFrameMask;
            // Remembered so that AgeTemplateData can shift these flags down once per pass, however
            // many entities use the template.
            m_modifiedTemplateData.Add(data);
        }
        // Raises only the modified flag, so holders and listeners hear of the reload but
        // DataChanged is not called for it.
        for (const auto& entity : entities) OnEntityDataModified(*entity);
    }
}

void EntityManager::Update() {
    if (m_isUpdating) return;  // Called from a hook: the running update serves whatever was queued.
    // Keeps the manager alive until the update is over, in case a hook drops the last outside
    // reference to it.
    const Ref self(this);
    const FlagScope updating(m_isUpdating);
    // What was reserved for has come by now; what the hooks add is not part of it.
    if (std::exchange(m_isExpectingEntities, false)) {
        for (const auto& processor : m_processors.Data()) processor->ExpectEntities(0);
    }
    int passes = 0;
    do {
        // The first pass runs even with nothing queued, because processors update in it. If a hook
        // changes its entity again in every pass, the loop stops after pass 20 and the entity
        // waits for the next Update.
        RunPass();
    } while (++passes < MaxPassesPerUpdate && HasPendingWork());
}

void EntityManager::CleanUp() {
    // Serves pending work first, so that entities waiting behind a dying namesake go live and can
    // then be dispatched as destroyed themselves.
    Update();
    for (const auto& entity : m_entities) QueueDestroy(entity);
    Update();
}

void EntityManager::OnEntityDataAddedOrRemoved(RuntimeEntity& entity) {
    Enqueue(entity, Flags::IsInDataChangedQueue);
}

void EntityManager::OnEntityDataModified(RuntimeEntity& entity) {
    Enqueue(entity, Flags::IsInModifiedQueue);
}

Ref<IEntityTemplate> EntityManager::FindTemplate(const String& name) const {
    return m_templateProvider ? m_templateProvider->GetTemplate(name) : nullptr;
}

Ref<RuntimeEntity> EntityManager::CheckCanAdd(const EntityId& id) const {
    CheckNewEntity(m_isPostInitializingEntity, id);
    RuntimeEntity* existing = m_entities.Find(id);
    // The id of a dying entity is free, so that entity is returned for AddEntity to replace; a
    // free id with no entity gives null.
    if (existing && !existing->IsQueuedForDestroy()) throw Error("Entity with Existing Id being added");
    return existing;
}

Ref<RuntimeEntity> EntityManager::AddEntity(const EntityId& id, const Ref<IEntityTemplate>& entityTemplate,
                                            const DataList& datas, const Ref<RuntimeEntity>& dying) {
    auto entity = Make<RuntimeEntity>(id, this);
    if (dying) {
        // The old entity leaves the table now, since both have the same id, but it is still
        // dispatched for its end. If it was itself still waiting, Unlist does not hold it, and the
        // next line but one puts the new entity in its place as successor, so processors never
        // meet it.
        Unlist(dying);
        entity->m_stage = RuntimeEntity::Stage::Waiting;
        m_successors.Set(entity->UniqueId(), entity);
    } else {
        m_justAddedEntities.push_back(entity);
    }
    m_entities.Add(entity);
    // Must be set before data is stored: Queue would otherwise take the entity for an unlisted one
    // and hold it needlessly.
    entity->m_listedBy = this;

    entity->SetTemplate(entityTemplate);
    // The template's components go in first, so the given data overrides them.
    if (entityTemplate) StoreData(*entity, entityTemplate->Data());
    StoreData(*entity, datas);
    return entity;
}

void EntityManager::OfferToProcessors(const Ref<RuntimeEntity>& entity) {
    // A waiting entity is offered by AdmitSuccessor instead, after its namesake's end was
    // reported.
    if (entity->m_stage != RuntimeEntity::Stage::Live) return;
    m_processors.Walk([&](Ref<DataProcessor> processor) { processor->EntityAdded(entity); });
}

// `AddOrOverride`, without the detour through the entity's weak reference to this manager.
void EntityManager::StoreData(RuntimeEntity& entity, const DataList& datas, bool mayWriteInPlace) {
    for (const auto& data : datas) {
        // A change of types raises both flags, so the dispatch calls DataChanged and then
        // DataModified. Replacing a component of a type already there raises the modified flag
        // alone.
        if (entity.Store(data, mayWriteInPlace) == RuntimeEntity::Change::Types) OnEntityDataAddedOrRemoved(entity);
        OnEntityDataModified(entity);
    }
}

void EntityManager::Enqueue(RuntimeEntity& entity, int flag) {
    // Once an entity is marked for destruction, later changes raise no flags, and a second
    // QueueDestroy does nothing.
    if (entity.IsQueuedForDestroy()) return;
    // Only the first flag queues the entity: five components stored in a row give one queue entry.
    // A waiting entity just collects flags, which AdmitSuccessor uses to queue it. The test must
    // come before the flag is set, or nothing would ever be queued.
    if (entity.m_flags == Flags::NotInQueue && entity.m_stage == RuntimeEntity::Stage::Live) Queue(entity);
    entity.m_flags |= flag;
}

void EntityManager::Queue(RuntimeEntity& entity) {
    m_queueToProcess.Add(BorrowedRef<RuntimeEntity>(&entity));
    // The queue only borrows, so an entity outside the table needs an owner until it has been
    // dispatched.
    if (entity.m_listedBy != this) m_heldWhileQueued.emplace_back(&entity);
}

// An entity that is being dispatched counts as queued until its pass ends: its hooks may unlist it.
void EntityManager::Unlist(const Ref<RuntimeEntity>& entity) {
    // Protects a successor: when the dying entity gave up its place in AddEntity, the later call
    // from RemoveDestroyedEntities ends here and leaves the table alone.
    if (entity->m_listedBy != this) return;
    // The table may hold the last reference, and the lines after the removal still use the entity.
    const Ref<RuntimeEntity> held = entity;
    m_entities.Remove(held);
    held->m_listedBy = nullptr;
    // A waiting entity may have flags but is in no queue, so it needs no holding.
    if (held->m_flags != Flags::NotInQueue && held->m_stage != RuntimeEntity::Stage::Waiting) {
        m_heldWhileQueued.push_back(held);
    }
}

void EntityManager::ReleaseDispatched() {
    if (m_heldWhileQueued.empty()) return;
    // Runs after the buffered queue was cleared. An entity that is live and has flags was queued
    // again by a hook and stays held for the next pass; a gone one can no longer be queued.
    std::erase_if(m_heldWhileQueued, [](const Ref<RuntimeEntity>& entity) {
        return entity->m_stage != RuntimeEntity::Stage::Live || entity->m_flags == Flags::NotInQueue;
    });
}

bool EntityManager::HasPendingWork() const {
    // Successors need no mention: each waits for a namesake that is itself in the queue.
    return m_queueToProcess.Count() > 0 || !m_justAddedEntities.empty() || m_justAddedProcessors.Count() > 0;
}

// Keeps the first error for the end of the pass, so that one processor cannot cost the others their calls.
template <class... Args>
inline void EntityManager::CallProcessor(DataProcessor& processor, void (DataProcessor::*hook)(const Args&...),
                                         const Args&... args) {
    try {
        (processor.*hook)(args...);
    } catch (const std::exception& error) {
        // Only one error can be rethrown at the end of the pass, so the later ones are logged with
        // the processor's name.
        if (m_passError) {
            EngineLog::Exception(error, processor.ToString());
        } else {
            m_passError = std::current_exception();
        }
    }
}

void EntityManager::RunPass() {
    // New entities are post-initialised before new processors, so PostInitializeAllEntities finds
    // them done, and both come before the first Update of a new processor.
    PostInitializeEntities();
    PostInitializeProcessors();
    m_updatedProcessors.Walk([&](const auto& processor) { CallProcessor(*processor, &DataProcessor::Update); });

    // Comes after the processors' Update, so what they change there is dispatched in this same
    // pass. What the dispatch hooks change lands in the emptied queue and waits for the next pass.
    m_bufferedEntityList.Swap(m_queueToProcess);
    AgeTemplateData();
    DispatchBufferedEntities();
    RemoveDestroyedEntities();
    ReleaseDispatched();
    m_removedProcessors.clear();

    // The exchange clears the error, so that the next pass starts without one. Throwing ends the
    // Update, and whatever is still queued waits for the next call.
    if (m_passError) std::rethrow_exception(std::exchange(m_passError, nullptr));
}

void EntityManager::PostInitializeEntities() {
    // While this flag is up, CheckNewEntity refuses new entities, which keeps creation in a hook
    // from growing the vector that the loop below walks.
    const FlagScope postInitializing(m_isPostInitializingEntity);
    for (const auto& entity : m_justAddedEntities) {
        CallHolders(Holders::All, &DataProcessor::PostInitializeEntity, entity);
    }
    m_justAddedEntities.clear();
}

void EntityManager::PostInitializeProcessors() {
    // Those that their hooks add wait for the next pass.
    BetterList<Ref<DataProcessor>> added;
    added.Swap(m_justAddedProcessors);
    for (const auto& processor : added) CallProcessor(*processor, &DataProcessor::PostInitializeAllEntities);
}

void EntityManager::AgeTemplateData() {
    if (m_modifiedTemplateData.IsEmpty()) return;
    // Swapped out first, because data with flags left goes back into the member set during the
    // loop. Flags of binary 10 become 01 and are kept for one more pass, in which they reach 0 and
    // drop out.
    for (const auto& data : std::exchange(m_modifiedTemplateData, {})) {
        data->ModifiedFlagsImpl >>= 1;
        if (data->ModifiedFlagsImpl != 0) m_modifiedTemplateData.Add(data);
    }
}

// A long queue is bound by cache misses, so what its next entities need is fetched ahead: of each entity what a
// dispatch reads, from its start to its first component's slot (its holders, flags and list of components lie
// within), but not the count that the queue no longer takes; and then the components it names.
void EntityManager::DispatchBufferedEntities() {
    constexpr size_t Lead = 4;
    constexpr size_t Line = 64;
    const auto count = static_cast<size_t>(m_bufferedEntityList.Count());
    for (size_t i = 0; i < count; ++i) {
        // Works in two steps: at i = 0 it fetches entity 8 itself and the components of entity 4.
        // Finding those components means reading entity 4, which from the fifth round on was
        // fetched four rounds earlier. A queue of four or fewer gets no prefetching.
        if (i + 2 * Lead < count) {
            const RuntimeEntity* coming = m_bufferedEntityList[static_cast<int>(i + 2 * Lead)].Get().Get();
            const auto* end = reinterpret_cast<const char*>(coming->m_dataBlock.Bytes) + sizeof(RuntimeEntity::Slot);
            for (const auto* line = reinterpret_cast<const char*>(coming); line < end; line += Line) {
                __builtin_prefetch(line);
            }
        }
        if (i + Lead < count) {
            for (const auto& slot : m_bufferedEntityList[static_cast<int>(i + Lead)]->m_data) {
                __builtin_prefetch(slot.Data.Get());
            }
        }
        // Hooks add to m_queueToProcess and never to this list, so the count and the positions
        // hold for the whole loop.
        Dispatch(m_bufferedEntityList[static_cast<int>(i)].Get());
    }
    m_bufferedEntityList.Clear();
}

void EntityManager::Dispatch(const Ref<RuntimeEntity>& entity) {
    entity->AgeComponents();
    const int flags = entity->m_flags;
    // Cleared before any hook runs, so that a change made by a hook queues the entity anew for the
    // next pass. The destroyed flag stays up, so changes to a dying entity remain ignored.
    entity->m_flags &= Flags::IsInDestroyedQueue;

    if (flags & Flags::IsInDataChangedQueue) {
        // Goes to every processor and not only to the holders, since one that does not hold the
        // entity yet may want it with its new types.
        m_processors.Walk(
            [&](const auto& processor) { CallProcessor(*processor, &DataProcessor::DataChanged, entity); });
    }
    if (flags & Flags::IsInModifiedQueue) {
        CallHolders(Holders::DataModified, &DataProcessor::DataModified, entity);
        if (!m_entityListeners.IsEmpty()) NotifyModified(entity);
    }
    if (flags & Flags::IsInDestroyedQueue) {
        // Set before the hooks, so a processor that one of them registers is not offered this
        // entity. Changes still pending were reported above, ahead of the destruction.
        entity->m_stage = RuntimeEntity::Stage::Gone;
        NotifyDestroyed(entity);
        CallHolders(Holders::All, &DataProcessor::EntityDestroyed, entity);
        // Removed only after the whole queue was served, so hooks for later entities in this pass
        // can still reach it.
        m_removedEntities.push_back(entity);
    }
}

// The entity names its holders, so no other processor is asked. The hooks see whether they still hold it when their
// turn comes; a processor that takes it meanwhile waits for the next change, as one registered meanwhile does. This
// runs inside a pass only, whose removed processors are held until it ends.
void EntityManager::CallHolders(Holders wanted, EntityHook hook, const Ref<RuntimeEntity>& entity) {
    const auto find = [&](int serial) {
        const Registration* registration = FindRegistration(serial);
        return registration && (wanted == Holders::All || registration->IsDataModified) ? registration : nullptr;
    };
    const auto& holders = entity->m_holders;
    // A single holder needs neither sorting nor a list. The hook may remove the processor and
    // clear its registration, but m_removedProcessors then keeps it alive.
    if (holders.size() == 1) {
        if (const Registration* registration = find(holders[0])) CallProcessor(*registration->Processor, hook, entity);
        return;
    }
    std::vector<std::pair<uint64_t, Ref<DataProcessor>>, SmallBlockAllocator<std::pair<uint64_t, Ref<DataProcessor>>>>
        due;
    // The processors due are copied out before the first hook, because hooks can change both the
    // entity's holders and the registrations.
    due.reserve(holders.size());
    for (const int serial : holders) {
        if (const Registration* registration = find(serial))
            due.emplace_back(registration->Order, registration->Processor);
    }
    // Holders are not listed in order of registration: for serials 7 and 2 with orders 1 and 5,
    // serial 7 must be called first. Orders are unique, so there are no ties.
    std::ranges::sort(due, {}, &std::pair<uint64_t, Ref<DataProcessor>>::first);
    for (const auto& [order, processor] : due) CallProcessor(*processor, hook, entity);
}

void EntityManager::NotifyModified(const Ref<RuntimeEntity>& entity) {
    if (m_entityListeners.IsEmpty()) return;
    // Holding the shared list keeps it valid if a listener unwatches and the entry leaves the map
    // during the walk.
    const auto listeners = m_entityListeners.GetOrDefault(entity->UniqueId());
    if (!listeners) return;
    // Taken by value, because UnwatchEntity removes the very element that a reference would point
    // to.
    auto notify = [&](WeakRef<IEntityListener> weak) {
        if (const auto listener = weak.Lock()) {
            CallListener(listener, &IEntityListener::WatchedEntityModified, entity);
        } else {
            UnwatchEntity(entity->UniqueId(), weak);
        }
    };
    listeners->Walk(notify, ListenerList::Added::Visit);
}

void EntityManager::NotifyDestroyed(const Ref<RuntimeEntity>& entity) {
    const auto listeners = m_entityListeners.GetOrDefault(entity->UniqueId());
    if (!listeners) return;
    // Walks a copy, so listeners that start watching during these calls are not told of this end.
    // The watch itself stays, and applies to the next entity with the id.
    for (const auto& weak : std::vector(listeners->Data())) {
        if (const auto listener = weak.Lock()) {
            CallListener(listener, &IEntityListener::WatchedEntityDestroyed, entity);
        } else {
            UnwatchEntity(entity->UniqueId(), weak);
        }
    }
}

void EntityManager::RemoveDestroyedEntities() {
    // All the dead leave the table before any successor is admitted, so the EntityAdded hooks
    // cannot find one of them in a search.
    for (const auto& entity : m_removedEntities) Unlist(entity);
    for (const auto& entity : m_removedEntities) AdmitSuccessor(entity->UniqueId());
    m_removedEntities.clear();
}

void EntityManager::AdmitSuccessor(const EntityId& id) {
    const auto entity = m_successors.GetOrDefault(id);
    if (!entity) return;
    // Taken off the list before the hooks run, since one may destroy this entity and create
    // another under the same id, which then needs this place.
    m_successors.Remove(id);
    entity->m_stage = RuntimeEntity::Stage::Live;
    // This pass has already done its post-initialisation, so the entity gets its own in the next
    // pass, after the EntityAdded calls below.
    m_justAddedEntities.push_back(entity);
    // Flags gathered while waiting take effect now. An entity that was marked for destruction
    // meanwhile is still announced to the processors here and then destroyed in the next pass.
    if (entity->m_flags != Flags::NotInQueue) Queue(*entity);
    m_processors.Walk([&](const auto& processor) { CallProcessor(*processor, &DataProcessor::EntityAdded, entity); });
}

}  // namespace Brask
