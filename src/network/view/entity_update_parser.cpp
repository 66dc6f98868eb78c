#include "network/view/entity_update_parser.h"

#include <algorithm>

#include "foundation/entity/i_entity_manager.h"
#include "network/view/subscription_count_data.h"
#include "network/view/subscription_details.h"

namespace Brask {

namespace {

/// What a new entity is made with: every component of the update, in the order of its records, and empty counts for
/// the views to fill.
DataList ReadAllWithCounts(const RuntimeEntityUpdate& update) {
    DataList datas;
    datas.reserve(update.UpdatedData.size() + update.PendingData.size() + 1);
    datas.insert(datas.end(), update.UpdatedData.begin(), update.UpdatedData.end());
    for (const PendingData& pending : update.PendingData) datas.push_back(pending.Read());
    datas.push_back(Make<SubscriptionCountData>());
    return datas;
}

/// Whether the update brings a type that the view does not deliver yet, or takes one away: only then do the entity's
/// counts change.
bool ChangesSubscriptions(const RuntimeEntityUpdate& update, const DataTypeSet& subscribed) {
    if (!update.DataTypesToRemove.empty()) return true;
    const auto isNew = [&](int typeId) { return !subscribed.Contains(typeId); };
    return std::ranges::any_of(update.UpdatedData, [&](const Ref<IData>& data) { return isNew(data->TypeId()); }) ||
           std::ranges::any_of(update.PendingData, [&](const PendingData& pending) { return isNew(pending.TypeId); });
}

void AddDataSubscriptions(const RuntimeEntityUpdate& update, DataTypeSet& subscribed, DataTypeCounts& counts) {
    const auto add = [&](int typeId) {
        if (subscribed.Add(typeId)) ++counts.GetOrAdd(typeId);
    };
    for (const auto& data : update.UpdatedData) add(data->TypeId());
    for (const PendingData& pending : update.PendingData) add(pending.TypeId);
}

std::vector<int> RemoveDataSubscriptions(const RuntimeEntityUpdate& update, DataTypeSet& subscribed,
                                         DataTypeCounts& counts) {
    std::vector<int> undelivered;
    for (const int dataType : update.DataTypesToRemove) {
        int* count = subscribed.Remove(dataType) ? counts.Find(dataType) : nullptr;
        if (!count || --*count != 0) continue;
        counts.Remove(dataType);
        undelivered.push_back(dataType);
    }
    return undelivered;
}

}  // namespace

void EntityUpdateParser::ApplyUpdates(SubscriptionDetails& subscriptions, SubscriptionEntry& subscriptionEntry,
                                      const EntityUpdatesById& updates) {
    // A frame larger than the view, such as its first, mostly brings entities that are new to it: the view's table
    // and the store's then grow once rather than by doubling as they go. (A frame of what the view holds already
    // leaves them as they are.)
    auto& subscribed = subscriptionEntry.SubscribedEntityData;
    if (updates.size() > subscribed.size()) {
        subscribed.Reserve(subscribed.size() + updates.size());
        m_entityMan->ReserveEntities(updates.size());
    }
    for (const auto& [id, update] : updates) {
        if (update->MarkForDelete) {
            ApplyDelete(subscriptions, *update);
        } else {
            ApplySingleUpdate(subscriptionEntry, *update);
        }
    }
}

void EntityUpdateParser::ApplyDelete(SubscriptionDetails& subscriptions, const RuntimeEntityUpdate& update) {
    const EntityId& id = update.EntityId;
    m_entityMan->QueueDestroy(id);
    subscriptions.RemoveEntity(id);
}

void EntityUpdateParser::ApplySingleUpdate(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update) {
    const EntityId& id = update.EntityId;
    auto entity = m_entityMan->GetEntity(id);
    const bool isLive = entity && !entity->IsQueuedForDestroy();
    // A removal names no template, so the entity that it would make could never get one.
    const bool isBareRemoval = !update.HasData() && update.Template.IsNullOrEmpty();
    if (isBareRemoval && !isLive) return;

    // A new entity takes the update's components as it is made, and the view's counts with them; a live one is the
    // one that would be got.
    if (!isLive) entity = m_entityMan->GetOrCreateEntity(id, update.Template, ReadAllWithCounts(update));
    const std::vector<int> undelivered = UpdateDataSubscriptions(subscriptionEntry, update, *entity);
    if (entity->IsQueuedForDestroy()) {  // A processor let go of it as soon as it came.
        m_entityMan->UpdateEntityData(id, update.Template, update.ReadAll(), undelivered);
    } else if (isLive && update.PendingData.empty()) {
        m_entityMan->UpdateEntityData(*entity, update.UpdatedData, undelivered);
    } else if (isLive) {
        // Mostly every component was read in place, and then nothing is left to store.
        const DataList others = ReadInPlace(*entity, update);
        if (!others.empty() || !undelivered.empty()) m_entityMan->UpdateEntityData(*entity, others, undelivered);
    } else if (!undelivered.empty()) {
        m_entityMan->UpdateEntityData(*entity, {}, undelivered);
    }
}

// A pending component whose predecessor only the entity holds (and, as it is looked at, this) and that belongs to no
// template is read into that one, which is marked as a replaced one would be. Each other one is stored after, in its
// order, and so is each later one of its type, so that the last of a type still wins.
DataList EntityUpdateParser::ReadInPlace(RuntimeEntity& entity, const RuntimeEntityUpdate& update) {
    DataList others = update.UpdatedData;
    const auto isStoredAfter = [&](int typeId) {
        return std::ranges::any_of(others, [&](const Ref<IData>& data) { return data->TypeId() == typeId; });
    };
    for (const PendingData& pending : update.PendingData) {
        const Ref<IData> held = pending.Data ? nullptr : entity.Current(pending.TypeId);
        if (held && held->RefCount() == 2 && !held->IsTemplate() && !isStoredAfter(pending.TypeId)) {
            pending.ReadInto(*held, pending.Record);
            entity.MarkModified(held);
        } else {
            others.push_back(pending.Read());
        }
    }
    return others;
}

// Filed under the entity's own id rather than the frame's copy of it: the view's later look-ups, which come with the
// entity's id too, then match by the shared text alone and need not read a copy that an old frame left behind. An
// update of what the view delivers already, as most are, leaves the counts as they are and is not read from them.
std::vector<int> EntityUpdateParser::UpdateDataSubscriptions(SubscriptionEntry& subscriptionEntry,
                                                             const RuntimeEntityUpdate& update, RuntimeEntity& entity) {
    const EntityId& entityId = entity.UniqueId();
    DataTypeSet& subscribed = subscriptionEntry.SubscribedEntityData.GetOrAdd(entityId);
    if (!ChangesSubscriptions(update, subscribed)) {
        if (!entity.ContainsData<SubscriptionCountData>()) entity.AddData<SubscriptionCountData>();
        if (subscribed.IsEmpty()) subscriptionEntry.SubscribedEntityData.Remove(entityId);
        return {};
    }
    const auto counts = entity.CurrentOrAdd<SubscriptionCountData>();
    AddDataSubscriptions(update, subscribed, counts->SubscriptionCounts);
    std::vector<int> undelivered = RemoveDataSubscriptions(update, subscribed, counts->SubscriptionCounts);
    if (subscribed.IsEmpty()) subscriptionEntry.SubscribedEntityData.Remove(entityId);
    return undelivered;
}

}  // namespace Brask
