#pragma once

#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

/// A debug operation sent to a server that was not started with its debug switch (`--debug`). It answers 403.
BRASK_ERROR(DebugOperationsOff, Error);
/// What the refusal says.
inline constexpr const char* DebugOperationsOffReason =
    "The dev server serves debug operations only when it is started with --debug";

/// The developer cheats that tests use to set the stage: each changes the player's world at once, as an order of the
/// game would, so that its records are pushed like the order's. Each checks everything before it changes anything,
/// and throws `RefusedOrder` when it cannot be carried out.
///
/// The routes are `DebugEndpoint`'s, mounted by `GameBackend::MountDebug`, and served only while
/// `GameBackend::ServesDebugOperations` holds.
class DebugOrders {
public:
    /// What a grant may bring an item's count to at most, so that no count wraps.
    static constexpr int64_t MaxCount = int64_t{1} << 53;

    DebugOrders(LiveWorld& world, std::string playerId);

    /// Adds `count` of the item to its first stack. The item must be defined, for this and the removal.
    void GrantItem(const String& item, int64_t count);
    /// Takes up to `count` of the item; what the player lacks is not taken.
    void RemoveItem(const String& item, int64_t count);

private:
    void RequireItem(const String& item) const;

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
