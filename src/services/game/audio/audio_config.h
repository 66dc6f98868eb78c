#pragma once

#include "core/fields.h"
#include "engine/scene/component.h"

namespace Brask {

/// A group of the sound engine and one of its values, by their ids.
class AkDataBase : public Object {
public:
    static void Describe(Fields<AkDataBase>& fields);

    uint32_t GroupId = 0;
    uint32_t ValueId = 0;
};

class AkStateData final : public AkDataBase {};
class AkSwitchData final : public AkDataBase {};

class AkBankData final : public AkDataBase {
public:
    static void Describe(Fields<AkBankData>& fields);

    String BankName;
};

/// What the boot flow needs to bring sound up, from the asset "audio_config".
class AudioConfig final : public Engine::Asset {
public:
    static void Describe(Fields<AudioConfig>& fields);

    /// The bundles that hold the sounds.
    std::vector<String> Bundles;
    std::vector<Ref<AkBankData>> InitialBanks;
    /// Set when the music starts.
    Ref<AkStateData> InitialState;
};

/// The switches and states that code sets, indexed by `BraskSwitchEvents` and `BraskStateEvents`. It sits on the audio
/// set-up object.
class BraskAudioEventSwitches final : public Engine::Component {
public:
    static void Describe(Fields<BraskAudioEventSwitches>& fields);

    std::vector<Ref<AkSwitchData>> EventSwitchs;
    std::vector<Ref<AkStateData>> EventStates;
};

}  // namespace Brask
