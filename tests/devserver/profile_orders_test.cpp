/*
 * Checks a player's power score in two views: the whole figure that the metrics summary answers,
 * and the increases that the server pushes as the score grows. The fixture starts a server with
 * one player and subscribes a push client to that player's channel, so a test can ask for the
 * figure, change the player's ships and add up what arrived. Expected ship scores are computed
 * from the definitions and strength scalar of the same running game, not from fixed numbers.
 */
#include "components/definitions.h"
#include "components/instances/fleet_strength.h"
#include "devserver/game/power_scores.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_definitions.h"

namespace Brask::DevServer {
namespace {

using Part = PlayerPowerSpecializationType;

/// Kestrel with the push connection of a client in the game.
class ProfileOrdersTest : public DevServerPlayerTest {
protected:
    // The base has to run first: it creates the game, the server and the session that the lines
    // after it dereference.
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->ServesDebugOperations = true;
        m_client.emplace(*m_server, m_session->Id);
        m_client->Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());
    }
    Response Ask(std::string method, const std::string& target) {
        return m_server->Routes().Answer({std::move(method), target, {{"Authorization", m_session->Id.Str()}}, "", {}});
    }
    Ref<PlayerMetricsSummaryData> Metrics(const std::string& playerId) {
        const Response answer = Ask("GET", "/player/playerMetricsSummary/" + playerId);
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        return Serializer::Deserialize<Ref<PlayerMetricsSummaryData>>(answer.Body);
    }
    // A part that is not listed gives 0 as well, so the count of listed parts has to be checked
    // separately.
    static int64_t PartOf(const PlayerPowerStatsData& power, Part part) {
        int64_t score = 0;
        for (const auto& stat : power.Stats) {
            if (stat->Type == part) score += stat->Score;
        }
        return score;
    }
    /// The increases of each part pushed to the player so far, summed.
    std::map<Part, int64_t> PushedIncreases() {
        // A part gets its key as soon as a stat of it arrives, even with a score of 0, so the size
        // of the map tells how many parts were pushed at all. Pushes of 30 and 12 for one part
        // give 42.
        std::map<Part, int64_t> increases;
        for (const auto& message : m_client->Received["me"]) {
            for (const auto& [id, entity] : message->EntityUpdates) {
                for (const auto& data : entity->UpdatedData) {
                    const auto update = data.As<PlayerPowerStatsUpdateData>();
                    if (!update) continue;
                    for (const auto& stat : update->PowerStats) increases[stat->Type] += stat->Score;
                }
            }
        }
        return increases;
    }
    // The sum over the ship classes stays unrounded, so that callers can add or subtract strengths
    // before they round.
    double ShipStrength(const char* unit, uint32_t count) {
        auto& services = m_game->Live().Services();
        const auto definition = TemplatesOf(services).FindData<UnitDefinitionData>(unit);
        const float scalar = services.GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar();
        double total = 0;
        for (const auto& [shipClass, value] : FleetStrength::CalculateUnitStrength(*definition->Unit, count, scalar)) {
            total += value;
        }
        return total;
    }

    // Optional because it needs the server and session from the base's SetUp; as a member of the
    // derived class it is destroyed before them.
    std::optional<PushClient> m_client;
};

TEST_F(ProfileOrdersTest, APlayersPowerCountsTheBaseAndTheShipsAndTheTotalIsTheSumOfItsParts) {
    const auto metrics = Metrics(m_session->PlayerId.Str());
    ASSERT_TRUE(metrics && metrics->PowerScore);
    const auto& power = *metrics->PowerScore;
    EXPECT_EQ(power.Stats.size(), 5u) << "every part is listed, also those at 0";
    int64_t sum = 0;
    for (const auto& stat : power.Stats) sum += stat->Score;
    EXPECT_EQ(power.PowerScore, sum);

    int64_t levels = 0;
    for (const auto& building : m_game->Live().FindPlayer(m_session->PlayerId.Str())->Buildings) {
        levels += building->Level;
    }
    EXPECT_GT(levels, 0) << "a new player starts with a base";
    EXPECT_EQ(PartOf(power, Part::Buildings), PowerScores::PerBuildingLevel * levels);
    EXPECT_EQ(PartOf(power, Part::Research), 0) << "nothing researched yet";
    // Both strengths are added before the one rounding; rounding each by itself could give another
    // total.
    EXPECT_EQ(PartOf(power, Part::Ships),
              ToLong(FleetStrength::RoundStrength(ShipStrength("ship_dominion_starfighter", 12) +
                                                  ShipStrength("ship_dominion_miner", 4))))
        << "the 12 starfighters and 4 miners at home";
    EXPECT_TRUE(metrics->ContributionScores.empty());
    EXPECT_EQ(Ask("GET", "/player/playerMetricsSummary/nobody").Status, 400);
}

TEST_F(ProfileOrdersTest, ShipsGainedArePushedAsTheIncreaseOfTheirPartAndTheWholeFigureFollows) {
    const std::string me = m_session->PlayerId.Str();
    const int64_t before = Metrics(me)->PowerScore->PowerScore;
    // Drops what arrived earlier, so that the sum covers the grant alone.
    m_client->Received["me"].clear();

    ASSERT_EQ(Ask("PUT", "/debug/item/ship_dominion_starfighter/grant/8").Status, 200);
    // 12 ships at the start and 8 granted make 20. Subtracting whole stacks holds even if strength
    // does not grow in proportion to the count.
    const double gained = ShipStrength("ship_dominion_starfighter", 20) - ShipStrength("ship_dominion_starfighter", 12);
    ASSERT_TRUE(PumpUntil([&] { return PushedIncreases().contains(Part::Ships); })) << "the increase is pushed";
    // The pump stops at the first increase for ships; the wait lets later messages in before the
    // exact checks.
    m_client->AwaitHandled();
    const auto increases = PushedIncreases();
    // The pushed score is whole and the expected gain is not. With rounding to the nearest, totals
    // of 100.4 and 150.6 would give 51 against 50.2.
    EXPECT_NEAR(static_cast<double>(increases.at(Part::Ships)), gained, 1.0);
    EXPECT_EQ(increases.size(), 1u) << "only the part that changed";
    const int64_t after = Metrics(me)->PowerScore->PowerScore;
    EXPECT_EQ(after, before + increases.at(Part::Ships)) << "what was pushed adds up to the whole figure";

    // The client that was told the whole figure hears nothing again of what it already holds.
    m_client->Received["me"].clear();
    m_game->Step();
    m_server->Routes().Answer({"GET", "/health", {}, "", {}});
    m_client->AwaitHandled();
    EXPECT_TRUE(PushedIncreases().empty());
}

}  // namespace
}  // namespace Brask::DevServer
