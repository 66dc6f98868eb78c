#include "cinematics/register_types.h"

#include "cinematics/cinematics_manager.h"
#include "cinematics/sound/audio_components.h"
#include "cinematics/sound/audio_stately_behaviours.h"
#include "core/type_registry.h"

namespace Brask {

void RegisterCinematicsTypes(TypeRegistry& types) {
    types.Add<CinematicsManager>();
    types.Add<BraskSound, AudioConfig, AkBankData, AkStateData, AkSwitchData>();
    types.Add<BraskAudioEventSwitches, AudioEventController, BraskAkSwitch>();
    types.Add<BraskAudioStatelyBankLoader, BraskAudioStatelyBankUnloader, BraskAudioStatelyEvent,
              BraskAudioStatelyState, BraskAudioStatelySwitch>();
}

}  // namespace Brask
