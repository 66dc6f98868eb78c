/*
 * Credits points to sector leadership events and special projects directly in the live game, steps
 * the backend and reads the mails that this leaves for each player. Ends and reached goals are
 * noticed in Step, so a test first contributes or moves the clock, then steps, then looks. The
 * mails are checked for who gets one, the ranking, the reward tiers and that no event is told
 * twice. The last test reads a running project's board instead of mails.
 */
#include <gtest/gtest.h>

#include "devserver/game/event_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game/project_orders.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "devserver/player_fixture.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
namespace {

/// Three players of the Insurgency and one of the Dominion, in a world whose server steps as it runs.
class EventMailsTest : public testing::Test {
protected:
    void SetUp() override {
        OpenStarterGame(m_game, m_folder, m_platform);
        // The player idle never contributes and warden belongs to the other faction, so the tests
        // use both to show who must get no mail.
        for (const char* id : {"kestrel", "vey", "idle"}) m_game->Live().AddPlayer(id, "Insurgency", id, "");
        m_game->Live().AddPlayer("warden", "Dominion", "Warden", "");
        m_game->Step();
    }
    // Returns copies, in the order in which the mail store lists them, so a result stays valid
    // while the game steps on. Empty when the player has no mail of the type.
    std::vector<Mail> MailsOf(const std::string& playerId, const std::string& type) {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(playerId)) {
            if (mail.Type == type) mails.push_back(mail);
        }
        return mails;
    }
    /// The labels of the tiers that a mail's contribution rewards list, in their order.
    static std::vector<std::string> TierLabels(const Mail& mail) {
        std::vector<std::string> labels;
        // A mail without this section stands for points that reached no tier, which is a valid
        // outcome and not an error.
        if (!mail.Content.contains("ContributionRewardsMail")) return labels;
        for (const auto& tier : mail.Content.at("ContributionRewardsMail").at("rewards"))
            labels.push_back(tier.at("label"));
        return labels;
    }
    // A player without a stack of credits counts as having 0, so the difference before and after a
    // reward can be taken either way.
    int64_t Credits(const std::string& playerId) {
        const auto stack = m_game->Live().FindPlayer(playerId)->Inventory->GetItemStack("credits");
        return stack ? stack->Count : 0;
    }
    // Keeps the order of the entries, which is the ranking itself.
    static std::vector<std::string> EntryIds(const Json& view) {
        std::vector<std::string> ids;
        for (const auto& entry : view.at("entries")) ids.push_back(entry.at("id"));
        return ids;
    }
    /// A sector that the Insurgency holds, whose leadership event runs.
    Ref<FTUESectorContent> InsurgentSector() {
        for (const auto& sector : m_game->Live().Galaxy()->Sectors) {
            // The list may hold empty entries, and the caller writes to the interval, so both are
            // checked. Without a match the result is null, which the test asserts against first.
            if (sector && sector->Faction == "Insurgency" && sector->LeadershipEventInterval) return sector;
        }
        return nullptr;
    }

    // The order of these members matters: the platform's folder lies inside m_folder, so that
    // comes first, and destruction in reverse order ends the game before the platform and the
    // folder go.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    // Empty until OpenStarterGame fills it in SetUp.
    std::optional<GameBackend> m_game;
};

