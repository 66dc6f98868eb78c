/*
 * Ties sound to entering and leaving a state of a navigation graph: banks are loaded or unloaded,
 * interface sounds posted, and a state or switch set for as long as the navigation state lasts.
 * The two bank behaviours share a base that picks the bank, and go straight to the bank manager.
 * The event, state and switch behaviours keep a member from entering and clear it on leaving, so a
 * leave without an enter does nothing.
 */
#include "cinematics/sound/audio_stately_behaviours.h"

#include "contracts/services/i_local_player_service.h"
#include "foundation/service_context.h"
#include "services/game/audio/audio_bank_manager.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {

void BraskAudioStatelyBank::Describe(Fields<BraskAudioStatelyBank>& fields) {
    fields.Base<BraskStatelyBehaviour>()
        .Add("DefaultBankData", &BraskAudioStatelyBank::DefaultBankData)
        .Add("DominionAkBankData", &BraskAudioStatelyBank::DominionAkBankData)
        .Add("CommonwealthBankData", &BraskAudioStatelyBank::CommonwealthBankData)
        .Add("UnloadOnLeave", &BraskAudioStatelyBank::UnloadOnLeave)
        .Add("FactionSpecific", &BraskAudioStatelyBank::FactionSpecific);
}

// With both faction banks set, a Dominion player gets DominionAkBankData and a New Commonwealth
// player CommonwealthBankData. If only one is set, or the player belongs to neither faction, the
// default is used.
Ref<AkBankData> BraskAudioStatelyBank::ChooseBank() const {
    if (FactionSpecific && FactionSpecificDataAvailable()) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        if (player->PlayerIsDominionFaction()) return DominionAkBankData;
        if (player->PlayerIsNewCommonwealthFaction()) return CommonwealthBankData;
    }
    return DefaultBankData;
}

void BraskAudioStatelyBank::UnloadBank() const {
    if (const auto bank = ChooseBank()) AudioBankManager::Instance().UnloadBank(bank->BankName);
}

void BraskAudioStatelyBankLoader::OnStateEnter() {
    if (const auto bank = ChooseBank()) AudioBankManager::Instance().LoadBank(bank->BankName, false, nullptr);
}

void BraskAudioStatelyBankLoader::OnStateLeave() {
    if (UnloadOnLeave) UnloadBank();
}

// The flag picks one of the two moments, so a pass through the state asks for one unload, not two.
void BraskAudioStatelyBankUnloader::OnStateEnter() {
    if (!UnloadOnLeave) UnloadBank();
}

void BraskAudioStatelyBankUnloader::OnStateLeave() {
    if (UnloadOnLeave) UnloadBank();
}

void BraskAudioStatelyEvent::Describe(Fields<BraskAudioStatelyEvent>& fields) {
    fields.Base<BraskStatelyBehaviour>()
        .Add("EnterSoundEvent", &BraskAudioStatelyEvent::EnterSoundEvent)
        .Add("LeaveSoundEvent", &BraskAudioStatelyEvent::LeaveSoundEvent);
}

void BraskAudioStatelyEvent::OnStateEnter() {
    m_isEntered = true;
    Services().GetProvider<IAudioService>()->PostEventForUI(EnterSoundEvent);
}

void BraskAudioStatelyEvent::OnStateLeave() {
    // The exchange clears the flag as it reads it, so one enter allows at most one leave sound.
    if (std::exchange(m_isEntered, false)) Services().GetProvider<IAudioService>()->PostEventForUI(LeaveSoundEvent);
}

void BraskAudioStatelyState::Describe(Fields<BraskAudioStatelyState>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("AkState", &BraskAudioStatelyState::AkState);
}

void BraskAudioStatelyState::OnStateEnter() {
    if (!AkState) return;
    // Read first: a new value shows at once in this sound engine.
    m_previousState = Engine::AkSoundEngine::GetState(AkState->GroupId);
    Services().GetProvider<IAudioService>()->SetAkState(*AkState);
}

void BraskAudioStatelyState::OnStateLeave() {
    // The stored value doubles as the sign that a state was set. It is taken out here, so a second
    // leave restores nothing.
    if (const auto previous = std::exchange(m_previousState, std::nullopt)) {
        Services().GetProvider<IAudioService>()->SetAkState(AkState->GroupId, *previous);
    }
}

void BraskAudioStatelySwitch::Describe(Fields<BraskAudioStatelySwitch>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("AkSwitch", &BraskAudioStatelySwitch::AkSwitch);
}

void BraskAudioStatelySwitch::OnStateEnter() {
    if (!AkSwitch) return;
    const auto audio = Services().GetProvider<IAudioService>();
    // Must come before the set, or the new value would be remembered. If the group stands at 3 and
    // AkSwitch puts it at 5, leaving puts back 3.
    m_previousState = audio->GetAkSwitch(AkSwitch->GroupId);
    audio->SetAkSwitch(*AkSwitch);
}

void BraskAudioStatelySwitch::OnStateLeave() {
    if (const auto previous = std::exchange(m_previousState, std::nullopt)) {
        Services().GetProvider<IAudioService>()->SetAkSwitch(AkSwitch->GroupId, *previous);
    }
}

}  // namespace Brask
