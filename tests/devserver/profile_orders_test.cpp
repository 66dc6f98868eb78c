#include "devserver/player_fixture.h"

namespace Brask::DevServer {
namespace {

class ProfileOrdersTest : public DevServerPlayerTest {
protected:
    Response Get(const std::string& target) {
        return m_server->Routes().Answer({"GET", target, {{"Authorization", m_session->Id.Str()}}, "", {}});
    }
};

TEST_F(ProfileOrdersTest, AProfileReadsTheFiguresOfAKnownPlayerOnly) {
    const Response mine = Get("/player/playerMetricsSummary/" + m_session->PlayerId.Str());
    ASSERT_EQ(mine.Status, 200) << mine.Body;
    const auto metrics = Serializer::Deserialize<Ref<PlayerMetricsSummaryData>>(mine.Body);
    ASSERT_TRUE(metrics && metrics->PowerScore);
    EXPECT_EQ(metrics->PowerScore->PowerScore, 0);
    EXPECT_TRUE(metrics->ContributionScores.empty());
    EXPECT_EQ(Get("/player/playerMetricsSummary/nobody").Status, 400);
}

}  // namespace
}  // namespace Brask::DevServer
