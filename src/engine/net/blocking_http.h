#pragma once

// One GET that waits for its answer on the calling thread, for a thread that is not the main one and so cannot wait
// for `HttpRequest`'s callbacks: a test thread that checks the network before anything depends on it. It has a
// transfer thread of its own and shares nothing with the game's requests.
//
//     const HttpGetResult result = HttpGetBlocking("http://127.0.0.1:8080/health", TimeSpan::FromSeconds(10));
//     if (result.State != HttpRequestState::Finished) throw IOError(result.ErrorMessage);

#include "engine/net/http.h"

namespace Brask::Engine {

struct HttpGetResult {
    /// `Finished` when a whole answer arrived, whatever its status.
    HttpRequestState State = HttpRequestState::Error;
    /// 0 unless finished.
    int StatusCode = 0;
    /// Why no answer arrived.
    String ErrorMessage;
};

/// `timeout` bounds the connection and the whole exchange.
HttpGetResult HttpGetBlocking(const String& url, TimeSpan timeout);

}  // namespace Brask::Engine
