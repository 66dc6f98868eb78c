#include "devserver/game/conflict_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "components/definitions/galaxy.h"
#include "components/messages.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
namespace {

class ConflictOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_attacker = "attacker";
        m_game->Live().AddPlayer(m_attacker, "Insurgency", "Corsair", "");
    }

    /// The conflict that the sector's view starts with.
    Ref<ConflictSummaryData> Shown(const std::string& sector) {
        const auto stream = m_game->Live().Snapshot(m_attacker, "/brask/sector/" + sector);
        if (!stream) return nullptr;
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(ByteSpan(*stream), type);
        const auto found = message->EntityUpdates.Find(std::string_view(sector));
        if (!found) return nullptr;
        for (const auto& data : (*found)->UpdatedData) {
            if (const auto summary = data.As<SectorSummaryData>()) return summary->ConflictSummary;
        }
        return nullptr;
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::string m_attacker;
};

TEST_F(ConflictOrdersTest, AConflictOpensAndTheAttackersPointsGrowFromThePlanetsTheyHold) {
    ConflictOrders orders(m_game->Live());
    orders.Start("sec_aurelon", "conflict_aurelon");
    const auto conflict = Shown("sec_aurelon");
    ASSERT_TRUE(conflict);
    EXPECT_TRUE(conflict->Active);
    EXPECT_EQ(conflict->DefendingFaction, "Dominion");
    ASSERT_TRUE(conflict->CurrentConflictPhaseSummary);
    EXPECT_TRUE(conflict->CurrentConflictPhaseSummary->CurrentlyActive);
    ASSERT_TRUE(conflict->ConflictSchedule);
    const auto& phase = conflict->ConflictSchedule->PhaseSchedules.at(conflict->CurrentPhaseIndex);
    EXPECT_EQ(phase->BeachheadPointThresholds, (std::vector<int32_t>{100, 300}));
    EXPECT_EQ(phase->BeachheadPlanetUnlockOrder, (std::vector<String>{"pln_castellan", "pln_aurelon_prime"}));
    EXPECT_GT(conflict->ConflictSchedule->ScheduledInterval->UniverseTimeEndDate->MilliTime,
              conflict->MessageTimestamp);
    // The server ends the conflict with this phase: its schedule says so, so the lists count down to that end.
    EXPECT_EQ(conflict->ConflictSchedule->ScheduledInterval->UniverseTimeEndDate->MilliTime,
              phase->ScheduledInterval->UniverseTimeEndDate->MilliTime);

    orders.Occupy(m_attacker, "sec_aurelon", "pln_castellan", 60);
    const auto occupied = Shown("sec_aurelon");
    EXPECT_FLOAT_EQ(occupied->CurrentConflictPhaseSummary->FactionPointsPerMinute.GetOrDefault("Insurgency"), 60.0f);

    orders.End("sec_aurelon");
    EXPECT_FALSE(Shown("sec_aurelon")->Active);
}

// Tests look for a frontier sector at peace by its conflict's summary, so each shows its conflict before one opens.
TEST_F(ConflictOrdersTest, FrontierSectorsShowTheirConflictAtPeaceUntilOneOpens) {
    ConflictOrders orders(m_game->Live());
    orders.StepSchedule();
    for (const char* sector : {"sec_velmora", "sec_quillan", "sec_karsek"}) {
        const auto conflict = Shown(sector);
        ASSERT_TRUE(conflict) << sector;
        EXPECT_FALSE(conflict->Active) << sector;
        const auto& schedule = conflict->ConflictSchedule;
        ASSERT_TRUE(schedule && schedule->ScheduledInterval && schedule->ScheduledInterval->UniverseTimeEndDate);
        // A schedule runs while the clock is before its end, so one that ended in this very millisecond is over.
        EXPECT_LE(schedule->ScheduledInterval->UniverseTimeEndDate->MilliTime, m_game->Live().CurrentTime())
            << sector << ": a conflict at peace is over, and lists as no event";
    }
    EXPECT_FALSE(Shown("sec_aurelon")) << "a capital sector shows a conflict only once it opens";

    orders.Start("sec_velmora", "conflict_velmora");
    ASSERT_TRUE(Shown("sec_velmora"));
    EXPECT_TRUE(Shown("sec_velmora")->Active);
    orders.StepSchedule();
    EXPECT_TRUE(Shown("sec_velmora")->Active) << "the peace is set once, not over an open conflict";
}

