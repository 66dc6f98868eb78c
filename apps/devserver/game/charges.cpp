/*
 * Takes the price of an order out of a player's inventory and works out what rush items do to a
 * running timer. Charge collects the records of the change and passes them to SendToPlayer, which
 * hands them to the host. CutByRushItems only calculates, and ShiftEarlier moves the stored times,
 * so a caller applies a cut by passing its milliseconds on.
 */
#include "devserver/game/charges.h"

#include "core/numbers.h"
#include "devserver/game/fleet_orders.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask::DevServer {

void SendToPlayer(IFTUEWorldHost& host, MessageBuffers& bytes, MessageTypeList& types) {
    for (size_t i = 0; i < bytes.size(); ++i) host.AddPlayerMessage(std::move(bytes[i]), types.at(i));
    bytes.clear();
    types.clear();
}

void Charge(FTUEPlayerContent& player, IFTUEWorldHost& host, const std::vector<Ref<ItemWithAmountData>>& cost,
            int32_t multiplier) {
    // An item listed twice is charged as the sum of its amounts.
    Map<String, int64_t> totals;
    // Null entries are left out here, so RemoveResources gets real items only.
    std::vector<Ref<ItemWithAmountData>> items;
    for (const auto& item : cost) {
        if (!item) continue;
        items.push_back(item);
        if (item->Amount < 0) throw RefusedOrder(fmt::format("The cost of \"{}\" is negative", item->Item.Str()));
        int64_t& total = totals.GetOrAdd(item->Item);
        // With a multiplier of 2, entries of 3 and 2 of one item add up to 6 + 4 = 10.
        total = WrappingAdd(total, WrappingMultiply(item->Amount, int64_t{multiplier}));
    }
    for (const auto& [item, amount] : totals) {
        const auto stack = player.Inventory->GetItemStack(item);
        // An item whose total is zero needs no stack. The whole list is checked before
        // RemoveResources runs.
        if (multiplier < 0 || (amount > 0 && (!stack || stack->Count < amount))) {
            throw RefusedOrder(fmt::format("You do not have {} \"{}\"", amount, item.Str()));
        }
    }
    MessageBuffers bytes;
    MessageTypeList types;
    player.Inventory->RemoveResources(items, multiplier, bytes, types);
    SendToPlayer(host, bytes, types);
}

RushCut CutByRushItems(const RushConsumableData& rush, int64_t left, int32_t count) {
    const bool multiplies = IsSet(rush.TimeMultiplier) && rush.TimeMultiplier >= 0 && rush.TimeMultiplier < 1;
    const bool reduces = IsSet(rush.TimeReduction) && rush.TimeReduction > 0;
    if (!multiplies && !reduces) throw RefusedOrder("The item takes no time off");
    RushCut cut;
    int64_t remaining = std::max<int64_t>(left, 0);
    while (cut.ItemsUsed < count && remaining > 0) {
        // An item with both effects multiplies first. With 10000 ms left, a multiplier of 0.5 and
        // a reduction of 2 seconds, one item leaves 3000 ms and a second ends the timer.
        if (multiplies) remaining = static_cast<int64_t>(static_cast<double>(remaining) * rush.TimeMultiplier);
        if (reduces) remaining -= static_cast<int64_t>(static_cast<double>(rush.TimeReduction) * 1000);
        ++cut.ItemsUsed;
    }
    // The last item may overshoot, so the cut is capped at the time that was left.
    cut.Millis = std::max<int64_t>(left, 0) - std::max<int64_t>(remaining, 0);
    return cut;
}

void ShiftEarlier(FTUEPointProgressState& progress, int64_t millis) {
    for (auto* points : {&progress.Timeline, &progress.ItemCompletion}) {
        for (const auto& point : *points) {
            if (point) point->UniverseTime = WrappingSubtract(point->UniverseTime, millis);
        }
    }
}

}  // namespace Brask::DevServer
