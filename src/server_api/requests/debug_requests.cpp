/*
 * Turns each cheat into one request to a debug route of the game server. All but
 * CreateRemoteFakeFleet go through Send, which passes no success callback and gives the same
 * reporter for both the error and the failure case. That reporter builds its text with
 * DescribeRefusal, fails the running test with it and then logs it. CreateRemoteFakeFleet needs
 * the answer itself, so it builds its own call and leaves reporting to the callbacks it is given.
 * The service context is held weakly and locked anew for each request, so it must still exist
 * whenever a cheat is called.
 */
#include "server_api/requests/debug_requests.h"

#include "core/error.h"
#include "engine/net/http.h"
#include "foundation/logging/log.h"
#include "server_api/endpoints/debug_endpoint.h"
#include "taf/outcomes.h"
#include "taf/taf_core.h"

namespace Brask {

DebugRequests::DebugRequests(IServiceContext& services) : m_services(&services) {}

// A null response and a status of 0 both count as no answer. Otherwise the text carries the status
// and the trimmed body: FillBase refused with 403 and the body " cheats off " ends in "FillBase
// (403): cheats off".
String DebugRequests::DescribeRefusal(std::string_view operation, const Ref<Engine::HttpResponse>& response) {
    if (!response || response->StatusCode == 0) {
        return Format("The debug operation {0} got no answer from the game server", String(operation));
    }
    // A body that is blank after trimming gives way to the response's own message, so that the
    // text still has something after the colon.
    const String reason = Trim(response->DataAsText());
    return Format("The game server refused the debug operation {0} ({1}): {2}", String(operation), response->StatusCode,
                  reason.IsNullOrEmpty() ? response->Message : reason);
}

// The returned callback captures only a copy of the name, so it may run after this object and the
// caller's string are gone. A null request is reported as unanswered.
RequestCallback DebugRequests::ReportRefusal(std::string_view operation) {
    return [operation = std::string(operation)](const Ref<Engine::HttpRequest>& request) {
        const String message = DescribeRefusal(operation, request ? request->Response() : nullptr);
        // The test first, so that it fails with this text rather than with the log line's.
        Taf::TAFCore::RespondFail(std::make_exception_ptr(Taf::TestFailedException(message.Str())));
        Log::Error(LogGroups::Http, message);
    };
}

// The arguments reach the route in the order given here. The template is private and defined in
// this file, so calls to it have to stay here.
template <class Operation, class... Args>
void DebugRequests::Send(std::string_view name, const Operation& operation, const Args&... arguments) {
    // One callback serves both ways of going wrong, so a caller of Send cannot tell an error from
    // a failure except by the reported text.
    const RequestCallback refused = ReportRefusal(name);
    operation(*m_services.Lock(), arguments..., nullptr, refused, refused);
}

void DebugRequests::GrantItem(const String& item, int64_t count) {
    Send("GrantItem", DebugEndpoint::GrantItem, item, count);
}

void DebugRequests::RemoveItem(const String& item, int64_t count) {
    Send("RemoveItem", DebugEndpoint::RemoveItem, item, count);
}

void DebugRequests::AddSectorConflictContribution(const String& sectorId, int amount) {
    Send("AddSectorConflictContribution", DebugEndpoint::AddSectorConflictContribution, sectorId, amount);
}

// Success goes to `finished`, while `errorCallback` takes errors and failures alike. A caller that
// wants the usual report can pass ReportRefusal's callback.
void DebugRequests::CreateRemoteFakeFleet(const String& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                                          const String& allianceId, OnRequestFinishedDelegate finished,
                                          RequestCallback errorCallback) {
    // Thrown before anything is sent, so neither callback runs for a non-empty alliance id.
    if (!allianceId.IsNullOrEmpty()) throw ArgumentError("Fake remote players belong to no alliance");
    const auto& operation = DebugEndpoint::CreateRemoteFakeFleet;
    // The two positions travel by their enumerator names, so renaming an enumerator changes the
    // path that is requested.
    const Generated::Endpoint::Arguments arguments(sectorId, EnumName(from), EnumName(to));
    // The caller reads the answer's text, the fake player's id, so the request goes out as it is.
    Generated::Endpoint::RestCall{operation.Verb, arguments.HttpPath(operation.Path)}.Send(
        *m_services.Lock(), std::move(finished), errorCallback, errorCallback);
}

// The whole list goes out as the body of a single request, not as one request per player.
void DebugRequests::RemoveAllFakeFleets(const std::vector<String>& playerIds) {
    Send("RemoveAllFakeFleets", DebugEndpoint::RemoveAllFakeFleets,
         Generated::Endpoint::Body<std::vector<String>>(playerIds));
}

void DebugRequests::FillBase() {
    Send("FillBase", DebugEndpoint::FillBase);
}

void DebugRequests::CreateBattleInPlace(const String& nodeId) {
    Send("CreateBattleInPlace", DebugEndpoint::CreateBattleInPlace, nodeId);
}

void DebugRequests::SetSectorFaction(const String& sectorId, const String& faction) {
    Send("SetSectorFaction", DebugEndpoint::SetSectorFaction, sectorId, faction);
}

void DebugRequests::SetPOIFaction(const String& poiId, const String& faction) {
    Send("SetPOIFaction", DebugEndpoint::SetPOIFaction, poiId, faction);
}

void DebugRequests::AddCommanderSkillPoints(const EntityId& player, const EntityId& commander, int amount) {
    Send("AddCommanderSkillPoints", DebugEndpoint::AddCommanderSkillPoints, player.Id(), commander.Id(), amount);
}

void DebugRequests::ModifyRelocateCooldown(int64_t relocateCooldownPeriod) {
    Send("ModifyRelocateCooldown", DebugEndpoint::ModifyRelocateCooldown, relocateCooldownPeriod);
}

void DebugRequests::UpdatePlayerBase() {
    Send("UpdatePlayerBase", DebugEndpoint::UpdatePlayerBase);
}

// The building type is sent by its enumerator's name, not its number, so reordering the enum does
// no harm but renaming an entry does.
void DebugRequests::SetBuildingLevel(BuildingType buildingType, int level) {
    Send("SetBuildingLevel", DebugEndpoint::SetBuildingLevel, String(EnumName(buildingType)), level);
}

// The sector id is passed as an argument of its own, while the other three inputs are packed into
// one JSON body under fixed keys.
void DebugRequests::TriggerConflict(const String& sectorId, const UrlParameters& urlParameters,
                                    const std::vector<std::vector<String>>& beachheadsForRound,
                                    const std::vector<std::vector<int>>& thresholdsForRounds) {
    // Starts as an explicit object, because a default Json is null and an empty set of parameters
    // would then be sent as null instead of {}.
    Json parameters = Json::object();
    // Values stay text: a parameter rounds with the value 3 becomes "rounds": "3".
    for (const auto& [name, value] : urlParameters) parameters[name.Str()] = value.Str();
    Json body = {{"urlParameters", std::move(parameters)},
                 {"beachheadsForRound", ToJson(beachheadsForRound)},
                 {"thresholdsForRounds", ToJson(thresholdsForRounds)}};
    Send("TriggerConflict", DebugEndpoint::TriggerConflict, sectorId, Generated::Endpoint::Body<Json>(std::move(body)));
}

}  // namespace Brask
