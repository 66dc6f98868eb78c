#pragma once

#include <optional>

#include "components/definitions/items.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUECommander;
}

namespace Brask::DevServer {

/// The repair of commanders' flagships, and the flagship that follows a commander's level. A flagship that comes home
/// lacking hull is repaired at the player's unit repair rate, less the repair bonus of the flagship platform's level,
/// until it is whole; rush items take time off it. While it is repaired its commander cannot lead a fleet. The
/// repair is a part of the commander and is saved with it.
class FlagshipOrders {
public:
    FlagshipOrders(LiveWorld& world, std::string playerId);

    /// Starts the repair of `hullToRepair` points on the commander's flagship, or adds them to the repair that runs.
    /// False when the player has no repair rate: the flagship then comes back as it is.
    bool StartRepair(const String& commanderId, int64_t hullToRepair);
    /// Milliseconds until the commander's flagship is repaired; none when it is not being repaired.
    std::optional<int64_t> TimeLeft(const FTUECommander& commander) const;
    /// Takes the time of up to `quantity` rush items off the repair of the commander's flagship and returns how many
    /// that took; refused when the flagship is not being repaired or the item does not rush flagship repairs.
    int32_t RushWithItems(const std::string& commanderId, const RushConsumableData& rush, const String& rushType,
                          int32_t quantity);
    /// A commander at home gets the flagship of its level, when that is another; the mods that the new one has no
    /// slot for go back into the inventory. Refused (false) while the commander leads a fleet.
    bool FollowLevel(FTUECommander& commander);

    /// The name under which the flagships' step asks the world whom to look at.
    static constexpr std::string_view StepName = "flagships";
    /// Finishes the repairs that are done by now, and gives each commander at home the flagship of its level: of the
    /// players that changed or whose repair is done.
    static void StepAll(LiveWorld& world);

private:
    Ref<FTUECommander> OwnCommander(const std::string& commanderId) const;
    /// The repair is done: the record goes off the commander.
    void Finish(FTUECommander& commander);
    void SendRepair(const FTUECommander& commander);

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
