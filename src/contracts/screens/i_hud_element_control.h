#pragma once

namespace Brask::HudElementControl {

/// Whether the elements that the HUD keeps for the game after the first session show: false while the first session
/// runs under its HUD, true while no HUD is built. Screens and scene components below the HUD ask it.
bool IsPostFTUE();

}  // namespace Brask::HudElementControl
