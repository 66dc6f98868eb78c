/*
 * The main thread's half of a WebSocket: it hands orders to a link and turns the news that comes
 * back through the queue into state and events. `m_isOpen` decides whether data may be sent or
 * raised, and `m_isClosing`, once set, stays set.
 */
#include "engine/net/web_socket.h"

#include <numeric>

#include "engine/net/web_socket_link.h"
#include "engine/platform/main_thread_queue.h"

namespace Brask::Engine {
namespace {

constexpr size_t RoundTripsKept = 5;

}  // namespace

WebSocket::WebSocket(String url, std::string_view origin, std::string_view protocol) : m_url(std::move(url)) {
    if (!origin.empty()) UpgradeHeaders.AddHeader("Origin", origin);
    if (!protocol.empty()) UpgradeHeaders.AddHeader("Sec-WebSocket-Protocol", protocol);
}

WebSocket::~WebSocket() {
    Close();
}

int WebSocket::Latency() const {
    // Whole milliseconds, rounded down: 20 and 25 give 45 / 2 = 22.
    return m_roundTrips.empty() ? 0
                                : std::accumulate(m_roundTrips.begin(), m_roundTrips.end(), 0) / CountOf(m_roundTrips);
}

void WebSocket::Open() {
    // The link is kept after the connection ends, so this also refuses to open a closed socket
    // again.
    if (m_link) throw InvalidOperationError("A WebSocket can be opened only once");
    const HttpSettings& settings = HttpSettings::Instance();
    WebSocketOrder order{.Url = m_url,
                         .Headers = UpgradeHeaders,
                         .Compression = Compression,
                         .ConnectTimeout = settings.ConnectTimeout,
                         .UpgradeTimeout = settings.RequestTimeout,
                         .Proxy = settings.Proxy,
                         .TrustedCertificates = settings.TrustedCertificates};
    // Called from the socket thread. The weak reference keeps queued news from prolonging the
    // socket's life or reaching one that was freed.
    auto report = [queue = MainThreadQueue::Instance(), weak = WeakRef<WebSocket>(this)](WebSocketNews news) {
        queue->Post([weak, news = std::move(news)] {
            if (const auto socket = weak.Lock()) socket->Receive(news);
        });
    };
    m_link = IWebSocketLink::Connect(std::move(order), std::move(report));
}

void WebSocket::Send(ByteSpan data) {
    if (m_isOpen) m_link->Send(std::string(AsText(data)), false);
}

void WebSocket::SendText(std::string_view text) {
    if (m_isOpen) m_link->Send(std::string(text), true);
}

void WebSocket::Close(uint16_t code, std::string_view reason) {
    // Before `Open` the first test returns without setting `m_isClosing`, so the socket can still
    // be opened later.
    if (!m_link || std::exchange(m_isClosing, true)) return;
    // Cleared here and not when `Closed` arrives, so messages already in the queue raise nothing
    // after `Close`.
    m_isOpen = false;
    m_link->Close(code, reason);
}

void WebSocket::StartPinging(TimeSpan interval, TimeSpan timeout) {
    if (m_isOpen && interval > TimeSpan()) m_link->StartPinging(interval, timeout);
}

void WebSocket::Receive(const WebSocketNews& news) {
    using enum WebSocketNews::Kind;
    switch (news.What) {
        case Answered:
            m_upgradeResponse = Make<HttpResponse>(news.Number, AsText(news.Data));
            m_upgradeResponse->Message = news.Text;
            // Assigns the header base alone; the status, body and reason phrase stay.
            static_cast<HttpHeaders&>(*m_upgradeResponse) = news.Headers;
            break;
        case Opened:
            // `Close` may have been called while this news was in the queue; then there is no
            // `OnOpen`, and the end still follows.
            m_isOpen = !m_isClosing;
            if (m_isOpen) OnOpen.Raise();
            break;
        case Binary:
            if (m_isOpen) OnBinary.Raise(news.Data);
            break;
        case Text:
            if (m_isOpen) OnText.Raise(news.Text);
            break;
        case Pong:
            // The sixth round trip pushes out the oldest, so `Latency` follows recent conditions.
            if (m_roundTrips.size() == RoundTripsKept) m_roundTrips.erase(m_roundTrips.begin());
            m_roundTrips.push_back(news.Number);
            break;
        case Closed:
            m_isOpen = false;
            OnClosed.Raise(static_cast<uint16_t>(news.Number), news.Text);
            break;
        case Failed:
            m_isOpen = false;
            OnError.Raise(news.Text);
            break;
    }
}

}  // namespace Brask::Engine
