/*
 * Checks the mails that ConflictPhaseMails sends when a sector's conflict phase ends: who gets
 * one, how often, and what result and alliance boards it carries. Each test changes the live world
 * through order objects, calls Step at chosen moments, and reads the outcome back from the
 * backend's mail with PhaseMailsOf. Orders, steps and assertions share one GameBackend, so what a
 * step sees depends on the orders given before it. Contributions are added while the conflict
 * runs, and the mails are read only after End and a further Step.
 */
#include <gmock/gmock.h>

#include "components/messages/alliance_requests.h"
#include "devserver/game/debug_orders.h"

#include "devserver/game/conflict_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask::DevServer {
namespace {

/// A conflict in the first faction's sector, with one player on each side.
class ConflictPhaseMailsTest : public testing::Test {
protected:
    // The definitions must be on disk before the GameBackend is built on that folder, which is why
    // m_game is an optional filled here and not in the constructor. The package is static, so it
    // is packed once per test process, while each test still writes its own copy.
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Live().AddPlayer("attacker", "Insurgency", "Corsair", "");
        m_game->Live().AddPlayer("defender", "Dominion", "Warden", "");
    }
    // Builds a new ConflictPhaseMails for every call, so nothing held in that object carries over
    // from one step to the next. A test that steps twice therefore also shows that sending once
    // does not rest on the object staying alive.
    void Step() { ConflictPhaseMails(m_game->Mail(), m_game->Live()).Step(); }
    // Keeps only mails of the phase type, so any other mail a player holds cannot upset the
    // counts. The result is a copy, which later steps do not change.
    std::vector<Mail> PhaseMailsOf(const std::string& playerId) {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(playerId)) {
            if (mail.Type == ConflictPhaseMails::MailType) mails.push_back(mail);
        }
        return mails;
    }

    // Declared first because the platform and the game are built on paths inside it. Members are
    // destroyed in reverse order, so the folder outlives both.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
};

TEST_F(ConflictPhaseMailsTest, EveryPlayerHearsOnceHowThePhaseEndedForItsFaction) {
    ConflictOrders orders(m_game->Live());
    orders.Start("sec_aurelon", "conflict_aurelon");
    orders.Occupy("attacker", "sec_aurelon", "pln_castellan", 60);
    Step();
    EXPECT_TRUE(PhaseMailsOf("attacker").empty()) << "the phase still runs";
    orders.End("sec_aurelon");
    Step();
    // A second step after the end must add nothing: the size checks below expect exactly one mail
    // for each player.
    Step();

    const auto attacker = PhaseMailsOf("attacker");
    const auto defender = PhaseMailsOf("defender");
    ASSERT_EQ(attacker.size(), 1u);
    ASSERT_EQ(defender.size(), 1u);
    const Json& summary = attacker[0].Content.at("ConflictPhaseSummaryMail");
    EXPECT_EQ(summary.at("attacking_faction"), "Insurgency");
    EXPECT_EQ(summary.at("total_beachheads"), Json::array({"pln_castellan"}));
    EXPECT_EQ(summary.at("beachhead_planets"), Json::array({"pln_castellan", "pln_aurelon_prime"}));
    EXPECT_EQ(summary.at("beachhead_thresholds"), Json::array({100, 300}));
    EXPECT_FLOAT_EQ(summary.at("beachheads_percentage_required").get<float>(), 0.5f);
    // Derived from the summary's own numbers, so the test holds whatever count the definitions
    // require. With one beachhead taken, a requirement of 1 means the attackers won and a
    // requirement of 2 that they lost; the defender's flag must be the opposite either way.
    const bool attackersWon = summary.at("total_beachheads").size() >= summary.at("beachheads_required").get<size_t>();
    EXPECT_EQ(summary.at("won").get<bool>(), attackersWon);
    EXPECT_EQ(defender[0].Content.at("ConflictPhaseSummaryMail").at("won").get<bool>(), !attackersWon);
    EXPECT_EQ(attacker[0].Content.at("SectorMail").at("sector_template"), "sec_aurelon");
    EXPECT_GT(attacker[0].ExpiresAt, attacker[0].CreatedAt);
}

