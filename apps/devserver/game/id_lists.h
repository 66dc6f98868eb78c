#pragma once

#include <set>

#include "core/json.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

/// The most ids that one request of a list route may ask for: more than any list that a client batches in one request
/// (a friends list of at most 500, an alliance's members, a leaderboard's page, the authors of the chats' kept lines).
constexpr size_t MaxListedIds = 1000;

/// The ids of a list route's request that it answers for: each once, in the order it was first asked. Throws
/// `RefusedOrder` for a list of more than `MaxListedIds`, however often its ids repeat, so that no request makes an
/// answer past what the server would send for that many.
template <class Ids>
Ids DistinctIds(const Ids& asked) {
    if (asked.size() > MaxListedIds)
        throw RefusedOrder(fmt::format("A list asks for at most {} ids, not {}", MaxListedIds, asked.size()));
    const auto keyOf = [](const auto& id) {
        if constexpr (std::is_same_v<std::decay_t<decltype(id)>, Json>) {
            return id.dump();
        } else if constexpr (std::is_convertible_v<decltype(id), std::string_view>) {
            return std::string(id);
        } else {
            return std::string(id.Str());
        }
    };
    Ids distinct{};
    std::set<std::string> seen;
    for (const auto& id : asked) {
        if (seen.insert(keyOf(id)).second) distinct.push_back(id);
    }
    return distinct;
}

}  // namespace Brask::DevServer
