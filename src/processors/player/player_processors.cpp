/*
 * Reacts to changes in player data and tells listeners through events. Changes to player details
 * are announced by id alone. Contribution updates are merged into one table, which listeners read
 * after the event. Commanders of the local player are gathered in two sorted lists on that
 * player's entity, one with all of them and one with those that lead a fleet; commanders of other
 * players are ignored.
 */
#include "processors/player/player_processors.h"

#include "components/messages/commanders.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

// Orders by status first and then by name without regard to case, so "anna" comes before "Bob". A
// commander without summary or properties compares with a default status and an empty name.
int CompareCommanders(const Ref<RuntimeEntity>& left, const Ref<RuntimeEntity>& right) {
    const auto key = [](const Ref<RuntimeEntity>& commander) -> std::pair<CommanderStatus, String> {
        const auto summary = commander->Current<CommanderSummaryData>();
        if (!summary || !summary->CommanderProperties) return {};
        return {summary->CommanderProperties->Status, ToUpper(summary->CommanderProperties->Name)};
    };
    return Compare(key(left), key(right));
}

}  // namespace

bool PlayerChangeProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerDetailsChangeData>();
}

void PlayerChangeProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    OnPlayerChanged.Raise(entity->UniqueId());
}

bool PlayerSoloContributionProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SoloContributionUpdateData>();
}

void PlayerSoloContributionProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void PlayerSoloContributionProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto update = entity->Current<SoloContributionUpdateData>();
    if (!update) return;
    m_contributionDelta = update->Delta;
    // Values replace the stored ones and are not added: 100 followed by 130 leaves 130. Keys that
    // an update does not mention keep their value.
    for (const auto& entry : update->Updates)
        m_contributionData[{entry->EntityId, entry->EventContributionType}] = entry->CurrentValue;
    OnContributionUpdated.Raise();
}

void PlayerSoloContributionProcessor::OnEntityRemoved(const Ref<RuntimeEntity>&) {
    // Empties the whole table, whichever entity left, since the keys do not tell which entity
    // delivered them.
    m_contributionData.clear();
}

void LocalPlayerCommanderProcessor::OnInitialize() {
    m_localPlayer = Services()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    // Creates the lists up front, so they exist even if the player has no commander.
    m_localPlayer->AddOrModify<LocalPlayerCommandersData>();
}

bool LocalPlayerCommanderProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<CommanderSummaryData>();
}

void LocalPlayerCommanderProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void LocalPlayerCommanderProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<CommanderSummaryData>();
    if (!summary || summary->Owner.EntityId() != m_localPlayer->UniqueId()) return;
    const auto commanders = m_localPlayer->AddOrModify<LocalPlayerCommandersData>();
    // This runs on every modification, so the check keeps a commander from being listed twice.
    if (!Contains(commanders->AllCommanders, entity)) commanders->AllCommanders.push_back(entity);
    // A commander without its properties leads no fleet that the client knows of.
    const auto& properties = summary->CommanderProperties;
    if (!properties || properties->FleetId.EntityId().IsEmpty()) {
        // A commander that loses its fleet leaves this list but stays in `AllCommanders`.
        RemoveFirst(commanders->DeployedCommanders, entity);
    } else if (!Contains(commanders->DeployedCommanders, entity)) {
        commanders->DeployedCommanders.push_back(entity);
    }
    // Status or name may have changed even if membership did not, so both lists are sorted again.
    // The stable sort keeps equal commanders in their previous order.
    StableSort(commanders->DeployedCommanders, CompareCommanders);
    StableSort(commanders->AllCommanders, CompareCommanders);
    CommanderUpdated.Raise();
}

void LocalPlayerCommanderProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const auto commanders = m_localPlayer->AddOrModify<LocalPlayerCommandersData>();
    // Taking out an entry leaves the rest in order, so no sorting is needed.
    RemoveFirst(commanders->AllCommanders, entity);
    RemoveFirst(commanders->DeployedCommanders, entity);
}

}  // namespace Brask
