/*
 * Keeps a map entry per bank id, so that a repeated request returns before it reaches the sound
 * engine. A load enters its id as false and passes its result to `Record`, which turns the entry
 * true or drops it.
 */
#include "services/game/audio/audio_bank_manager.h"

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask {

using Engine::AKRESULT;
using Engine::AkSoundEngine;

AudioBankManager& AudioBankManager::Instance() {
    return Global<AudioBankManager>::Get();
}

AKRESULT AudioBankManager::LoadBank(const String& bank, bool useAsync, BankCallback callback) {
    const uint32_t id = AkSoundEngine::GetIDFromString(bank);
    if (!m_isLoaded.TryAdd(id, false)) return AKRESULT::AK_Success;
    if (useAsync) {
        AkSoundEngine::LoadBankAsync(bank, [self = Ref(this), callback](uint32_t bankId, AKRESULT result) {
            self->Record(bankId, result);
            callback(bankId, result);
        });
        return AKRESULT::AK_PartialSuccess;
    }
    // Stands as the result if the load throws, so `Record` still drops the entry. This path
    // reports through the return value and does not run `callback`.
    AKRESULT result = AKRESULT::AK_Fail;
    CatchAndLog(bank, [&] { result = AkSoundEngine::LoadBank(bank); });
    Record(id, result);
    return result;
}

void AudioBankManager::UnloadBank(std::string_view bank) {
    if (m_isLoaded.Remove(AkSoundEngine::GetIDFromString(bank))) AkSoundEngine::UnloadBank(bank);
}

bool AudioBankManager::IsBankLoaded(std::string_view bank) const {
    return m_isLoaded.GetOrDefault(AkSoundEngine::GetIDFromString(bank));
}

void AudioBankManager::Record(uint32_t bankId, AKRESULT result) {
    if (result == AKRESULT::AK_Success) {
        m_isLoaded.Set(bankId, true);
    } else {
        // Without this, the leftover false entry would make later requests for the bank report
        // success without loading it.
        m_isLoaded.Remove(bankId);
    }
}

}  // namespace Brask
