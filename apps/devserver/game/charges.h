#pragma once

#include <vector>

#include "components/common.h"
#include "components/definitions/items.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {
class FTUEPlayerContent;
class IFTUEWorldHost;
class FTUEPointProgressState;
}  // namespace Brask

namespace Brask::DevServer {

/// Hands every record to the player's host, in order, and empties both lists.
void SendToPlayer(IFTUEWorldHost& host, MessageBuffers& bytes, MessageTypeList& types);

/// Charges the player the items, `multiplier` times each, and sends the inventory's changes. When the inventory lacks
/// one of them it throws `RefusedOrder` naming it, and charges nothing.
void Charge(FTUEPlayerContent& player, IFTUEWorldHost& host, const std::vector<Ref<ItemWithAmountData>>& cost,
            int32_t multiplier = 1);

/// What some rush items do to a timer with `left` milliseconds to go: the milliseconds they take off, and how many
/// of the `count` items that takes. Items stop being used once the timer is done; an item that reduces nothing is
/// refused with `RefusedOrder`.
struct RushCut {
    int64_t Millis = 0;
    int32_t ItemsUsed = 0;
};
RushCut CutByRushItems(const RushConsumableData& rush, int64_t left, int32_t count);

/// Moves every point of a progress earlier by `millis`.
void ShiftEarlier(FTUEPointProgressState& progress, int64_t millis);

}  // namespace Brask::DevServer
