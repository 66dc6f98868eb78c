#pragma once

#include "core/string.h"

/// The faction ids. Wherever one is tested here, letter case does not count.
namespace Brask::Faction {

inline constexpr const char* Dominion = "Dominion";
inline constexpr const char* Commonwealth = "Insurgency";
inline constexpr const char* None = "None";

inline bool IsDominion(std::string_view faction) {
    return EqualsIgnoreCase(faction, Dominion);
}

inline bool IsCommonwealth(std::string_view faction) {
    return EqualsIgnoreCase(faction, Commonwealth);
}

/// `None` for anything but the two playable factions.
inline String GetOpposingFaction(std::string_view faction) {
    return IsDominion(faction) ? Commonwealth : IsCommonwealth(faction) ? Dominion : None;
}

}  // namespace Brask::Faction
