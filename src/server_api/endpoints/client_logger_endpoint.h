/*
 * Offers a log request two routes: a STOMP frame with no reply, or an HTTP POST with callbacks. A
 * null record makes the frame throw ArgumentError, while the POST carries it as JSON null.
 */
#pragma once

#include "components/messages/client_config.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Uploads client log records, over either channel.
struct ClientLoggerEndpoint {
    static constexpr Send<Ref<ClientLoggerRequestData>> LogMessageSocket{"LogMessageSocket",
                                                                         "/brask/clientlogger/logmessagesocket"};
    static constexpr Rest<void(Ref<ClientLoggerRequestData>)> LogMessageREST{Post, "/clientlogger/logmessagerest"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::ClientLoggerEndpoint;
}
