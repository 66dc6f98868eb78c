#pragma once

#include <vector>

#include "components/common.h"
#include "first_session/wire/fb_writer.h"

namespace Brask {
class FTUEPlayerContent;
class IFTUEWorldHost;
}  // namespace Brask

namespace Brask::DevServer {

/// Hands every record to the player's host, in order, and empties both lists.
void SendToPlayer(IFTUEWorldHost& host, MessageBuffers& bytes, MessageTypeList& types);

/// Charges the player the items, `multiplier` times each, and sends the inventory's changes. When the inventory lacks
/// one of them it throws `RefusedOrder` naming it, and charges nothing.
void Charge(FTUEPlayerContent& player, IFTUEWorldHost& host, const std::vector<Ref<ItemWithAmountData>>& cost,
            int32_t multiplier = 1);

}  // namespace Brask::DevServer
