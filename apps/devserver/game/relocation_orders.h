#pragma once

#include <functional>
#include <optional>

#include "components/enums.h"
#include "core/numbers.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

class AllianceBook;

/// Where a player's base last moved and where the player is deployed away from it, saved with the world.
class PlayerPlacement final : public Object {
public:
    static void Describe(Fields<PlayerPlacement>& fields);

    /// Universe time of the last relocation of the base; 0 when it never moved.
    int64_t LastRelocateTime = 0;
    /// Universe time of the last faction switch; 0 when there was none.
    int64_t LastFactionSwitchTime = 0;
    /// The remote deployment's sector and planet; both empty when there is none.
    String DeploymentSector;
    String DeploymentNode;
    /// How long the base stays after a move, when a developer changed it; unset for the rules' own period.
    int64_t RelocateCooldown = UnsetLong;
};

/// The player's moves across the galaxy: the base to another planet, a remote deployment into a sector in conflict,
/// its withdrawal, and the switch to the other faction. Each checks everything before it changes anything; what it
/// changed is queued for the player's subscription.
class RelocationOrders {
public:
    /// How long a base stays where it was moved before it may move again.
    static constexpr int64_t RelocateCooldownMillis = 3600LL * 1000;

    RelocationOrders(LiveWorld& world, std::string playerId);

    /// Whether a consumable of that function is one of these orders.
    static bool Moves(FunctionalConsumableType function);
    /// Carries out the consumable's move to the planet. Nothing when it was carried out; otherwise the text id that
    /// says why not, as the answer to the item's use carries it. A planet that the galaxy lacks throws `RefusedOrder`.
    std::optional<String> Move(FunctionalConsumableType function, const std::string& nodeId);

    /// Moves the base to a planet of a sector of the player's own faction that admits bases and has no conflict
    /// running, once the cooldown of the last move is over.
    std::optional<String> RelocateBase(const std::string& nodeId);
    /// Moves the base by force off its planet, which the other faction took, to where the faction's new players settle,
    /// whatever the cooldown, and without starting it. False when the base stands there already.
    bool MoveOffTakenPlanet();
    /// Deploys the player to a planet of a sector with a conflict running; a deployment elsewhere is withdrawn.
    std::optional<String> DeployRemotely(const std::string& nodeId);
    /// Ends the remote deployment; refused when there is none.
    void RemoveRemoteDeployment();
    /// How long the player's base stays where it was moved: the rules' period, unless a developer changed it.
    int64_t RelocateCooldown();
    /// A developer's period for the player's relocation cooldown, from the next relocation on; it is pushed with the
    /// base at the next `SendBase`.
    void SetRelocateCooldown(int64_t millis);
    /// Queues the player's base record (home, last relocation, cooldown) for the player's subscription.
    void SendBase();

    /// Moves the player to the other faction, settled where the faction's new players settle, when the player is in no
    /// alliance, has no fleet out in space, and the cooldown of the last switch is over. Throws `RefusedOrder` when
    /// not. `keep` runs once the switch is allowed and before anything of the player changes, so that what it throws
    /// (an account that cannot be written) leaves the player as it was.
    void SwitchFaction(const std::string& faction, const AllianceBook& alliances, const std::function<void()>& keep);

    /// What the player's own subscription starts with: the base's relocation times and the remote deployment.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);

private:
    PlayerPlacement& Placement();
    /// The planet of the galaxy, or `RefusedOrder`.
    Ref<FTUESpaceNodeContent> Planet(const std::string& nodeId) const;
    void SendDeployment();

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
