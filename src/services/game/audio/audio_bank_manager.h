#pragma once

#include "core/containers.h"
#include "engine/audio/sound_engine.h"

namespace Brask {

/// Loads each sound bank at most once, and remembers which are loaded. Main thread only.
class AudioBankManager final : public Object {
public:
    using BankCallback = Engine::AkSoundEngine::BankCallback;

    static AudioBankManager& Instance();

    /// A bank that is loaded or on its way gives `AK_Success`, and no callback. An asynchronous load that has started
    /// gives `AK_PartialSuccess`.
    Engine::AKRESULT LoadBank(const String& bank, bool useAsync, BankCallback callback);
    Engine::AKRESULT LoadBank(const String& bank, BankCallback callback) { return LoadBank(bank, true, callback); }
    void UnloadBank(std::string_view bank);
    bool IsBankLoaded(std::string_view bank) const;

private:
    void Record(uint32_t bankId, Engine::AKRESULT result);

    /// False while it loads.
    Map<uint32_t, bool> m_isLoaded;
};

}  // namespace Brask
