/*
 * Shows one player's buffs by pointing the base entity model at the player's entity, from which
 * `UpdateInternalModels` passes the buff list to the "BuffSet" model.
 */
#include "screens/shared/profile/models/player_buff_model.h"

#include "components/messages/commanders.h"
#include "foundation/entity/entity_manager.h"

namespace Brask {

PlayerBuffModel::PlayerBuffModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    m_buffSetModel = Add<BuffSetModel>("BuffSet", BuffSetModel::BuffList{}, services);
}

void PlayerBuffModel::SetPlayerId(const EntityId& playerId) {
    if (playerId == m_playerId) return;
    m_playerId = playerId;
    if (m_playerId.IsEmpty() || !Services) return;
    // The entity is set only when the manager returns one; the id is stored either way.
    if (const auto entity = Services->EntityManager()->GetEntity(m_playerId)) SetEntity(entity);
}

void PlayerBuffModel::SetPlayerSummaryData(const EntityId& playerId, const Ref<PlayerSummaryContentsData>&) {
    m_playerId = playerId;
    // The reference is built from the id alone, without the lookup that `SetPlayerId` makes, and
    // the summary is not read.
    SetValue(playerId.IsEmpty() ? RuntimeEntityRef::Empty : RuntimeEntityRef(playerId));
}

void PlayerBuffModel::UpdateInternalModels() {
    const auto entity = Entity();
    const auto buffs = entity ? entity->Current<PlayerBuffsData>() : nullptr;
    if (buffs) m_buffSetModel->SetValues(buffs->Buffs);
}

}  // namespace Brask
