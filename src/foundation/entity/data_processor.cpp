/*
 * Keeps each processor's entities and turns the entity manager's calls into hook calls. Membership
 * is recorded both in the processor's list and as its serial among the entity's holders, which
 * ContainsEntity reads, so the two must change together. A new entity counts as recent until the
 * next Update, which moves it into the set that gets per-entity updates. The collection forwards
 * its owner's calls to a group of processors.
 */
#include "foundation/entity/data_processor.h"

#include "core/global.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/unique_int_generator.h"

namespace Brask {
namespace {

/// Numbers the processors of one run, from 0.
struct ProcessorSerials {
    UniqueIntGenerator Next;
};

int NextSerial() {
    return Global<ProcessorSerials>::Get().Next.Next();
}

}  // namespace

DataProcessor::DataProcessor(const Ref<IServiceContext>& services) : m_serial(NextSerial()), m_services(services) {
    if (!services) throw ArgumentError("DataProcessor must be constructed with an IServiceContext");
}

void DataProcessor::Initialize() {
    m_isInitialized = true;
    OnInitialize();
}

void DataProcessor::Clear() {
    // A hook may drop the last outside reference to this processor; this one keeps it alive until
    // the end.
    const Ref self(this);
    OnClear();
    // Holders are stripped only after both walks, so the hooks still see the entity as held, and
    // the check skips those that a hook has removed meanwhile.
    for (const auto& entity : m_entities.Entities()) {
        if (ContainsEntity(*entity)) OnEntityRemoved(entity);
    }
    for (const auto& entity : m_entities.Recent()) {
        if (ContainsEntity(*entity)) OnEntityRemoved(entity);
    }
    for (const auto& entity : m_entities) entity->RemoveHolder(m_serial);
    m_entities.Clear();
    m_updateEntities.Clear();
}

void DataProcessor::CleanUp() {
    const Ref self(this);
    Clear();
    OnCleanUp();
    m_isInitialized = false;
}

// The entity must not be held yet, since a second call would file the serial again; EntityAdded
// and DataChanged check this first. OnInitialize runs last, so it already sees the entity as held.
void DataProcessor::AddEntity(const Ref<RuntimeEntity>& entity) {
    if (m_expectedEntities != 0) MakeRoomForExpected();
    m_entities.Add(entity);
    entity->m_holders.push_back(m_serial);
    OnInitialize(entity);
}

void DataProcessor::MakeRoomForExpected() {
    m_entities.Reserve(m_expectedEntities);
    m_expectedEntities = 0;
}

void DataProcessor::RemoveEntity(const Ref<RuntimeEntity>& entity) {
    // The argument may refer into a container that Forget changes, so a copy keeps the entity for
    // the hook. Unlike in Clear, OnEntityRemoved finds it no longer held.
    const auto held = entity;
    Forget(held);
    OnEntityRemoved(held);
}

void DataProcessor::Forget(const Ref<RuntimeEntity>& entity) {
    entity->RemoveHolder(m_serial);
    m_entities.Remove(entity);
    m_updateEntities.Remove(entity);
}

void DataProcessor::EntityAdded(const Ref<RuntimeEntity>& entity) {
    if (!ContainsEntity(*entity) && OnIsInterestedIn(entity)) AddEntity(entity);
}

void DataProcessor::DataChanged(const Ref<RuntimeEntity>& entity) {
    const bool isInterested = OnIsInterestedIn(entity);
    // Equal means held and still wanted, or neither, so nothing changes.
    if (isInterested == ContainsEntity(*entity)) return;
    isInterested ? AddEntity(entity) : RemoveEntity(entity);
}

void DataProcessor::DataModified(const Ref<RuntimeEntity>& entity) {
    if (ContainsEntity(*entity)) OnDataModified(entity);
}

void DataProcessor::EntityDestroyed(const Ref<RuntimeEntity>& entity) {
    if (!ContainsEntity(*entity)) return;
    RemoveEntity(entity);
    OnEntityDestroyed(entity);
}

void DataProcessor::PostInitializeEntity(const Ref<RuntimeEntity>& entity) {
    if (ContainsEntity(*entity)) OnPostInitialize(entity);
}

void DataProcessor::PostInitializeAllEntities() {
    for (const auto& entity : m_entities.Recent()) PostInitializeEntity(entity);
}

void DataProcessor::Update() {
    m_entities.ForEachRecent([&](const Ref<RuntimeEntity>& entity) { m_updateEntities.Add(entity); });
    // Forgotten before the hooks run, so an entity they add waits as recent for the next Update
    // instead of joining the set being walked.
    m_entities.ForgetRecent();
    OnUpdate();
    // Hooks only ever remove from this set, which its walk tolerates; the copy holds the entity.
    for (Ref<RuntimeEntity> entity : m_updateEntities) OnUpdate(entity);
}

DataProcessorCollection::DataProcessorCollection(std::vector<Ref<DataProcessor>> processors)
    : m_dataProcessors(std::move(processors)) {}

void DataProcessorCollection::Add(Ref<DataProcessor> processor) {
    m_dataProcessors.push_back(std::move(processor));
}

void DataProcessorCollection::InitializeProcessors() {
    m_isInitialized = false;
    // Walks a copy, so a hook can add members to this collection without invalidating the loop.
    for (const auto& processor : std::vector(m_dataProcessors)) processor->Initialize();
}

bool DataProcessorCollection::IsInitialized() const {
    // Only a true result is kept: while a member is still waiting, each call asks again.
    if (!m_isInitialized) m_isInitialized = std::ranges::all_of(m_dataProcessors, &DataProcessor::IsInitialized);
    return m_isInitialized;
}

void DataProcessorCollection::AddProcessors(EntityManager& manager) {
    m_isAdded = true;
    for (const auto& processor : std::vector(m_dataProcessors)) manager.AddProcessor(processor);
}

void DataProcessorCollection::RemoveProcessors(EntityManager& manager) {
    m_isAdded = false;
    for (const auto& processor : std::vector(m_dataProcessors)) manager.RemoveProcessor(processor);
}

void DataProcessorCollection::ClearProcessors() {
    for (const auto& processor : std::vector(m_dataProcessors)) processor->Clear();
}

}  // namespace Brask
