#pragma once

#include "components/messages/purchases.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Hands a store purchase to the server, which grants what was bought.
struct MTXEndpoint {
    static constexpr Rest<MTXItemPurchaseResultData(Ref<MTXItemPurchaseRequestData>)> CompletePurchase{
        Post, "/mtx/completePurchase"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::MTXEndpoint;
}
