#pragma once

#include "components/messages/commanders.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUECommander;
}

namespace Brask::DevServer {

/// The player's commander orders: recruiting, and spending and resetting the skill points of a commander's
/// expertise. Each checks everything before it changes anything, and throws `RefusedOrder` when it cannot be carried
/// out; what it changed is queued for the player's subscription.
class CommanderOrders {
public:
    /// The longest name a recruit may be given.
    static constexpr size_t MaxNameLength = 32;

    CommanderOrders(LiveWorld& world, std::string playerId);

    /// Whether a STOMP destination is one of these orders.
    static bool Takes(std::string_view destination);
    /// Carries out the order of that destination, with the frame's body.
    void Carry(std::string_view destination, const std::string& body);

    /// A new commander of the faction's offer, while the player's buildings have room for one more.
    void Recruit(const RecruitCommanderRequestData& request);
    /// One point into a node of one of the commander's skill trees, within the node's levels and requirements.
    void ApplySkillPoint(const std::string& commanderId, const std::string& expertise, const std::string& node);
    /// Gives back every point spent in that tree.
    void ResetExpertise(const std::string& commanderId, const std::string& expertise);

    /// Gives back every point spent in any of the commander's trees; refused when none is spent.
    void ResetAllExpertise(const std::string& commanderId);

    /// How many commanders the player's buildings have room for.
    int64_t CommanderCapacity() const;

private:
    Ref<FTUECommander> OwnCommander(const std::string& commanderId) const;
    /// The expertise name as the commander's definition spells it.
    String ExpertiseOf(const FTUECommander& commander, const std::string& expertise) const;
    void SendExpertise(const FTUECommander& commander);

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
