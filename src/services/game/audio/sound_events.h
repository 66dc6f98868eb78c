#pragma once

#include "core/enum.h"

namespace Brask {

/// The sounds that code plays, and those that definitions name for a unit, sector or space node to play as it is
/// tapped, selected or let go. Each is the `BraskSound` asset of the same name in content/bundles/audio.
BRASK_ENUM(BraskSoundEvents, None, Play_UI_Button, Play_UI_Tab_Change, Play_UI_Toast_Priority_default,
           Play_UI_Toast_Priority_high, Play_UI_Toast_Priority_low, Play_UI_Toast_Priority_medium, Sec_Map_Tap_In,
           bld_PlotLocked, Play_Fleet_Select, Play_Fleet_Unselect, Play_Music = 74, User_Control_Game_SFX_Mute = 225,
           User_Control_Game_SFX_UnMute, User_Control_Music_Mute, User_Control_Music_UnMute, Count);

BRASK_ENUM(BraskSwitchEvents, PlayerCommonwealth, PlayerDominion, PlayerUnknownFaction, SectorInConflict, SectorNeutral,
           SectorDominionControlled, SectorCommonwealthControlled, SectorDominionHome, SectorCommonwealthHome, Count);

BRASK_ENUM(BraskStateEvents, ScreenLogin, Count);

/// The member of exactly that name.
inline std::optional<BraskSoundEvents> FindSoundEvent(std::string_view name) {
    for (const auto& member : DescribeEnum(BraskSoundEvents()).Members()) {
        if (member.Name == name) return static_cast<BraskSoundEvents>(member.Value);
    }
    return std::nullopt;
}

}  // namespace Brask
