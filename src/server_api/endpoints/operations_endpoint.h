/*
 * Opens and closes the STOMP view of one operation; closing needs the subscription id the view was
 * opened with, not the operation's id.
 */
#pragma once

#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The view of one operation.
struct OperationsEndpoint {
    static constexpr Subscribe<String> SubscribeToOperation{"SubscribeToOperation", "/brask/operations/{operationId}"};
    static constexpr Unsubscribe UnsubscribeFromOperation{"UnsubscribeFromOperation"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::OperationsEndpoint;
}
