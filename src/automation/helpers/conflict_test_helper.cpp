/*
 * Starts a short conflict in the sector the player is in, waits for its beginning or end, and can
 * first hand the sector to the player's opponents. The public steps run on the test thread and
 * reach the game through `TAF::Call` and `TAF::PollUntil`; the lookups in the unnamed namespace
 * run inside those calls. Nothing is stored here: each lookup starts again from the services of
 * the last login and the sector active at that moment, so a login and an entered sector must come
 * first.
 */
#include "automation/helpers/conflict_test_helper.h"

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "components/definitions/faction.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/world/active_sector_service.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

template <class T>
Ref<T> Service() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->GetProvider<T>();
}

Ref<RuntimeEntity> ActiveSector() {
    const auto& id = Service<IActiveSectorService>()->SectorId();
    // `Service` on the line above has already thrown if there are no services, so they are used
    // here without another check.
    const auto sector = BraskTestHelper::Services()->EntityManager()->GetEntity(id);
    if (!sector) throw InvalidOperationError("No sector is active");
    return sector;
}

/// The faction of an entity that must carry one.
String FactionOf(const Ref<RuntimeEntity>& entity) {
    const auto faction = entity->Current<FactionData>();
    if (!faction) throw InvalidOperationError("The entity " + entity->UniqueId().Id().Str() + " has no faction");
    return faction->Faction;
}

}  // namespace

// The times fit together: one phase of 595 seconds and the 5 seconds between phases make up the
// 600 of the whole conflict.
UrlParameters ConflictTestHelper::ConflictParameters() {
    return {{"conflictDurationInSeconds", "600"}, {"phaseCount", "1"},      {"timeBetweenPhasesSeconds", "5"},
            {"phaseDurationSeconds", "595"},      {"minRoundsToPlay", "1"}, {"percentPlanetsToWin", "0.01"}};
}

// Game thread. A missing summary throws instead of giving false, which `WaitUntilConflictEnds`
// would take for the end of the conflict.
bool ConflictTestHelper::IsConflictActive() {
    const auto summary = ActiveSector()->Current<SectorSummaryData>();
    if (!summary || !summary->ConflictSummary) throw InvalidOperationError("The active sector has no conflict summary");
    return summary->ConflictSummary->Active;
}

void ConflictTestHelper::TriggerConflict() {
    const String capital = SectorTestHelper::GetCapitalPlanet();
    TAF::Call("trigger a conflict", [capital] {
        const std::vector<std::vector<String>> beachheads{{capital}};
        const std::vector<std::vector<int>> thresholds{{10}};
        Service<IDebugRequests>()->TriggerConflict(ActiveSector()->UniqueId().Id(), ConflictParameters(), beachheads,
                                                   thresholds);
    });
    // The request alone doesn't show that the conflict runs; the sector's own summary has to
    // report it.
    TAF::PollUntil("the conflict has started", [] { return IsConflictActive(); });
}

// Entering comes first, because the faction change works on whichever sector is active.
String ConflictTestHelper::EnterNonConflictFrontierSector() {
    const String sector = SectorTestHelper::EnterRandomFrontierSectorNotInConflictWithHabitableCapital();
    SetCapitalPlanetAndSectorFaction();
    return sector;
}

// Sends requests only for what differs: with the capital already opposing and the sector not, just
// the sector's goes out. It doesn't poll for the result.
void ConflictTestHelper::SetCapitalPlanetAndSectorFaction() {
    TAF::Call("hand the sector to the opposing faction", [] {
        const auto sector = ActiveSector();
        const String opposing = Faction::GetOpposingFaction(Service<ILocalPlayerService>()->PlayerFaction().View());
        const auto capital = Service<IActiveSectorService>()->GetCapitalSpaceNode();
        if (!capital) throw InvalidOperationError("The active sector has no capital");
        // Both read before either changes.
        const String capitalFaction = FactionOf(capital);
        // `FactionOf` throws for an entity without a faction, so such a failure comes before any
        // request is sent.
        const String sectorFaction = FactionOf(sector);
        const auto debug = Service<IDebugRequests>();
        if (capitalFaction != opposing) debug->SetPOIFaction(capital->UniqueId().Id(), opposing);
        if (sectorFaction != opposing) debug->SetSectorFaction(sector->UniqueId().Id(), opposing);
    });
}

void ConflictTestHelper::WaitUntilConflictEnds() {
    // Ten minutes equal the 600 seconds in `ConflictParameters`; change them together.
    auto longer = TAF::Timeout(TimeSpan::FromMinutes(10));
    TAF::PollUntil("the conflict has ended", [] { return !IsConflictActive(); });
}

}  // namespace Brask::Automation
