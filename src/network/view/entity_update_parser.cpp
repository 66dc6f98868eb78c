#include "network/view/entity_update_parser.h"

#include <algorithm>

#include "foundation/entity/i_entity_manager.h"
#include "network/view/subscription_count_data.h"
#include "network/view/subscription_details.h"

namespace Brask {

namespace {

/// Whether the update brings a type that the view does not deliver yet, or takes one away: only then do the entity's
/// counts change.
bool ChangesSubscriptions(const RuntimeEntityUpdate& update, const SubscriptionCountData& counts, int view) {
    if (!update.DataTypesToRemove.empty()) return true;
    const auto isNew = [&](int typeId) { return !counts.HasViewCount(view, typeId); };
    return std::ranges::any_of(update.UpdatedData, [&](const Ref<IData>& data) { return isNew(data->TypeId()); }) ||
           std::ranges::any_of(update.PendingData, [&](const PendingData& pending) { return isNew(pending.TypeId); });
}

void AddDataSubscriptions(const RuntimeEntityUpdate& update, SubscriptionCountData& counts, int view) {
    const auto add = [&](int typeId) {
        if (counts.HasViewCount(view, typeId)) return;
        counts.ViewCounts.push_back({view, typeId});
        ++counts.SubscriptionCounts.GetOrAdd(typeId);
    };
    for (const auto& data : update.UpdatedData) add(data->TypeId());
    for (const PendingData& pending : update.PendingData) add(pending.TypeId);
}

/// What a new entity is made with: every component of the update, in the order of its records, and the counts of the
/// view that brings them.
DataList ReadAllWithCounts(const RuntimeEntityUpdate& update, int view) {
    DataList datas;
    datas.reserve(update.UpdatedData.size() + update.PendingData.size() + 1);
    if (!update.UpdatedData.empty()) datas.insert(datas.end(), update.UpdatedData.begin(), update.UpdatedData.end());
    for (const PendingData& pending : update.PendingData) datas.push_back(pending.Read());
    auto counts = Make<SubscriptionCountData>();
    AddDataSubscriptions(update, *counts, view);
    datas.push_back(std::move(counts));
    return datas;
}

std::vector<int> RemoveDataSubscriptions(const RuntimeEntityUpdate& update, SubscriptionCountData& counts, int view) {
    std::vector<int> undelivered;
    auto& held = counts.ViewCounts;
    for (const int dataType : update.DataTypesToRemove) {
        const ViewDataType* viewCount = std::ranges::find_if(
            held, [&](const ViewDataType& each) { return each.View == view && each.TypeId == dataType; });
        if (viewCount == held.end()) continue;
        held.erase(viewCount);
        int* count = counts.SubscriptionCounts.Find(dataType);
        if (!count || --*count != 0) continue;
        counts.SubscriptionCounts.Remove(dataType);
        undelivered.push_back(dataType);
    }
    return undelivered;
}

}  // namespace

void EntityUpdateParser::ApplyUpdates(SubscriptionEntry& subscriptionEntry, const EntityUpdatesById& updates) {
    // A frame larger than the view, such as its first, mostly brings entities that are new to it: the store's tables
    // then grow once rather than by doubling as they go. (A frame of what the view holds already leaves them as they
    // are.)
    if (updates.size() > subscriptionEntry.EntityCount) m_entityMan->ReserveEntities(updates.size());
    for (const auto& [id, update] : updates) {
        if (update->MarkForDelete) {
            ApplyDelete(subscriptionEntry, *update);
        } else {
            ApplySingleUpdate(subscriptionEntry, *update);
        }
    }
}

// The entity's counts, and its views' hold on them, go with it.
void EntityUpdateParser::ApplyDelete(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update) {
    if (const auto entity = m_entityMan->GetEntity(update.EntityId)) {
        const auto counts = entity->Current<SubscriptionCountData>();
        if (counts && counts->HasViewCounts(subscriptionEntry.Serial)) --subscriptionEntry.EntityCount;
    }
    m_entityMan->QueueDestroy(update.EntityId);
}

void EntityUpdateParser::ApplySingleUpdate(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update) {
    const EntityId& id = update.EntityId;
    auto entity = m_entityMan->GetEntity(id);
    const bool isLive = entity && !entity->IsQueuedForDestroy();
    // A removal names no template, so the entity that it would make could never get one.
    const bool isBareRemoval = !update.HasData() && update.Template.IsNullOrEmpty();
    if (isBareRemoval && !isLive) return;

    // A new entity takes the update's components as it is made, and the view's counts on them with them; a live one
    // is the one that would be got.
    std::vector<int> undelivered;
    if (isLive) {
        undelivered = UpdateDataSubscriptions(subscriptionEntry, update, *entity);
    } else {
        entity =
            m_entityMan->GetOrCreateEntity(id, update.Template, ReadAllWithCounts(update, subscriptionEntry.Serial));
        if (update.HasData()) ++subscriptionEntry.EntityCount;
        // A later record may take away what an earlier one brought.
        if (!update.DataTypesToRemove.empty())
            undelivered = UpdateDataSubscriptions(subscriptionEntry, update, *entity);
    }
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

// The counts lie in the entity, so an update of what the view delivers already, as most are, reads them beside the
// entity and leaves them as they are.
std::vector<int> EntityUpdateParser::UpdateDataSubscriptions(SubscriptionEntry& subscriptionEntry,
                                                             const RuntimeEntityUpdate& update, RuntimeEntity& entity) {
    const auto counts = entity.CurrentOrAdd<SubscriptionCountData>();
    const int view = subscriptionEntry.Serial;
    if (!ChangesSubscriptions(update, *counts, view)) return {};
    const bool wasDelivered = counts->HasViewCounts(view);
    AddDataSubscriptions(update, *counts, view);
    std::vector<int> undelivered = RemoveDataSubscriptions(update, *counts, view);
    const bool isDelivered = counts->HasViewCounts(view);
    if (isDelivered != wasDelivered) isDelivered ? ++subscriptionEntry.EntityCount : --subscriptionEntry.EntityCount;
    return undelivered;
}

}  // namespace Brask
