#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "services/game/audio/audio_config.h"
#include "services/game/audio/brask_sound.h"

// What a state of a navigation graph can do to the sound when it is entered and left.

namespace Brask {

/// Names a bank, or one for each faction.
class BraskAudioStatelyBank : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<BraskAudioStatelyBank>& fields);

    bool FactionSpecificDataAvailable() const { return DominionAkBankData && CommonwealthBankData; }

    Ref<AkBankData> DefaultBankData;
    Ref<AkBankData> DominionAkBankData;
    Ref<AkBankData> CommonwealthBankData;
    bool UnloadOnLeave = false;
    bool FactionSpecific = false;

protected:
    /// The local player's faction's when both factions have one, and otherwise the default, which may be null.
    Ref<AkBankData> ChooseBank() const;
    void UnloadBank() const;
};

/// Loads its bank on entering, and may unload it on leaving.
class BraskAudioStatelyBankLoader final : public BraskAudioStatelyBank {
public:
    void OnStateEnter() override;
    void OnStateLeave() override;
};

/// Unloads its bank, either on entering or on leaving.
class BraskAudioStatelyBankUnloader final : public BraskAudioStatelyBank {
public:
    void OnStateEnter() override;
    void OnStateLeave() override;
};

/// Posts interface sounds.
class BraskAudioStatelyEvent final : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<BraskAudioStatelyEvent>& fields);

    void OnStateEnter() override;
    void OnStateLeave() override;

    Ref<BraskSound> EnterSoundEvent;
    Ref<BraskSound> LeaveSoundEvent;

private:
    bool m_isEntered = false;
};

/// Sets a state of the sound engine, and on leaving brings back the one before.
class BraskAudioStatelyState final : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<BraskAudioStatelyState>& fields);

    void OnStateEnter() override;
    void OnStateLeave() override;

    Ref<AkStateData> AkState;

private:
    std::optional<uint32_t> m_previousState;
};

/// Sets a switch of the music, and on leaving brings back the one before.
class BraskAudioStatelySwitch final : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<BraskAudioStatelySwitch>& fields);

    void OnStateEnter() override;
    void OnStateLeave() override;

    Ref<AkSwitchData> AkSwitch;

private:
    std::optional<uint32_t> m_previousState;
};

}  // namespace Brask
