#include <gmock/gmock.h>

#include "components/messages/conflicts.h"
#include "components/messages/times.h"
#include "foundation/time/i_time_provider.h"
#include "screens/world/world_fixture.h"

namespace Brask {
namespace {

/// A conflict in "sec_aurelon" that the Dominion defends, between its phases, with "pln_castellan" unlocked as a
/// beachhead; the local player is of the attacking Insurgency.
class SectorConflict : public WorldModels {
protected:
    class HalfPast final : public ITimeProvider {
    public:
        int64_t NowMillis() const override { return 1800000; }
    };
    SectorConflict() { m_services->Register<ITimeProvider>(Make<HalfPast>()); }

    static Ref<SectorSummaryData> ConflictBetweenPhases() {
        auto interval = Make<ScheduledIntervalData>();
        interval->UniverseTimeStartDate = Make<NullableDateLongData>();
        interval->UniverseTimeEndDate = Make<NullableDateLongData>();
        interval->UniverseTimeEndDate->MilliTime = 3600000;
        auto phase = Make<ConflictPhaseScheduleData>();
        phase->ScheduledInterval = interval;
        auto conflict = Make<ConflictSummaryData>();
        conflict->Active = true;
        conflict->DefendingFaction = "Dominion";
        conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
        conflict->ConflictSchedule->ScheduledInterval = interval;
        conflict->ConflictSchedule->MaximumPhases = 2;
        conflict->ConflictSchedule->PhaseSchedules = {phase, phase};
        conflict->CurrentConflictPhaseSummary = Make<ConflictPhaseSummaryData>();
        conflict->CurrentConflictPhaseSummary->CurrentlyActive = false;
        conflict->CurrentConflictPhaseSummary->BeachheadsUnlockedInPhase.Set("pln_castellan", 100);
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = conflict;
        return summary;
    }
    Ref<SpaceNodeModel> Planet(const char* id) {
        m_planets.push_back(m_shared->GetEntityModelProxy<PlanetSpaceNodeModel>("Planet", EntityId(id)));
        return m_planets.back()->ReferencedModel().CastTo<SpaceNodeModel>();
    }
    std::vector<Ref<ProxyModel>> m_planets;
};

TEST_F(SectorConflict, TheFirstUpdateAlreadyAllowsDeployingOnABeachheadAndLatePlanetsJoinTheList) {
    // The capital is in the store; the beachhead planet is not yet.
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    const auto sector = AddEntity("sec_aurelon", "sec_aurelon", {ConflictBetweenPhases()});
    SharedSector("sec_aurelon");
    const auto prime = Planet("prime");
    EXPECT_FALSE(Flag(*prime, "IsBeachhead"));

    // The missing planet arrives; the next push of the sector takes it into the list and marks it at once.
    AddEntity("castellan", "pln_castellan", {NodeIn("sec_aurelon")});
    const auto castellan = Planet("castellan");
    sector->Modify<SectorSummaryData>();
    Entities()->Update();
    EXPECT_TRUE(Flag(*castellan, "IsBeachhead"));
    EXPECT_TRUE(Flag(*castellan, "IsRemoteDeploymentAllowed")) << "attackers deploy on beachheads between phases";
    EXPECT_FALSE(Flag(*prime, "IsRemoteDeploymentAllowed"));

    // A sector model that lets go of its sector takes the marks off its planets.
    const auto own = Make<SectorModel>(*m_services, "Own");
    own->SetValue(RuntimeEntityRef(EntityId("sec_aurelon")));
    own->SetValue(RuntimeEntityRef::Empty);
    EXPECT_FALSE(Flag(*castellan, "IsBeachhead") || Flag(*castellan, "IsRemoteDeploymentAllowed"));
    own->Dispose();
}

TEST_F(SectorConflict, OnItsFirstUpdateTheConflictSeesItsOwnPhase) {
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    AddEntity("castellan", "pln_castellan", {NodeIn("sec_aurelon")});
    AddEntity("sec_aurelon", "sec_aurelon", {ConflictBetweenPhases()});
    SharedSector("sec_aurelon");
    EXPECT_TRUE(Flag(*Planet("castellan"), "IsRemoteDeploymentAllowed"));
}

}  // namespace
}  // namespace Brask
