#pragma once

#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUESectorContent;
}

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

    /// Opens every slot of the base, disabled and locked ones too, and puts a finished building of level 1 on each
    /// empty one: a kind that the slot takes and the base lacks, else the first kind that it takes.
    void FillBase();
    /// Puts the player's building of that type at the level, between 1 and the last of its level table, ending any
    /// upgrade that runs; slots that the new level opens open as the rules open them.
    void SetBuildingLevel(BuildingType type, int32_t level);

    /// Lands the player's fleet within a second, wherever it is going, for free.
    void RushFleet(const std::string& fleetId);

    /// Gives the node, by its id, to the faction ("None" too), as a conflict's claim would.
    void SetNodeFaction(const std::string& nodeId, const String& faction);
    /// Sets each faction's occupation points at the sector's node of that template, and the faction they move towards
    /// ("None" while nobody gains), as the sector's conflict would. Gives the node's id.
    std::string SetOccupation(const std::string& sectorId, const std::string& nodeTemplate,
                              const std::vector<std::pair<String, int32_t>>& points, const String& trendFaction,
                              float intensity);
    /// Gives the sector, by its id or template, to one of the two factions.
    void SetSectorFaction(const std::string& sectorId, const String& faction);
    /// Points of the player's faction in the sector's running conflict, counted as the player's contribution too.
    void AddConflictContribution(const std::string& sectorId, int32_t amount);
    /// What the player has contributed to the sector's conflicts so far.
    static int64_t ContributionOf(LiveWorld& world, const std::string& playerId, const std::string& sectorId);
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// Starts a battle at the node: at once when both factions hold fleets there; otherwise computer fleets of the
    /// faction or factions that lack one come to the node, and fight when they arrive. Nothing while one runs.
    void CreateBattle(const std::string& nodeId);

private:
    void RequireItem(const String& item) const;
    Ref<FTUESectorContent> Sector(const std::string& sectorId) const;

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
