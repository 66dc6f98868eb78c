/*
 * Exercises the leadership boards through the server's routes: who is listed, how pages are cut,
 * and how points given to a sector's event turn into ranks, prize tracks and a governor. The
 * fixture fills the world with one large side and a single rival, and the tests read pages back as
 * typed records with Kestrel's session. The last test also works on the world directly: the
 * schedule has to be stepped before points are given, and stepped again after the clock has passed
 * the end, for the winner to take the sector.
 */
#include <gmock/gmock.h>

#include "devserver/game/event_orders.h"

#include "components/messages/governance.h"
#include "devserver/game/governance_orders.h"
#include "devserver/player_fixture.h"
#include "network/messages/message_parser.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/wire/galaxy_fb_builder.h"

namespace Brask::DevServer {
namespace {

// With Kestrel the Dominion has 23 players, 21 of them in no alliance, and the expected sizes and
// indexes below are counted from that. Changing the loop in SetUp changes those expectations too.
class EventBoards : public DevServerPlayerTest {
protected:
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        // Kestrel and 22 more of her side, two of them in an alliance, and one of the other side.
        for (int i = 0; i < 22; ++i) {
            // Two-digit numbers make text order equal to number order, so "Pilot 02" sorts before
            // "Pilot 10" and the order of the boards is known while nobody has points.
            const auto player =
                m_game->Live().AddPlayer(fmt::format("dom_{:02}", i), "Dominion", fmt::format("Pilot {:02}", i), "");
            if (i < 2) {
                player->Alliance = "alliance_vanguard";
                player->AllianceName = "Vanguard";
            }
        }
        m_game->Live().AddPlayer("ins_00", "Insurgency", "Rival", "");
    }
    Response Get(std::string target) {
        return m_server->Routes().Answer({"GET", std::move(target), {{"Authorization", m_session->Id.Str()}}, "", {}});
    }
    template <class Page>
    Ref<Page> PageAt(std::string target) {
        const auto response = Get(std::move(target));
        // ASSERT cannot be used in a function that returns a value, so a failed status is reported
        // with its body and the parse is still tried.
        EXPECT_EQ(response.Status, 200) << response.Body;
        return Serializer::Deserialize<Ref<Page>>(response.Body);
    }
    static std::vector<std::string> Ids(const LeaderboardPlayerViewData& page) {
        std::vector<std::string> ids;
        for (const auto& entry : page.Entries) ids.push_back(entry->Id.Str());
        return ids;
    }
};

TEST_F(EventBoards, UnalignedPlayersPageInFullPagesWithAnInclusiveEnd) {
    // The end index counts the last entry itself: a start of 10 gives 10 to 19, and a start of 20
    // gives the one entry left. A start past the end is pulled back to the size, so 40 becomes 21
    // with an end of 20, which is an empty page.
    struct Case {
        int start;
        int first, last, count;
    };
    // 21 players of Kestrel's side are in no alliance: Kestrel and pilots 02 to 21.
    for (const auto& c : {Case{0, 0, 9, 10}, Case{10, 10, 19, 10}, Case{20, 20, 20, 1}, Case{40, 21, 20, 0}}) {
        const auto page =
            PageAt<LeaderboardPlayerViewData>(fmt::format("/factionLeadership/leaderboard/unaligned/{}", c.start));
        EXPECT_EQ(page->LeaderboardSize, 21);
        EXPECT_EQ(page->StartIndex, c.first) << c.start;
        EXPECT_EQ(page->EndIndex, c.last) << c.start;
        EXPECT_EQ(CountOf(page->Entries), c.count) << c.start;
    }
    const auto first = PageAt<LeaderboardPlayerViewData>("/factionLeadership/leaderboard/unaligned/0");
    EXPECT_EQ(Ids(*first).front(), m_session->PlayerId.Str()) << "Kestrel's name comes before the pilots'";
    EXPECT_EQ(first->PlayerRank, 0);
    EXPECT_EQ(Ids(*first)[1], "dom_02") << "members of an alliance are not on it";
    EXPECT_EQ(Get("/factionLeadership/leaderboard/unaligned/-1").Status, 400);
    EXPECT_EQ(Get("/factionLeadership/leaderboard/unaligned/x").Status, 400);
}

TEST_F(EventBoards, AllianceBoardsListTheAlliancesOfTheSideWithTheirSummaries) {
    const auto faction = PageAt<LeaderBoardAllianceViewData>("/factionLeadership/leaderboard/0");
    ASSERT_EQ(CountOf(faction->Entries), 1);
    EXPECT_EQ(faction->Entries[0]->Id, "alliance_vanguard");
    ASSERT_EQ(CountOf(faction->AllianceSummaries), 1);
    EXPECT_EQ(faction->AllianceSummaries[0]->Name, "Vanguard");
    EXPECT_EQ(faction->EndIndex, 0);

    for (const char* board : {"conflictTotalLeaderboard", "conflictPhaseLeaderboard", "SectorLeadshipLeaderboard"}) {
        const auto sector = PageAt<SectorLeaderboardData>(fmt::format("/sector/sec_aurelon/{}/Insurgency/0", board));
        EXPECT_EQ(sector->LeaderboardSize, 0) << board;
        EXPECT_EQ(sector->EndIndex, -1) << "an empty board ends before it starts";
        EXPECT_EQ(Get(fmt::format("/sector/nowhere/{}/Dominion/0", board)).Status, 400);
        EXPECT_EQ(Get(fmt::format("/sector/sec_aurelon/{}/Pirates/0", board)).Status, 400);
    }
    // This board ranks players whether or not they have an alliance, so the whole side of 23 is on
    // it. Kestrel is at 0 and dom_00 at 1, which puts dom_19 at 20 and leaves three entries for
    // the last page.
    const auto project = PageAt<LeaderboardPlayerViewData>("/specialproject/sp_any/SpecialProjectLeaderboard/20");
    EXPECT_EQ(project->LeaderboardSize, 23);
    EXPECT_EQ(Ids(*project), (std::vector<std::string>{"dom_19", "dom_20", "dom_21"}));
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

TEST_F(EventBoards, TheGalaxysViewSaysWhenTheFactionLeadershipEventEndsAndTheNextFollowsIt) {
    auto& world = m_game->Live();
    // Reads the end time as a client would: takes the galaxy view's snapshot, parses it and looks
    // through the galaxy's updates for the leadership record. A result of -1 means that the view,
    // the galaxy or the record was not there, and it fails the first check below.
    const auto shownEnd = [&]() -> int64_t {
        const auto stream = world.Snapshot(m_session->PlayerId.Str(), "/brask/galaxy");
        if (!stream) return -1;
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(ByteSpan(*stream), type);
        const auto galaxy = message->EntityUpdates.Find(std::string_view(GalaxyFBBuilder::FTUE_GALAXY_ID));
        if (!galaxy) return -1;
        for (const auto& data : (*galaxy)->UpdatedData) {
            if (const auto leadership = data.As<FactionLeadershipData>()) return leadership->NextEventEndTime;
        }
        return -1;
    };
    // A week an event, the shared constants say.
    constexpr int64_t Week = 604'800'000;
    const int64_t end = shownEnd();
    EXPECT_GT(end, world.CurrentTime());
    EXPECT_LE(end, world.CurrentTime() + Week);
    // Moves the clock exactly onto the end, without a game step. The view must already name the
    // following end at that moment, one week on, and not the one that has just been reached.
    world.AdvanceClock(std::chrono::milliseconds(end - world.CurrentTime()));
    EXPECT_EQ(shownEnd(), end + Week);
}

TEST_F(EventBoards, ASectorLeadershipEventRanksAlliancesByTheirPointsAndItsWinnerGovernsTheSector) {
    auto& world = m_game->Live();
    for (const char* id : {"dom_02", "dom_03"}) {
        world.FindPlayer(id)->Alliance = "alliance_bastion";
        world.FindPlayer(id)->AllianceName = "Bastion";
    }
    // The interval is read just below, so the schedule has to be stepped first.
    SectorLeadershipEvents(world).StepSchedule();
    const auto capital = world.Galaxy()->GetSectorByTemplate("sec_aurelon");
    ASSERT_TRUE(capital->LeadershipEventInterval) << "a faction's sector runs an event";
    const int64_t start = capital->LeadershipEventInterval->GalaxyTimeStartDate;
    EXPECT_LE(start, world.CurrentTime());
    EXPECT_EQ(capital->LeadershipEventTemplate, SectorLeadershipEvents::EventTemplate);
    // An event lasts three days: 3 * 86,400,000 ms.
    EXPECT_EQ(capital->LeadershipEventInterval->GalaxyTimeEndDate, start + 259'200'000);
    EXPECT_FALSE(world.Galaxy()->GetSectorByTemplate("sec_velmora")->LeadershipEventInterval)
        << "a sector of no faction runs none";

    const std::string sector = capital->Id.Str();
    const std::string me = m_session->PlayerId.Str();
    SectorLeadershipEvents events(world);
    // Bastion gets 120 + 10 = 130. The Vanguard gets 50, since the -3 is dropped and not
    // subtracted, which would give 47. Kestrel's 5 count for herself alone, as she has no
    // alliance.
    for (const auto& [player, points] : std::vector<std::pair<std::string, int64_t>>{
             {"dom_00", 50}, {"dom_02", 120}, {"dom_03", 10}, {me, 5}, {"dom_01", -3}}) {
        events.Contribute(player, sector, points);
    }
    const auto page =
        PageAt<SectorLeaderboardData>(fmt::format("/sector/{}/SectorLeadshipLeaderboard/Dominion/0", sector));
    ASSERT_EQ(page->Entries.size(), 2u);
    EXPECT_EQ(page->Entries[0]->AllianceId.EntityId().Id(), "alliance_bastion");
    EXPECT_EQ(page->Entries[0]->Contribution, 130);
    EXPECT_EQ(page->Entries[1]->Contribution, 50) << "nothing is taken away";
    EXPECT_EQ(page->AllianceSummaries[0]->Id.EntityId().Id(), "alliance_bastion") << "summaries pair with entries";
    EXPECT_EQ(page->IndividualPlayerContribution, 5);
    EXPECT_EQ(page->PlayerAllianceContribution, 0);

    const auto track =
        PageAt<SLEPrizeTrackContributionData>(fmt::format("/player/{}/{}/sleprizetrackcontribution", me, sector));
    EXPECT_EQ(track->Contribution, 5);
    EXPECT_EQ(track->AllianceRank, -1) << "no alliance, no rank";
    // Ranks count from 0, so 1 is the second place, behind Bastion.
    EXPECT_EQ(SectorLeadershipEvents(world).PrizeTrack("dom_00", sector)->AllianceRank, 1);
    // The event's screen shows the sector governor's standing too.
    const auto other =
        PageAt<SLEPrizeTrackContributionData>(fmt::format("/player/dom_02/{}/sleprizetrackcontribution", sector));
    EXPECT_EQ(other->Contribution, 120);
    EXPECT_EQ(other->AllianceRank, 0);
    EXPECT_EQ(PageAt<PlayerContributionData>(fmt::format("/sector/{}/playerSLEContribution/Dominion/dom_02", sector))
                  ->Contribution,
              120);
    EXPECT_EQ(Get(fmt::format("/player/nobody/{}/sleprizetrackcontribution", sector)).Status, 400);
    const Response nowhere = Get("/player/dom_02/nowhere/sleprizetrackcontribution");
    EXPECT_EQ(nowhere.Status, 400);
    EXPECT_EQ(nowhere.Body, "There is no sector \"nowhere\"");

    // Alliances of as many points rank by id.
    world.FindPlayer("dom_04")->Alliance = "alliance_anchor";
    events.Contribute("dom_04", sector, 50);
    std::vector<std::string> ranked;
    for (const auto& [alliance, points] : events.AllianceScores(sector, "Dominion"))
        ranked.push_back(fmt::format("{} {}", alliance, points));
    EXPECT_THAT(ranked, testing::ElementsAre("alliance_bastion 130", "alliance_anchor 50", "alliance_vanguard 50"));

    // The points survive a restart; at the event's end its winner's best contributor governs, and a new event starts
    // from nothing.
    Restart();
    // Everything is taken from the game again after the restart; only plain copies such as sector,
    // me and start are carried over from before it.
    auto& again = m_game->Live();
    EXPECT_EQ(SectorLeadershipEvents(again).ContributionOf("dom_02", sector), 120);
    // A whole event's length on from any moment within the event is at or past its end, so the
    // next step of the schedule closes it.
    again.AdvanceClock(std::chrono::milliseconds(259'200'000));
    SectorLeadershipEvents(again).StepSchedule();
    // Bastion won with 130, and dom_02 gave 120 of it against dom_03's 10.
    EXPECT_EQ(GovernanceOrders(again).SectorGovernorOf(sector), "dom_02");
    EXPECT_GT(again.Galaxy()->GetSector(String(sector))->LeadershipEventInterval->GalaxyTimeEndDate,
              start + 259'200'000);
    EXPECT_EQ(SectorLeadershipEvents(again).ContributionOf("dom_02", sector), 0);
    // The governor's alliance has not scored in the new event yet, and its rank is its place on the new board.
    const auto board = EventOrders(again).LeadershipEventPage(me, sector, "Dominion", 0);
    const auto place = std::ranges::find_if(board->Entries, [](const Ref<SectorLeaderboardEntryData>& entry) {
        return entry->AllianceId.EntityId().Id() == "alliance_bastion";
    });
    ASSERT_NE(place, board->Entries.end());
    // The rank is compared with the alliance's position on the board itself, so the check holds
    // wherever alliances without points are placed.
    EXPECT_EQ(SectorLeadershipEvents(again).PrizeTrack("dom_02", sector)->AllianceRank, place - board->Entries.begin());
}

}  // namespace
}  // namespace Brask::DevServer
