#pragma once

#include "network/messages/update_message.h"

namespace Brask {

class IEntityManager;
class RuntimeEntity;
class SubscriptionEntry;

/// Applies pushed updates to the entity store, and keeps the counts by which a component stays on its entity for as
/// long as any view delivers it.
class EntityUpdateParser final : public Object {
public:
    explicit EntityUpdateParser(Ref<IEntityManager> entityManager) : m_entityMan(std::move(entityManager)) {}

    /// `subscriptionEntry` is the view on which they came.
    void ApplyUpdates(SubscriptionEntry& subscriptionEntry, const EntityUpdatesById& updates);

private:
    void ApplyDelete(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update);
    void ApplySingleUpdate(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update);
    /// Reads what it can of the update's pending components into those of the entity, and gives the rest.
    static DataList ReadInPlace(RuntimeEntity& entity, const RuntimeEntityUpdate& update);
    /// Gives the data types that no view delivers any more.
    std::vector<int> UpdateDataSubscriptions(SubscriptionEntry& subscriptionEntry, const RuntimeEntityUpdate& update,
                                             RuntimeEntity& entity);

    Ref<IEntityManager> m_entityMan;
};

}  // namespace Brask
