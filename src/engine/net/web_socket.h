#pragma once

#include "engine/net/http.h"

namespace Brask::Engine {

/// The permessage-deflate offer. Both sides keep their context, with windows of 15 bits.
struct WebSocketCompression {
    int Level = 6;
    /// Shorter messages are sent as they are.
    size_t MinimumSize = 5;
};

class IWebSocketLink;
struct WebSocketNews;

/// One WebSocket connection, from `Open` to its end; make a new one to connect again.
///
/// For the main thread, where its events arrive in order through `MainThreadQueue`; a listener that was removed hears
/// nothing more. An opened socket ends with exactly one `OnClosed` or `OnError`. Freeing it closes it in good order, as
/// `Close` does. Time-outs, proxy and trusted certificates are those of `HttpSettings`.
class WebSocket final : public Object {
public:
    static constexpr uint16_t NormalClosure = 1000;

    /// `url` is "ws://" or "wss://"; its path is sent exactly as given. An empty origin or protocol is not sent.
    explicit WebSocket(String url, std::string_view origin = {}, std::string_view protocol = {});
    ~WebSocket() override;

    /// The server's answer to the upgrade, also when it refused; null when none arrived.
    const Ref<HttpResponse>& UpgradeResponse() const { return m_upgradeResponse; }
    /// From `OnOpen` until `Close` or the end.
    bool IsOpen() const { return m_isOpen; }
    /// The mean round trip of the last few pings, in milliseconds; 0 before the first.
    int Latency() const;

    /// Never raises an event before it returns. Throws `InvalidOperationError` the second time.
    void Open();
    /// These two do nothing unless the socket is open.
    void Send(ByteSpan data);
    void SendText(std::string_view text);
    /// Sends what is still queued, then the closing frame. While still connecting, it gives the attempt up.
    void Close(uint16_t code = NormalClosure, std::string_view reason = {});
    /// Pings the open socket at this interval. A server that then stays silent for `timeout` gives `OnError`.
    void StartPinging(TimeSpan interval, TimeSpan timeout = TimeSpan::FromSeconds(10));

    /// Extra headers of the upgrade request.
    HttpHeaders UpgradeHeaders;
    std::optional<WebSocketCompression> Compression;

    Event<> OnOpen;
    Event<const Bytes&> OnBinary;
    Event<const String&> OnText;
    /// The closing handshake's code and reason.
    Event<uint16_t, const String&> OnClosed;
    /// The connection could not be made, was refused (see `UpgradeResponse`) or broke.
    Event<const String&> OnError;

private:
    void Receive(const WebSocketNews& news);

    String m_url;
    Ref<HttpResponse> m_upgradeResponse;
    std::unique_ptr<IWebSocketLink> m_link;
    std::vector<int> m_roundTrips;
    bool m_isOpen = false;
    bool m_isClosing = false;
};

}  // namespace Brask::Engine
