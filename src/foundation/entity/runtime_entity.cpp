/*
 * Holds an entity's components in a list scanned by type id, and tells the manager what changed.
 * Additions and overrides run through `Store`, which edits the list and returns whether the set of
 * types or only content changed; `Report` passes that on. `Store` by itself notifies nobody. Once
 * the manager is gone, changes still take effect but go unreported.
 */
#include "foundation/entity/runtime_entity.h"

#include <algorithm>

#include "foundation/entity/i_entity_manager.h"

namespace Brask {

RuntimeEntity::RuntimeEntity(EntityId id, WeakRef<IEntityManager> manager)
    : m_uniqueId(std::move(id)),
      m_data(InlineFirstAllocator<Slot, InlineSlots>(m_dataBlock)),
      m_manager(std::move(manager)) {
    m_data.reserve(InlineSlots);
}

// The components' block ends before their list would: the list hands its elements and storage to one that goes first.
RuntimeEntity::~RuntimeEntity() {
    decltype(m_data)(m_data.get_allocator()).swap(m_data);
}

Ref<IEntityManager> RuntimeEntity::EntityManager() const {
    return m_manager.Lock();
}

DataList RuntimeEntity::Data() const {
    DataList components;
    components.reserve(m_data.size());
    for (const Slot& slot : m_data) components.push_back(slot.Data);
    return components;
}

String RuntimeEntity::FormatModifiedData() const {
    String text = "";
    for (const Slot& slot : m_data) {
        const IData& data = *slot.Data;
        if (data.ModifiedFlagsImpl != 0)
            text += fmt::format(" <{:b}>{}", data.ModifiedFlagsImpl, TypeName(typeid(data)));
    }
    return text;
}

void RuntimeEntity::AddData(const Ref<IData>& data) {
    const IData& component = *data;
    if (FindData(component.TypeId())) {
        throw ArgumentError(fmt::format("Entity {} already has a {}.", m_uniqueId.Id(), TypeName(typeid(component))));
    }
    AddOrOverride(data);
}

void RuntimeEntity::AddOrOverride(const Ref<IData>& data) {
    Report(Store(data));
}

void RuntimeEntity::AddOrOverride(const DataList& datas) {
    // Reports once per component: a list of three gives three reports, not one for the batch.
    for (const auto& data : datas) AddOrOverride(data);
}

void RuntimeEntity::AddOrOverrideIfNotEqual(const Ref<IData>& data) {
    const IData* existing = FindData(data->TypeId());
    if (!existing || !existing->Equals(*data)) AddOrOverride(data);
}

void RuntimeEntity::MarkModified(const Ref<IData>& data) {
    data->ModifiedFlagsImpl |= IData::IsModifiedNextFrameMask;
    // Sets the next-frame bit, which `AgeComponents` shifts right by one at a dispatch.
    Report(Change::Content);
}

void RuntimeEntity::RemoveData(const std::vector<int>& typeIds) {
    std::erase_if(m_data, [&](const Slot& slot) { return std::ranges::count(typeIds, slot.TypeId) > 0; });
    Report(Change::Types);
}

IData& RuntimeEntity::ModifyData(int typeId) {
    IData* data = FindData(typeId);
    if (!data) {
        throw Error(fmt::format("Trying to modify IData of type {} but it doesn't exist in entity from template {}",
                                TypeName(DataTypeIdFactory::GetTypeFromId(typeId)),
                                m_template ? m_template->Name() : "null"));
    }
    // Checked before marking, so a component that several entities may share keeps its bits.
    if (data->IsTemplate()) throw Error("Trying to modify Template IData. Don't do that.");
    // The report goes out before the caller has written anything through the returned reference.
    MarkModified(data);
    return *data;
}

RuntimeEntity::Change RuntimeEntity::Store(const Ref<IData>& data, bool mayWriteInPlace) {
    const int typeId = data->TypeId();
    for (Slot& slot : m_data) {
        if (slot.TypeId != typeId) continue;
        // A component that only this entity holds need not go back to the heap for its successor. One that anybody
        // else holds stays as it was, and alive, for them.
        IData& held = *slot.Data;
        const IData& given = *data;
        // A count of 1 is the slot's own reference. `AssignContent` comes last, so nothing is
        // written unless the other conditions hold; when it returns false, the slot is replaced
        // below.
        if (mayWriteInPlace && &held != &given && held.RefCount() == 1 && held.AssignContent(given)) {
            held.ModifiedFlagsImpl |= IData::IsModifiedNextFrameMask;
            return Change::Content;
        }
        // The successor's own bits are overwritten with those of the component it replaces, so a
        // change already marked there is not lost.
        data->ModifiedFlagsImpl = slot.Data->ModifiedFlagsImpl | IData::IsModifiedNextFrameMask;
        slot.Data = data;
        return Change::Content;
    }
    data->ModifiedFlagsImpl |= IData::IsModifiedNextFrameMask;
    m_data.push_back({typeId, data});
    return Change::Types;
}

void RuntimeEntity::Report(Change change) {
    const auto manager = m_manager.Lock();
    if (!manager) return;
    // A change of types makes both calls, this one first; a change of content makes only the
    // second.
    if (change == Change::Types) manager->OnEntityDataAddedOrRemoved(*this);
    manager->OnEntityDataModified(*this);
}

}  // namespace Brask