TEST_F(EventMailsTest, ALeadershipEventThatEndsTellsEachContributorItsPlaceAndTheTiersItsPointsEarned) {
    const auto sector = InsurgentSector();
    ASSERT_TRUE(sector);
    const std::string sectorId = sector->Id.Str();
    // The event is nearly over: it ends a moment ago, and the points count for it.
    sector->LeadershipEventInterval->GalaxyTimeEndDate = m_game->Live().CurrentTime() - 1;
    SectorLeadershipEvents events(m_game->Live());
    events.Contribute("kestrel", sectorId, 350);
    events.Contribute("vey", sectorId, 40);
    // Read before the step, because the step that ends the event also pays the rewards.
    const int64_t credits = Credits("kestrel");
    m_game->Step();

    const auto kestrel = MailsOf("kestrel", EventMails::LeadershipEventType);
    const auto vey = MailsOf("vey", EventMails::LeadershipEventType);
    // Asserted rather than expected, since the lines below index the first mail.
    ASSERT_EQ(kestrel.size(), 1u);
    ASSERT_EQ(vey.size(), 1u);
    EXPECT_TRUE(MailsOf("idle", EventMails::LeadershipEventType).empty()) << "who gave nothing took no part";
    EXPECT_TRUE(MailsOf("warden", EventMails::LeadershipEventType).empty());

    const Json& standings = kestrel[0].Content.at("SectorLeadershipMail").at("top_entries");
    EXPECT_EQ(EntryIds(standings), (std::vector<std::string>{"kestrel", "vey"}));
    // Ranks count from 0: kestrel with 350 points has 0 and vey with 40 has 1.
    EXPECT_EQ(standings.at("player_rank"), 0);
    // Only contributors are counted, so idle does not appear although it is of the same faction.
    EXPECT_EQ(standings.at("leaderboard_size"), 2);
    EXPECT_EQ(standings.at("player_score"), 350.0);
    EXPECT_EQ(vey[0].Content.at("SectorLeadershipMail").at("top_entries").at("player_rank"), 1);
    EXPECT_EQ(kestrel[0].Content.at("SectorMail").at("sector_template"), sector->Template.Str());

    // 350 points reach the bronze and silver tiers, the highest first, and their rewards are the player's; 40 reach
    // none, and the mail lists no rewards.
    EXPECT_EQ(TierLabels(kestrel[0]), (std::vector<std::string>{"txt_prize_tier_silver", "txt_prize_tier_bronze"}));
    EXPECT_TRUE(TierLabels(vey[0]).empty());
    // The tiers add up: reaching silver pays the bronze reward too, together 4500 credits.
    EXPECT_EQ(Credits("kestrel"), credits + 1500 + 3000);

    // The event's end still lies in the past at this step, so only the game's own record of having
    // closed it prevents a second mail.
    m_game->Step();
    EXPECT_EQ(MailsOf("kestrel", EventMails::LeadershipEventType).size(), 1u) << "an event ends once";
}

TEST_F(EventMailsTest, AProjectTellsItsContributorsWhenTheGoalIsReachedAndAgainWhenItsTimeIsUp) {
    // The factions' projects are made in the order of their names: the Dominion's first.
    const std::string project = "special_project_1";
    // The points run through the whole test: 250 leave the goal of 5000 open, 4800 more make 5050
    // and reach it, and a later 100 bring vey to 350.
    ProjectOrders(m_game->Live(), "vey").Credit(project, 250);
    m_game->Step();
    EXPECT_TRUE(MailsOf("vey", EventMails::ProjectCompletedType).empty()) << "the goal of 5000 is far";

    ProjectOrders(m_game->Live(), "kestrel").Credit(project, 4800);
    m_game->Step();
    const auto completed = MailsOf("kestrel", EventMails::ProjectCompletedType);
    ASSERT_EQ(completed.size(), 1u);
    ASSERT_EQ(MailsOf("vey", EventMails::ProjectCompletedType).size(), 1u);
    EXPECT_TRUE(MailsOf("idle", EventMails::ProjectCompletedType).empty());
    EXPECT_TRUE(MailsOf("warden", EventMails::ProjectCompletedType).empty()) << "the other faction's project";
    const Json& completion = completed[0].Content.at("SpecialProjectCompletionMail");
    EXPECT_EQ(completion.at("num_participants"), 2);
    EXPECT_EQ(completion.at("player_score"), 4800.0);
    // Seven days in milliseconds: 604800 seconds times 1000.
    EXPECT_EQ(completion.at("allotted_time"), 604800 * 1000LL);
    EXPECT_LE(completion.at("completion_time").get<int64_t>(), 604800 * 1000LL);
    // The total is reported as it stands, 250 + 4800, and not cut to the goal of 5000.
    EXPECT_EQ(completed[0].Content.at("SpecialProjectMail").at("special_project_points"), 5050);
    EXPECT_EQ(completed[0].Content.at("FactionMail").at("faction"), "Insurgency");
    // The project goes on after its goal. These points bring no second completion mail, but they
    // count in the final standings, where vey has 350.
    ProjectOrders(m_game->Live(), "vey").Credit(project, 100);
    m_game->Step();
    EXPECT_EQ(MailsOf("vey", EventMails::ProjectCompletedType).size(), 1u) << "a goal is reached once";

    // A week on, the project ends: each contributor hears its place and the tiers its points reached.
    m_game->Live().AdvanceClock(std::chrono::hours(7 * 24) + std::chrono::seconds(1));
    m_game->Step();
    const auto kestrel = MailsOf("kestrel", EventMails::ProjectEndedType);
    const auto vey = MailsOf("vey", EventMails::ProjectEndedType);
    ASSERT_EQ(kestrel.size(), 1u);
    ASSERT_EQ(vey.size(), 1u);
    const Json& standings = vey[0].Content.at("SpecialProjectEndedMail").at("top_entries");
    EXPECT_EQ(EntryIds(standings), (std::vector<std::string>{"kestrel", "vey"}));
    EXPECT_EQ(standings.at("player_rank"), 1);
    EXPECT_EQ(standings.at("player_score"), 350.0);
    // The highest tier comes first. With 4800 points kestrel has reached all four, while vey's 350
    // reach the lower two.
    EXPECT_EQ(TierLabels(kestrel[0]), (std::vector<std::string>{"txt_prize_tier_prime", "txt_prize_tier_gold",
                                                                "txt_prize_tier_silver", "txt_prize_tier_bronze"}));
    EXPECT_EQ(TierLabels(vey[0]), (std::vector<std::string>{"txt_prize_tier_silver", "txt_prize_tier_bronze"}));
    EXPECT_TRUE(MailsOf("idle", EventMails::ProjectEndedType).empty());
}

