#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Moves the player to the opposing faction.
class IFactionSwitchRequestsService : public virtual Object {
public:
    /// Sends the switch and quits the game at once. A player with an alliance, a deployed commander or any operation
    /// gets a message box instead.
    virtual void RequestFactionSwitch() = 0;
};

}  // namespace Brask
