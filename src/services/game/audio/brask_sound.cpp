/*
 * Chooses the engine id that a sound plays for a faction, and checks, copies, compares and tidies
 * the sound's fields. `IsFactionSpecific` decides throughout which ids count.
 */
#include "services/game/audio/brask_sound.h"

namespace Brask {

uint32_t IBraskSound::SoundToPlay(std::string_view faction) const {
    if (!IsFactionSpecific) return DefaultSound;
    if (faction.empty()) return 0;
    // The match is exact, case included. With Commonwealth 5 and Dominion 9, "Dominion" gives 9
    // and "dominion" gives 5.
    return faction == "Dominion" ? DominionSound : CommonwealthSound;
}

bool IBraskSound::IsValid(String& error) const {
    error = "";
    if (Unnamed()) {
        error = "No name provided for sound";
    } else if (IsFactionSpecific && NoCommonwealthSound() && !NoDominionSound()) {
        error = "Enter an Commonwealth or make this event not faction specific.";
    } else if (IsFactionSpecific && NoDominionSound() && !NoCommonwealthSound()) {
        error = "Enter an DominionSound or make this event not faction specific.";
    }
    return error.IsNullOrEmpty();
}

void IBraskSound::ShallowCopy(const IBraskSound& source) {
    IsFactionSpecific = source.IsFactionSpecific;
    SoundName = source.SoundName;
    DefaultSound = source.DefaultSound;
    CommonwealthSound = source.CommonwealthSound;
    DominionSound = source.DominionSound;
}

void BraskSound::Describe(Fields<BraskSound>& fields) {
    fields.Add("IsFactionSpecific", &BraskSound::IsFactionSpecific)
        .Add("Name", &BraskSound::SoundName)
        .Add("DefaultSound", &BraskSound::DefaultSound)
        .Add("CommonwealthSound", &BraskSound::CommonwealthSound)
        .Add("DominionSound", &BraskSound::DominionSound);
}

bool BraskSound::Equals(const Object& other) const {
    // A cross-cast from `Object`, which is a virtual base, needs `dynamic_cast`; an object that is
    // no sound gives null and compares unequal.
    const auto* sound = dynamic_cast<const IBraskSound*>(&other);
    return sound && sound->SoundName == SoundName && sound->IsFactionSpecific == IsFactionSpecific &&
           sound->DefaultSound == DefaultSound && sound->CommonwealthSound == CommonwealthSound &&
           sound->DominionSound == DominionSound;
}

void BraskSound::ClearUnusedSounds() {
    if (IsFactionSpecific) return ClearDefaultSound();
    CommonwealthSound = 0;
    DominionSound = 0;
}

}  // namespace Brask