// Two contributors of equal points stand in the order of their ids, whoever contributed first, so that every mail of
// the project lists them alike.
TEST_F(EventMailsTest, ContributorsOfEqualPointsStandInTheOrderOfTheirIdsWhenAProjectEnds) {
    const std::string project = "special_project_1";
    // Credited in the reverse of the order of ids, so that a ranking by who came first would put
    // vey on top and fail.
    ProjectOrders(m_game->Live(), "vey").Credit(project, 100);
    ProjectOrders(m_game->Live(), "kestrel").Credit(project, 100);
    // One second past the week, so the project's end is surely behind the clock. Its 200 points
    // are far from the goal, so it ends by time alone.
    m_game->Live().AdvanceClock(std::chrono::hours(7 * 24) + std::chrono::seconds(1));
    m_game->Step();
    for (const char* player : {"kestrel", "vey"}) {
        const auto ended = MailsOf(player, EventMails::ProjectEndedType);
        ASSERT_EQ(ended.size(), 1u) << player;
        const Json& standings = ended[0].Content.at("SpecialProjectEndedMail").at("top_entries");
        EXPECT_EQ(EntryIds(standings), (std::vector<std::string>{"kestrel", "vey"})) << player;
        // The conversion to std::string makes this compare the text; two const char pointers would
        // be compared by address.
        EXPECT_EQ(standings.at("player_rank"), player == std::string("kestrel") ? 0 : 1) << player;
    }
}

TEST_F(EventMailsTest, AProjectsBoardRanksItsPlayersByThePointsTheProjectCountsForThem) {
    const std::string project = "special_project_1";
    ProjectOrders(m_game->Live(), "vey").Credit(project, 100);
    ProjectOrders(m_game->Live(), "kestrel").Credit(project, 250);
    m_game->Step();

    struct Case {
        const char* player;
        int32_t rank;
        double score;
    };
    // Each sees the points that its own part earned, as the project's card shows them; who earned none comes last.
    for (const auto& c : {Case{"kestrel", 0, 250}, Case{"vey", 1, 100}, Case{"idle", 2, 0}}) {
        // The entries are the same whoever asks; only PlayerRank and PlayerScore depend on the
        // player given here.
        const auto board = EventOrders(m_game->Live()).SpecialProjectPage(c.player, project, 0);
        std::vector<std::pair<std::string, double>> entries;
        for (const auto& entry : board->Entries) entries.emplace_back(entry->Id.Str(), entry->Score);
        // Unlike the mails, the board lists idle with 0 points. The Dominion's warden is not on
        // it.
        EXPECT_EQ(entries, (std::vector<std::pair<std::string, double>>{{"kestrel", 250}, {"vey", 100}, {"idle", 0}}))
            << c.player;
        EXPECT_EQ(board->PlayerRank, c.rank) << c.player;
        EXPECT_EQ(board->PlayerScore, c.score) << c.player;
    }
    // The project of index 0 is the Dominion's, so vey's 100 points for the other one must not
    // show up there.
    const auto other = EventOrders(m_game->Live()).SpecialProjectPage("vey", "special_project_0", 0);
    EXPECT_EQ(other->PlayerScore, 0) << "points count for the project that earned them";
}

}  // namespace
}  // namespace Brask::DevServer
