/*
 * Opens a loopback TCP connection and exchanges raw bytes over it, so a test decides exactly what
 * goes on the wire. Sending and reading share one blocking socket, held from construction to
 * destruction. Receive and StatusOf return or drop whatever they read, while Exchange keeps
 * surplus bytes for its next call, so bytes one path has taken are not seen by the other.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Brask::DevServer {

/// A bare TCP client, to send what a well-behaved HTTP client would not.
class RawConnection {
public:
    explicit RawConnection(uint16_t port) : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~RawConnection() { close(m_socket); }

    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // Without MSG_NOSIGNAL, writing after the server has closed would raise SIGPIPE and
            // end the test process.
            const ssize_t sent = send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
    }

    /// What arrives until the server closes, `timeout` passes or (if given) `end` arrives; `closed` tells whether the
    /// server closed.
    std::string Receive(std::chrono::milliseconds timeout, bool* closed = nullptr, std::string_view until = {}) {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Recomputed every round, so the timeout bounds the whole read and not each chunk.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd waiting{m_socket, POLLIN, 0};
            if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t count = recv(m_socket, chunk, sizeof(chunk), 0);
            // Zero is an orderly close and a negative count an error such as a reset; both are
            // reported as closed.
            if (count <= 0) {
                if (closed) *closed = true;
                return received;
            }
            received.append(chunk, static_cast<size_t>(count));
            // Searches all the text so far, since the marker may be split between two chunks.
            if (!until.empty() && received.find(until) != std::string::npos) break;
        }
        if (closed) *closed = false;
        return received;
    }

    /// The status of the one answer to `request`.
    int StatusOf(std::string_view request) {
        Send(request);
        const std::string answer = Receive(std::chrono::seconds(3), nullptr, "\r\n\r\n");
        // The prefix is 9 characters long, so "HTTP/1.1 404 Not Found" gives 404; anything else
        // gives 0.
        return answer.starts_with("HTTP/1.1 ") ? std::stoi(answer.substr(9, 3)) : 0;
    }

    /// Sends a request on the kept-alive connection and reads its whole answer, by its Content-Length: its status, or
    /// 0 when none came within `timeout`.
    int Exchange(std::string_view request, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        Send(request);
        for (;;) {
            const size_t head = m_pending.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = 0;
                // Only a match before the blank line counts, so the same text in a body is
                // ignored. Without the header the body is taken as empty.
                if (const size_t at = m_pending.find("Content-Length: "); at != std::string::npos && at < head)
                    length = std::stoul(m_pending.substr(at + 16));
                // With the blank line at 40 and a length of 5, the answer is complete at 49 bytes.
                if (m_pending.size() >= head + 4 + length) {
                    const int status = m_pending.starts_with("HTTP/1.1 ") ? std::stoi(m_pending.substr(9, 3)) : 0;
                    // Removes just this answer; later bytes stay for the next call.
                    m_pending.erase(0, head + 4 + length);
                    return status;
                }
            }
            pollfd waiting{m_socket, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return 0;
            char chunk[4096];
            const ssize_t count = recv(m_socket, chunk, sizeof(chunk), 0);
            if (count <= 0) return 0;
            m_pending.append(chunk, static_cast<size_t>(count));
        }
    }

private:
    int m_socket;
    std::string m_pending;
};

}  // namespace Brask::DevServer
