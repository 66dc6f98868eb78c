/*
 * Decides at compile time which debug requests a build gets, and supplies the set that refuses.
 * With BRASK_WITHOUT_TAF defined, the creator returns an object whose cheats throw on the spot,
 * naming the operation. Without it, the creator returns the one that talks to the server.
 */
#include "server_api/requests/dummy_debug_requests.h"

#include "core/error.h"
#include "server_api/requests/debug_requests.h"

namespace Brask {
namespace {

// Marked noreturn because it always throws. The name passed in is the only clue in the error to
// which cheat was called, so keep it equal to the method's name.
[[noreturn]] void ThrowNotImplemented(std::string_view operation) {
    throw NotSupportedError(fmt::format("{} is not implemented", operation));
}

}  // namespace

// The parameter is used only by the branch that builds DebugRequests, hence maybe_unused for the
// other build.
Ref<IDebugRequests> DebugRequestCreator::CreateDebugRequests([[maybe_unused]] IServiceContext& services) {
#ifdef BRASK_WITHOUT_TAF
    // Needs no services, since its methods throw before they would send anything.
    return Make<DummyDebugRequests>();
#else
    return Make<DebugRequests>(services);
#endif
}

void DummyDebugRequests::GrantItem(const String&, int64_t) {
    ThrowNotImplemented("GrantItem");
}

void DummyDebugRequests::RemoveItem(const String&, int64_t) {
    ThrowNotImplemented("RemoveItem");
}

void DummyDebugRequests::AddSectorConflictContribution(const String&, int) {
    ThrowNotImplemented("AddSectorConflictContribution");
}

// Throws to the caller directly: neither the finished delegate nor the error callback is run, so
// code that waits for one of them must handle the exception instead.
void DummyDebugRequests::CreateRemoteFakeFleet(const String&, FakeFleetPosition, FakeFleetPosition, const String&,
                                               OnRequestFinishedDelegate, RequestCallback) {
    ThrowNotImplemented("CreateRemoteFakeFleet");
}

void DummyDebugRequests::RemoveAllFakeFleets(const std::vector<String>&) {
    ThrowNotImplemented("RemoveAllFakeFleets");
}

void DummyDebugRequests::FillBase() {
    ThrowNotImplemented("FillBase");
}

void DummyDebugRequests::CreateBattleInPlace(const String&) {
    ThrowNotImplemented("CreateBattleInPlace");
}

void DummyDebugRequests::SetSectorFaction(const String&, const String&) {
    ThrowNotImplemented("SetSectorFaction");
}

void DummyDebugRequests::SetPOIFaction(const String&, const String&) {
    ThrowNotImplemented("SetPOIFaction");
}

void DummyDebugRequests::AddCommanderSkillPoints(const EntityId&, const EntityId&, int) {
    ThrowNotImplemented("AddCommanderSkillPoints");
}

void DummyDebugRequests::ModifyRelocateCooldown(int64_t) {
    ThrowNotImplemented("ModifyRelocateCooldown");
}

void DummyDebugRequests::UpdatePlayerBase() {
    ThrowNotImplemented("UpdatePlayerBase");
}

void DummyDebugRequests::SetBuildingLevel(BuildingType, int) {
    ThrowNotImplemented("SetBuildingLevel");
}

void DummyDebugRequests::TriggerConflict(const String&, const UrlParameters&, const std::vector<std::vector<String>>&,
                                         const std::vector<std::vector<int>>&) {
    ThrowNotImplemented("TriggerConflict");
}

}  // namespace Brask
