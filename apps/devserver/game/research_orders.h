#pragma once

#include "components/messages/inventory.h"
#include "components/messages/unit_stacks.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

/// The player's orders on ships in the base: scrapping owned ships. Each checks everything before it changes anything.
class ResearchOrders {
public:
    ResearchOrders(LiveWorld& world, std::string playerId);

    /// Scraps that many of the player's ships of a kind, which frees their room. A count that the player does not
    /// own, or one below 1, is refused in the answer and changes nothing.
    Ref<DestroyUnitsResultData> DestroyUnits(const DestroyUnitsRequestData& request);

private:
    void Send(MessageBuffers& bytes, MessageTypeList& types);

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
