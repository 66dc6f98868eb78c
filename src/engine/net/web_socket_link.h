#pragma once

#include <functional>

#include "engine/net/web_socket.h"

namespace Brask::Engine {

/// A copy of everything that a connection needs, so that its thread shares nothing with the game.
struct WebSocketOrder {
    String Url;
    HttpHeaders Headers;
    std::optional<WebSocketCompression> Compression;
    TimeSpan ConnectTimeout;
    TimeSpan UpgradeTimeout;
    std::optional<HttpProxy> Proxy;
    String TrustedCertificates;
};

/// One thing that happened on a connection. `Closed` and `Failed` are the last.
struct WebSocketNews {
    enum class Kind { Answered, Opened, Binary, Text, Pong, Closed, Failed };

    Kind What;
    /// The HTTP status, the round trip in milliseconds or the closing code.
    int Number = 0;
    /// The reason phrase, the text message, the closing reason or the error.
    String Text;
    Bytes Data;
    HttpHeaders Headers;
};

/// The main thread's handle on a connection that runs on the socket thread. The connection outlives the handle.
class IWebSocketLink {
public:
    /// Starts connecting. `report` is called on the socket thread.
    static std::unique_ptr<IWebSocketLink> Connect(WebSocketOrder order, std::function<void(WebSocketNews)> report);

    virtual ~IWebSocketLink() = default;

    virtual void Send(std::string data, bool isText) = 0;
    virtual void Close(uint16_t code, String reason) = 0;
    virtual void StartPinging(TimeSpan interval, TimeSpan timeout) = 0;
};

}  // namespace Brask::Engine
