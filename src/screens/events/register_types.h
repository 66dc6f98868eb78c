#pragma once

namespace Brask {

/// The providers of the event, conflict and leaderboard screens, which panels name.
void RegisterEventScreenTypes();

}  // namespace Brask
