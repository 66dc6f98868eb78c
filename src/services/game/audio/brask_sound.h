#pragma once

#include "core/fields.h"
#include "engine/scene/engine_object.h"

namespace Brask {

/// Names one sound: the sound engine's event, or one event for each faction. An id of 0 is no sound.
class IBraskSound : public virtual Object {
public:
    /// For a faction-specific sound, no faction gives 0, and every faction but "Dominion" the Commonwealth's.
    uint32_t SoundToPlay(std::string_view faction) const;
    /// `error` tells an author what is wrong, and is empty when nothing is.
    bool IsValid(String& error) const;
    void ShallowCopy(const IBraskSound& source);

    bool Unnamed() const { return SoundName.IsNullOrEmpty(); }
    bool NoSounds() const { return NoDefaultSound() && NoCommonwealthSound() && NoDominionSound(); }
    bool NoDefaultSound() const { return DefaultSound == 0; }
    bool NoCommonwealthSound() const { return CommonwealthSound == 0; }
    bool NoDominionSound() const { return DominionSound == 0; }

    bool IsFactionSpecific = false;
    /// Shown on sound tracks. The audio service files a sound under its asset's name instead.
    String SoundName;
    uint32_t DefaultSound = 0;
    uint32_t CommonwealthSound = 0;
    uint32_t DominionSound = 0;
};

/// A sound as an asset of the content.
class BraskSound final : public Engine::Asset, public IBraskSound {
public:
    static void Describe(Fields<BraskSound>& fields);

    /// By name, ids and flag.
    bool Equals(const Object& other) const override;
    void ClearDefaultSound() { DefaultSound = 0; }
    /// Clears the ids that `IsFactionSpecific` rules out.
    void ClearUnusedSounds();
};

}  // namespace Brask
