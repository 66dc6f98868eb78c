/*
 * Pairs each audio settings member with the text key that describes it, taking in a base type's
 * members through `Base`.
 */
#include "services/game/audio/audio_config.h"

namespace Brask {

void AkDataBase::Describe(Fields<AkDataBase>& fields) {
    fields.Add("GroupId", &AkDataBase::GroupId).Add("ValueId", &AkDataBase::ValueId);
}

void AkBankData::Describe(Fields<AkBankData>& fields) {
    fields.Base<AkDataBase>().Add("BankName", &AkBankData::BankName);
}

void AudioConfig::Describe(Fields<AudioConfig>& fields) {
    fields.Add("Bundles", &AudioConfig::Bundles)
        .Add("InitialBanks", &AudioConfig::InitialBanks)
        .Add("InitialState", &AudioConfig::InitialState);
}

void BraskAudioEventSwitches::Describe(Fields<BraskAudioEventSwitches>& fields) {
    // The key repeats the member's spelling, "EventSwitchs"; correcting one of them alone would
    // leave the two names different.
    fields.Base<Component>()
        .Add("EventSwitchs", &BraskAudioEventSwitches::EventSwitchs)
        .Add("EventStates", &BraskAudioEventSwitches::EventStates);
}

}  // namespace Brask
