/*
 * Creates item models on demand: the lookup itself adds a missing model, bound to the inventory of
 * the current player, and later lookups find it in the collection.
 */
#include "screens/shared/profile/models/player_resources_model.h"

#include "components/messages/players.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/store/item_model.h"

namespace Brask {

PlayerResourcesModel::PlayerResourcesModel(String name, EntityId playerId, IServiceContext& services)
    : NamedModelCollection(std::move(name)), m_services(&services), m_playerId(std::move(playerId)) {}

void PlayerResourcesModel::SetPlayerId(const EntityId& playerId) {
    if (playerId == m_playerId) return;
    m_playerId = playerId;
    // The models were made with the old player's inventory id, so they cannot outlive the change.
    ClearModels();
}

Ref<ModelBase> PlayerResourcesModel::GetModel(std::string_view modelName) {
    const auto services = m_services.Lock();
    // The base lookup is called by its qualified name, since the virtual one would call itself
    // without end.
    if (services && !IsDisposed() && !m_playerId.IsEmpty() && !NamedModelCollection::GetModel(modelName)) {
        const auto player = services->EntityManager()->GetEntity(m_playerId);
        const auto internal = player ? player->Current<PlayerInternalUpdateData>() : nullptr;
        if (internal) {
            String itemName(modelName);
            AddModel(Make<ItemModel>(itemName, internal->Inventory.EntityId(), *services, itemName));
        }
    }
    return NamedModelCollection::GetModel(modelName);
}

}  // namespace Brask
