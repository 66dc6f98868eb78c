/*
 * Maps the faction in an entity's summary to an audio switch when the entity is first seen and on
 * each data change, and goes back to the unknown-faction switch when it leaves.
 */
#include "processors/player/player_summary_processor.h"

#include "components/definitions/faction.h"
#include "components/messages/players.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {

namespace {

// A faction that matches neither name gets the unknown switch, so there is a value to set in each
// case.
BraskSwitchEvents SwitchOf(const String& faction) {
    if (faction == Faction::Commonwealth) return BraskSwitchEvents::PlayerCommonwealth;
    return faction == Faction::Dominion ? BraskSwitchEvents::PlayerDominion : BraskSwitchEvents::PlayerUnknownFaction;
}

}  // namespace

bool PlayerSummaryProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PlayerSummaryData>();
}

void PlayerSummaryProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void PlayerSummaryProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Without a current summary the switch keeps its last value; only removal resets it.
    if (const auto summary = entity->Current<PlayerSummaryData>())
        Services()->GetProvider<IAudioService>()->SetAkSwitch(SwitchOf(summary->Faction));
}

void PlayerSummaryProcessor::OnEntityRemoved(const Ref<RuntimeEntity>&) {
    Services()->GetProvider<IAudioService>()->SetAkSwitch(BraskSwitchEvents::PlayerUnknownFaction);
}

}  // namespace Brask
