#include <gtest/gtest.h>

#include "devserver/game/conflict_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

/// A conflict in the first faction's sector, with one player on each side.
class ConflictPhaseMailsTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Live().AddPlayer("attacker", "Insurgency", "Corsair", "");
        m_game->Live().AddPlayer("defender", "Dominion", "Warden", "");
    }
    void Step() { ConflictPhaseMails(m_game->Mail(), m_game->Live()).Step(); }
    std::vector<Mail> PhaseMailsOf(const std::string& playerId) {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(playerId)) {
            if (mail.Type == ConflictPhaseMails::MailType) mails.push_back(mail);
        }
        return mails;
    }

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
    const bool attackersWon = summary.at("total_beachheads").size() >= summary.at("beachheads_required").get<size_t>();
    EXPECT_EQ(summary.at("won").get<bool>(), attackersWon);
    EXPECT_EQ(defender[0].Content.at("ConflictPhaseSummaryMail").at("won").get<bool>(), !attackersWon);
    EXPECT_EQ(attacker[0].Content.at("SectorMail").at("sector_template"), "sec_aurelon");
    EXPECT_GT(attacker[0].ExpiresAt, attacker[0].CreatedAt);
}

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
