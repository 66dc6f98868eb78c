#pragma once

// The fake remote fleets that one stress test asked the server for, by their fake players' ids, so that the test can
// take them out again. The test thread asks; the game thread sends each request and notes each answer:
//
//     auto fleets = Make<FakeFleetCollection>();
//     fleets->CreateSingleFleet(sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
//     ...
//     fleets->Clear();     // removes them on the server
//     fleets->Dispose();   // no longer takes "CreateRemoteFakeFleet"
//
// While it lives (until `Dispose`) it is the game-side handler of "CreateRemoteFakeFleet".

#include <mutex>
#include <vector>

#include "core/object.h"
#include "core/string.h"
#include "core/value.h"
#include "network/http/i_http_request_service.h"
#include "server_api/requests/i_debug_requests.h"

namespace Brask::Automation {

class FakeFleetCollection final : public Disposable {
public:
    static constexpr const char* CREATE_REMOTE_FAKE_FLEET_MSG = "CreateRemoteFakeFleet";

    void PostConstruct() override;

    /// Any thread.
    std::vector<String> PlayerIds() const;
    int Count() const;
    /// Appends the id unless it is listed.
    void Add(const String& playerId);
    /// Removes its first entry.
    void Remove(const String& playerId);

    /// Test thread: asks for one fleet in the sector (by its entity's id) and waits until the server has answered. A
    /// refusal fails the command.
    void CreateSingleFleet(const String& sectorId, FakeFleetPosition posFrom, FakeFleetPosition posTo);
    /// Test thread: asks for a fleet from the sector's capital planet to itself, and does not wait.
    void CreateFleetForCapitalAsync(const String& sectorId);
    /// Test thread: removes every listed fake player's fleets on the server and empties the list. A failure is logged
    /// and leaves the list as it was.
    void Clear();

    /// Game thread: the handler of "CreateRemoteFakeFleet" (sector id, start and end position); true once the request
    /// is under way.
    bool CreateRemoteFakeFleet(const Values& args);
    /// Game thread: notes the fake player that a finished answer names, even twice. An absent answer, or a streamed
    /// one that has not ended, says nothing yet.
    void OnRequestFinishedCallback(const Ref<Engine::HttpRequest>& request, const Ref<Engine::HttpResponse>& response);
    /// Game thread: fails the waiting command with the server's status and words, the request's error, or "no
    /// answer" for a request the network let go of.
    void OnRequestFailed(const Ref<Engine::HttpRequest>& request);

private:
    void OnDispose() override;

    mutable std::mutex m_lock;
    std::vector<String> m_playerIds;
};

}  // namespace Brask::Automation
