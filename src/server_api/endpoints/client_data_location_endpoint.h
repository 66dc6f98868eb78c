/*
 * Declares one GET request without path arguments or body, whose answer is deserialized from the
 * response and handed to the caller's callback.
 */
#pragma once

#include "components/messages/content.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Where the definition packages are.
struct ClientDataLocationEndpoint {
    static constexpr Rest<ClientDataLocationResponseData()> GetClientDataLocation{
        Get, "/clientdatalocation/getclientdatalocation"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::ClientDataLocationEndpoint;
}
