#pragma once

// Includes Boost, which is slow to compile: only the WebSocket client and the dev server's transport may include this.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/role.hpp>

namespace Brask::Engine {

/// A TCP connection that may be given TLS at run time, in the shape that Beast's HTTP and WebSocket layers expect.
///
/// Handlers are type-erased, so those layers and TLS are each compiled once. That drops a handler's own executor: the
/// socket's I/O context must be run by a single thread.
class TransportStream {
public:
    using Socket = boost::asio::ip::tcp::socket;
    using ErrorCode = boost::system::error_code;
    using executor_type = Socket::executor_type;

    explicit TransportStream(Socket socket);
    ~TransportStream();

    Socket& Tcp() { return m_socket; }
    /// From now on all traffic is encrypted; `Handshake` comes next. Returns the session, to set up verification.
    SSL* EnableTls(boost::asio::ssl::context& context);
    /// Closes the socket at once; pending operations end with an error.
    void Abort();

    /// Performs the TLS handshake; requires `EnableTls`.
    template <class Token>
    auto Handshake(boost::beast::role_type role, Token&& token) {
        return boost::asio::async_initiate<Token, void(ErrorCode)>(
            [this, role](auto handler) { StartHandshake(role, Share(std::move(handler))); }, token);
    }

    // The names below are the ones that Asio and Beast look for.

    executor_type get_executor() noexcept { return m_socket.get_executor(); }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        StartRead(Flatten<boost::asio::mutable_buffer>(buffers), Share(std::forward<Handler>(handler)));
    }

    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        StartWrite(Flatten<boost::asio::const_buffer>(buffers), Share(std::forward<Handler>(handler)));
    }

    template <class Handler>
    friend void async_teardown(boost::beast::role_type role, TransportStream& stream, Handler&& handler) {
        stream.StartTeardown(role, Share(std::forward<Handler>(handler)));
    }

    friend void beast_close_socket(TransportStream& stream) { stream.Abort(); }

private:
    using Completion = std::function<void(ErrorCode)>;
    using Transfer = std::function<void(ErrorCode, std::size_t)>;

    /// Makes a move-only handler copyable.
    template <class Handler>
    struct SharedHandler {
        std::shared_ptr<Handler> Target;

        template <class... Results>
        void operator()(Results... results) const {
            std::move (*Target)(results...);
        }
    };

    template <class Handler>
    static SharedHandler<std::decay_t<Handler>> Share(Handler&& handler) {
        return {std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler))};
    }

    template <class Buffer, class Buffers>
    static std::vector<Buffer> Flatten(const Buffers& buffers) {
        std::vector<Buffer> result;
        for (Buffer buffer : boost::beast::buffers_range_ref(buffers)) {
            result.push_back(buffer);
        }
        return result;
    }

    void StartHandshake(boost::beast::role_type role, Completion done);
    void StartRead(const std::vector<boost::asio::mutable_buffer>& buffers, Transfer done);
    void StartWrite(const std::vector<boost::asio::const_buffer>& buffers, Transfer done);
    void StartTeardown(boost::beast::role_type role, Completion done);

    Socket m_socket;
    std::unique_ptr<boost::asio::ssl::stream<Socket&>> m_tls;
};

}  // namespace Brask::Engine