// A conflict at peace or over stays over when the server starts again: timed afresh it would list as one to come,
// whose contribution the lists of events ask for as they show it. The server answers that too, for a conflict that
// does not run.
TEST_F(ConflictOrdersTest, AConflictThatIsOverStaysOverWhenTheServerStartsAgainAndItsContributionIsAnswered) {
    ConflictOrders(m_game->Live()).StepSchedule();
    ConflictOrders(m_game->Live()).Start("sec_aurelon", "conflict_aurelon");
    ConflictOrders(m_game->Live()).End("sec_aurelon");
    m_game->Save();
    m_game.reset();
    m_game.emplace(m_folder / "game", m_folder / "content", m_platform);

    ConflictOrders orders(m_game->Live());
    for (const char* sector : {"sec_velmora", "sec_quillan", "sec_karsek", "sec_aurelon"}) {
        const auto conflict = Shown(sector);
        ASSERT_TRUE(conflict) << sector;
        EXPECT_FALSE(conflict->Active) << sector;
        const auto& interval = conflict->ConflictSchedule->ScheduledInterval;
        EXPECT_LE(interval->UniverseTimeEndDate->MilliTime, m_game->Live().CurrentTime()) << sector;
        EXPECT_EQ(orders.Contribution(m_attacker, sector, "Insurgency")->Contribution, 0.0f) << sector;
    }
}

// The server's own conflicts open where both sides can fight them: in each sector open to both factions, the conflict
// that its definition names, and never in a capital, which the other faction may not enter.
TEST_F(ConflictOrdersTest, TheScheduledConflictsOpenInTheSectorsThatBothSidesMayEnter) {
    ConflictOrders orders(m_game->Live());
    std::map<std::string, std::string> scheduled;
    for (const auto& [sector, conflict] : orders.Schedule()) scheduled[sector] = conflict;
    EXPECT_EQ(scheduled, (std::map<std::string, std::string>{{"sec_karsek", "conflict_karsek"},
                                                             {"sec_quillan", "conflict_quillan"},
                                                             {"sec_velmora", "conflict_velmora"}}));

    orders.StepSchedule();
    int64_t opens = 0;
    for (const auto& [sector, conflict] : scheduled) opens = std::max(opens, orders.NextScheduledStart(sector));
    ASSERT_GT(opens, m_game->Live().CurrentTime());
    m_game->Live().AdvanceClock(std::chrono::milliseconds(opens - m_game->Live().CurrentTime()));
    orders.StepSchedule();
    for (const auto& sector : m_game->Live().Galaxy()->Sectors) {
        const bool open = sector->SectorDef->RestrictedFaction.IsNullOrEmpty();
        const auto shown = Shown(sector->Id.Str());
        EXPECT_EQ(shown && shown->Active, open) << sector->Template.Str();
    }
}

TEST_F(ConflictOrdersTest, OrdersThatCannotBeCarriedOutChangeNothing) {
    ConflictOrders orders(m_game->Live());
    EXPECT_THROW(orders.Start("no_such_sector", "conflict_aurelon"), RefusedOrder);
    EXPECT_THROW(orders.Start("sec_aurelon", "no_such_conflict"), RefusedOrder);
    EXPECT_THROW(orders.Occupy(m_attacker, "sec_aurelon", "pln_castellan", 60), RefusedOrder) << "no conflict yet";
    EXPECT_FALSE(m_game->Live().Galaxy()->GetSectorByTemplate("sec_aurelon")->Conflict);
    EXPECT_THROW(orders.Contribution(m_attacker, "sec_aurelon", "Insurgency"), RefusedOrder);
    orders.Start("sec_aurelon", "conflict_aurelon");
    EXPECT_EQ(orders.Contribution(m_attacker, "sec_aurelon", "Insurgency")->Contribution, 0.0f);
    EXPECT_THROW(orders.Start("sec_aurelon", "conflict_aurelon"), RefusedOrder);
    EXPECT_THROW(orders.Occupy(m_attacker, "sec_aurelon", "pln_nowhere", 60), RefusedOrder);
    EXPECT_THROW(orders.Occupy("stranger", "sec_aurelon", "pln_castellan", 60), RefusedOrder);
    EXPECT_THROW(orders.Occupy(m_attacker, "sec_aurelon", "pln_castellan", -1), RefusedOrder);
}

}  // namespace
}  // namespace Brask::DevServer
