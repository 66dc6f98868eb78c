/*
 * Recording goes out through the request service and changes nothing here; counting reads the
 * local player's entity. A count taken right after a recording therefore stays the same until the
 * entity's history data changes.
 */
#include "services/game/player/player_history_service.h"

#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/runtime_entity.h"
#include "server_api/requests/i_player_request_service.h"
#include "tessel/entries.h"

namespace Brask {

void PlayerEventHistoryService::RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey) {
    if (const auto requests = m_services->TryGetServiceProvider<IPlayerRequestService>()) {
        requests->RecordPlayerHistoryEvent(eventId, subKey, 1);
    }
}

int64_t PlayerEventHistoryService::GetPlayerHistoryEventCount(PlayerHistoryEvent eventId,
                                                              std::string_view subKey) const {
    const auto player = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    // Each step hands null on, so a missing player, history or event gives 0, the same answer as
    // an event that never happened.
    const auto history = player ? player->Current<PlayerEventHistoryData>() : nullptr;
    const auto contents = history ? history->Events.GetOrDefault(eventId) : nullptr;
    return contents ? contents->Entries.GetOrDefault(subKey) : 0;
}

}  // namespace Brask