// Each faction's board ranks its alliances by what their members gave the sector's conflict; a player of no alliance
// and an alliance that gave nothing are on none, and each player reads its own alliance's place on its own board.
TEST_F(ConflictPhaseMailsTest, EachFactionsBoardRanksItsAlliancesByWhatTheirMembersContributed) {
    auto& world = m_game->Live();
    for (const auto& [id, faction] :
         {std::pair{"raider", "Insurgency"}, {"soloist", "Insurgency"}, {"idler", "Dominion"}, {"loner", "Dominion"}})
        world.AddPlayer(id, faction, id, "");
    // Founds an alliance with the player as its creator and returns the id, read back from the
    // live player, because the boards name alliances by id and not by display name.
    const auto found = [&](const char* player, const char* name) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        request.Description = "For tests";
        m_game->AlliancesOf(player).Create(request);
        return world.FindPlayer(player)->Alliance.Str();
    };
    const std::string raid = found("attacker", "RAID"), solo = found("soloist", "SOLO");
    const std::string ward = found("defender", "WARD");
    found("idler", "IDLE");
    // Gives RAID a second member, so its score has to be a sum over members and not its founder's
    // own points.
    m_game->AlliancesOf("raider").Join(raid);
    ConflictOrders(world).Start("sec_aurelon", "conflict_aurelon");
    // RAID totals 30 + 50 = 80 and SOLO 100, so the alliance with more members ranks second. The
    // idler gives nothing, which keeps IDLE off the Dominion board, and the loner's 70 points
    // belong to no alliance.
    for (const auto& [player, points] :
         {std::pair{"attacker", 30}, {"raider", 50}, {"soloist", 100}, {"defender", 40}, {"loner", 70}})
        DebugOrders(world, player).AddConflictContribution("sec_aurelon", points);
    Step();
    ConflictOrders(world).End("sec_aurelon");
    Step();

    // Flattens one board into strings: an "id score" line for each entry in the order shown, then
    // a line with the reader's rank, the board's size and the reader's points. ASSERT macros need
    // a function that returns void, so the size is only expected here, and at(0) throws if there
    // is no mail.
    const auto board = [&](const std::string& player, const char* side) {
        const auto mails = PhaseMailsOf(player);
        EXPECT_EQ(mails.size(), 1u) << player;
        const Json& view = mails.at(0).Content.at("ConflictPhaseSummaryMail").at(side);
        std::vector<std::string> shown;
        for (const auto& entry : view.at("entries"))
            shown.push_back(fmt::format("{} {}", entry.at("id").get<std::string>(), entry.at("score").get<double>()));
        shown.push_back(fmt::format("rank {} of {}, {} points", view.at("player_rank").get<int>(),
                                    view.at("leaderboard_size").get<int>(), view.at("player_score").get<double>()));
        return shown;
    };
    using testing::ElementsAre;
    // Insurgency alliances are listed under the commonwealth key. Ranks count from 0, so RAID in
    // second place reads 1, and the 50 points are the raider's own, not the alliance's 80.
    EXPECT_THAT(board("raider", "top_commonwealth_entries"),
                ElementsAre(solo + " 100", raid + " 80", "rank 1 of 2, 50 points"));
    // On the other faction's board a reader has rank -1 and 0 points, even though the raider did
    // contribute.
    EXPECT_THAT(board("raider", "top_dominion_entries"), ElementsAre(ward + " 40", "rank -1 of 1, 0 points"));
    EXPECT_THAT(board("defender", "top_dominion_entries"), ElementsAre(ward + " 40", "rank 0 of 1, 40 points"));
    // Without an alliance the rank is -1, yet the player's own 70 points still show, although the
    // board's only entry has 40.
    EXPECT_THAT(board("loner", "top_dominion_entries"), ElementsAre(ward + " 40", "rank -1 of 1, 70 points"));
}

// Alliances of equal score stand in the order of their ids, so that both factions' players read one board alike.
TEST_F(ConflictPhaseMailsTest, AlliancesOfEqualScoreStandInTheOrderOfTheirIds) {
    auto& world = m_game->Live();
    world.AddPlayer("raider", "Insurgency", "raider", "");
    std::vector<std::string> alliances;
    for (const auto& [player, name] : {std::pair{"attacker", "RAID"}, {"raider", "ROAM"}}) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        request.Description = "For tests";
        m_game->AlliancesOf(player).Create(request);
        alliances.push_back(world.FindPlayer(player)->Alliance.Str());
    }
    ConflictOrders(world).Start("sec_aurelon", "conflict_aurelon");
    for (const char* player : {"attacker", "raider"})
        DebugOrders(world, player).AddConflictContribution("sec_aurelon", 50);
    Step();
    ConflictOrders(world).End("sec_aurelon");
    Step();

    // The ids were gathered in order of creation, which need not be their sorted order. Sorting
    // them gives the expected board without assuming how ids are made.
    std::ranges::sort(alliances);
    for (const char* player : {"attacker", "defender"}) {
        const auto mails = PhaseMailsOf(player);
        ASSERT_EQ(mails.size(), 1u) << player;
        std::vector<std::string> shown;
        for (const auto& entry :
             mails[0].Content.at("ConflictPhaseSummaryMail").at("top_commonwealth_entries").at("entries"))
            shown.push_back(entry.at("id").get<std::string>());
        EXPECT_EQ(shown, alliances) << player;
    }
}

// Covers a step with no conflict started, then two steps during a running one, so that repeated
// stepping alone never counts as an end.
TEST_F(ConflictPhaseMailsTest, NoConflictOrOneThatRunsOnSendsNothing) {
    Step();
    ConflictOrders(m_game->Live()).Start("sec_aurelon", "conflict_aurelon");
    Step();
    Step();
    EXPECT_TRUE(PhaseMailsOf("attacker").empty());
    EXPECT_TRUE(PhaseMailsOf("defender").empty());
}

}  // namespace
}  // namespace Brask::DevServer
