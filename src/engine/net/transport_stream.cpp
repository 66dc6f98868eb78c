/*
 * Sends each read, write and teardown either to the bare TCP socket or to the TLS layer above it,
 * depending on whether `EnableTls` has been called. Both use the same socket, so a connection can
 * begin in the clear, as for a proxy's tunnel, and be encrypted from then on.
 */
#include "engine/net/transport_stream.h"

#include <boost/beast/websocket/teardown.hpp>

namespace Brask::Engine {

namespace asio = boost::asio;
using boost::beast::role_type;

TransportStream::TransportStream(Socket socket) : m_socket(std::move(socket)) {}

TransportStream::~TransportStream() = default;

SSL* TransportStream::EnableTls(asio::ssl::context& context) {
    // The TLS layer only refers to `m_socket`, which is declared before it and so outlives it.
    m_tls = std::make_unique<asio::ssl::stream<Socket&>>(m_socket, context);
    return m_tls->native_handle();
}

void TransportStream::Abort() {
    // With an error code to fill, closing a socket that is already closed does not throw.
    ErrorCode ignored;
    m_socket.close(ignored);
}

void TransportStream::StartHandshake(role_type role, Completion done) {
    using asio::ssl::stream_base;
    m_tls->async_handshake(role == role_type::client ? stream_base::client : stream_base::server, std::move(done));
}

void TransportStream::StartRead(const std::vector<asio::mutable_buffer>& buffers, Transfer done) {
    if (m_tls) {
        m_tls->async_read_some(buffers, std::move(done));
    } else {
        m_socket.async_read_some(buffers, std::move(done));
    }
}

void TransportStream::StartWrite(const std::vector<asio::const_buffer>& buffers, Transfer done) {
    if (m_tls) {
        m_tls->async_write_some(buffers, std::move(done));
    } else {
        m_socket.async_write_some(buffers, std::move(done));
    }
}

void TransportStream::StartTeardown(role_type role, Completion done) {
    if (!m_tls) {
        boost::beast::websocket::async_teardown(role, m_socket, std::move(done));
        return;
    }
    // The closing frames have been exchanged, so a peer that skips TLS's own farewell has cut nothing short.
    m_tls->async_shutdown(Completion([done = std::move(done)](ErrorCode) { done({}); }));
}

}  // namespace Brask::Engine
