#pragma once

namespace Brask {

/// The frame rates that the application asks of the engine: while the player plays, and while a screen loads.
inline constexpr int TARGET_GAMEPLAY_FRAMERATE = 30;
inline constexpr int TARGET_LOADING_FRAMERATE = 15;

}  // namespace Brask
