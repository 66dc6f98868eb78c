/*
 * Asks the server for fake remote fleets on a test's behalf and keeps their players' ids so that
 * they can be removed again. A create call sends a message; its handler checks the arguments and
 * starts the request, and a callback later records the id and responds, or responds with a
 * failure. The id list is shared between the test thread and the game thread, so it is touched
 * only under `m_lock`. `PostConstruct` must run before a create message can be handled here.
 */
#include "automation/helpers/fake_fleet_collection.h"

#include "automation/helpers/brask_test_helper.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "services/game/platform/debug_util.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;
using Taf::TAFCore;

/// Game thread: those of the test's login, or of the running game when no login gave the test any.
Ref<IServiceContext> GameServices() {
    Ref<IServiceContext> services = BraskTestHelper::Services();
    if (!services) services = IServiceContext::Instance();
    if (!services) throw InvalidOperationError("The game has no services to ask for fake fleets");
    return services;
}

}  // namespace

void FakeFleetCollection::PostConstruct() {
    TAFCore::RegisterMessage(CREATE_REMOTE_FAKE_FLEET_MSG, Bind(this, &FakeFleetCollection::CreateRemoteFakeFleet));
}

void FakeFleetCollection::OnDispose() {
    TAFCore::UnregisterMessage(CREATE_REMOTE_FAKE_FLEET_MSG, Bind(this, &FakeFleetCollection::CreateRemoteFakeFleet));
}

std::vector<String> FakeFleetCollection::PlayerIds() const {
    std::scoped_lock lock(m_lock);
    return m_playerIds;
}

int FakeFleetCollection::Count() const {
    std::scoped_lock lock(m_lock);
    return static_cast<int>(m_playerIds.size());
}

// The check and the append share one lock, so two threads adding the same id cannot both find it
// missing.
void FakeFleetCollection::Add(const String& playerId) {
    std::scoped_lock lock(m_lock);
    if (!Contains(m_playerIds, playerId)) m_playerIds.push_back(playerId);
}

void FakeFleetCollection::Remove(const String& playerId) {
    std::scoped_lock lock(m_lock);
    RemoveFirst(m_playerIds, playerId);
}

void FakeFleetCollection::CreateSingleFleet(const String& sectorId, FakeFleetPosition posFrom,
                                            FakeFleetPosition posTo) {
    TAFCore::Send(CREATE_REMOTE_FAKE_FLEET_MSG, {sectorId, static_cast<int32_t>(posFrom), static_cast<int32_t>(posTo)});
    // Waits for the response that the request's callbacks send, not for the handler's return. On
    // success the id is already in the list by then.
    TAFCore::Receive(CREATE_REMOTE_FAKE_FLEET_MSG);
}

void FakeFleetCollection::CreateFleetForCapitalAsync(const String& sectorId) {
    TAFCore::Send(CREATE_REMOTE_FAKE_FLEET_MSG, {sectorId, static_cast<int32_t>(FakeFleetPosition::CapitalPlanet),
                                                 static_cast<int32_t>(FakeFleetPosition::CapitalPlanet)});
}

void FakeFleetCollection::Clear() {
    // Copies the ids and lets go of the lock before the call. The game thread takes the same lock
    // to note an answer, so holding it across the call could leave both threads waiting for each
    // other.
    const std::vector<String> ids = PlayerIds();
    try {
        TAF::Call("remove the fake fleets",
                  [ids] { GameServices()->GetProvider<IDebugRequests>()->RemoveAllFakeFleets(ids); });
    } catch (const std::exception& error) {
        TAFCore::LogWarning(
            Format("The fake fleets of {0} {0:one:player|other:players} stay: {1}", ids.size(), error.what()));
        // Keeps the ids, so that a later `Clear` asks for the same fleets again.
        return;
    }
    // With a and b in the copy and c noted during the call, only c stays. A listed id goes with
    // all its repeats.
    std::scoped_lock lock(m_lock);
    // Only those that were removed: answers may have come in meanwhile.
    std::erase_if(m_playerIds, [&](const String& id) { return Contains(ids, id); });
}

bool FakeFleetCollection::CreateRemoteFakeFleet(const Values& args) {
    const auto services = GameServices();
    const String sectorId = args.at(0).As<String>();
    const Ref<RuntimeEntity> sector = services->EntityManager()->GetEntity(EntityId(sectorId));
    if (!sector) throw KeyNotFoundError(Format("The sector {0} is not known to the game", sectorId).Str());
    const auto position = [&](size_t index) {
        const int32_t value = args.at(index).As<int32_t>();
        // The position travels as a plain integer, so it is checked against the enum's defined
        // values before the cast.
        if (!DescribeEnum(FakeFleetPosition{}).IsDefined(value)) {
            throw ArgumentError(Format("{0} is no fake fleet position", value).Str());
        }
        return static_cast<FakeFleetPosition>(value);
    };
    DebugUtil::CreateRemoteFakeFleetInSector(*services, sector, position(1), position(2),
                                             Bind(this, &FakeFleetCollection::OnRequestFinishedCallback),
                                             Bind(this, &FakeFleetCollection::OnRequestFailed));
    return true;
}

void FakeFleetCollection::OnRequestFinishedCallback(const Ref<Engine::HttpRequest>& request,
                                                    const Ref<Engine::HttpResponse>& response) {
    if (!response) return;
    if (request && request->StreamFragmentSize > 0 && !response->IsStreamingFinished) return;
    const String playerId = response->DataAsText();
    {
        // The id is stored before the response wakes the test, and the lock ends with this block,
        // so it is not held while responding.
        std::scoped_lock lock(m_lock);
        m_playerIds.push_back(playerId);
    }
    TAFCore::Respond(CREATE_REMOTE_FAKE_FLEET_MSG, {playerId});
}

void FakeFleetCollection::OnRequestFailed(const Ref<Engine::HttpRequest>& request) {
    const auto response = request ? request->Response() : nullptr;
    TAFCore::RespondFail(Format("The server made no fake fleet: {0}",
                                response ? Format("{0} {1}", response->StatusCode, response->DataAsText())
                                         : (request ? request->ErrorMessage() : String("no answer"))));
}

}  // namespace Brask::Automation
