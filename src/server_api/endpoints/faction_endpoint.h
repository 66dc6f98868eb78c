/*
 * Opens and closes a faction's STOMP view; the caller picks the subscription id and must pass the
 * same one to close it.
 */
#pragma once

#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The view of one faction.
struct FactionEndpoint {
    static constexpr Subscribe<String> SubscribeToFaction{"SubscribeToFaction", "/brask/faction/{faction}"};
    static constexpr Unsubscribe UnsubscribeFromFaction{"UnsubscribeFromFaction"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::FactionEndpoint;
}
