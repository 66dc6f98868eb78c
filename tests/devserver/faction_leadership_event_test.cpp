#include "components/messages/governance.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/player_fixture.h"
#include "network/messages/message_parser.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/galaxy_fb_builder.h"

namespace Brask::DevServer {
namespace {

/// Kestrel leads "KEST" with "c"; "b" leads "BBBB" with "d", pledged to Kestrel's; "e" of the Dominion and "ins" of
/// the Insurgency are in no alliance.
class FactionLeadershipEventTest : public DevServerPlayerTest {
protected:
    static constexpr int64_t Week = 604'800'000;

    void SetUp() override {
        DevServerPlayerTest::SetUp();
        for (const char* other : {"b", "c", "d", "e"}) m_game->Live().AddPlayer(other, "Dominion", other, "");
        m_game->Live().AddPlayer("ins", "Insurgency", "ins", "");
        m_kest = Found(Me(), "KEST");
        m_bbbb = Found("b", "BBBB");
        Join("c", Me(), m_kest);
        Join("d", "b", m_bbbb);
        EXPECT_EQ(m_game->AlliancesOf("b").Pledge(m_kest)->Status, AllianceOperationStatus::Success);
        m_game->Step();
    }
    std::string Me() const { return m_session->PlayerId.Str(); }
    std::string Found(const std::string& player, const char* name) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        request.Description = "For tests";
        m_game->AlliancesOf(player).Create(request);
        return m_game->Live().FindPlayer(player)->Alliance.Str();
    }
    void Join(const std::string& player, const std::string& leader, const std::string& alliance) {
        EXPECT_EQ(m_game->AlliancesOf(player).Apply(alliance)->SubmitResult, AllianceOperationStatus::Success);
        m_game->AlliancesOf(leader).Review(player, true);
        ASSERT_EQ(m_game->Live().FindPlayer(player)->Alliance.Str(), alliance);
    }
    template <class Record>
    Ref<Record> Get(const std::string& target) {
        const Response answer =
            m_server->Routes().Answer({"GET", target, {{"Authorization", m_session->Id.Str()}}, "", {}});
        EXPECT_EQ(answer.Status, 200) << target << ": " << answer.Body;
        return Serializer::Deserialize<Ref<Record>>(answer.Body);
    }
    static std::vector<std::pair<std::string, double>> Scores(const std::vector<Ref<LeaderBoardEntryData>>& entries) {
        std::vector<std::pair<std::string, double>> scores;
        for (const auto& entry : entries) scores.emplace_back(entry->Id.Str(), entry->Score);
        return scores;
    }
    /// The galaxy's leaders as its view shows them to Kestrel.
    Ref<FactionLeadershipData> ShownLeadership() {
        const auto stream = m_game->Live().Snapshot(Me(), "/brask/galaxy");
        if (!stream) return nullptr;
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(ByteSpan(*stream), type);
        const auto galaxy = message->EntityUpdates.Find(std::string_view(GalaxyFBBuilder::FTUE_GALAXY_ID));
        if (!galaxy) return nullptr;
        for (const auto& data : (*galaxy)->UpdatedData) {
            if (const auto leadership = data.As<FactionLeadershipData>()) return leadership;
        }
        return nullptr;
    }
    std::vector<Mail> ResultMails(const std::string& playerId) {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(playerId)) {
            if (mail.Type == EventMails::FactionLeadershipEventType) mails.push_back(mail);
        }
        return mails;
    }
    int64_t Credits(const std::string& playerId) {
        const auto stack = m_game->Live().FindPlayer(playerId)->Inventory->GetItemStack("credits");
        return stack ? stack->Count : 0;
    }
    void EndTheEvent() {
        auto& world = m_game->Live();
        world.AdvanceClock(std::chrono::milliseconds(world.FactionLeadershipEventEnd() - world.CurrentTime()));
        m_game->Step();
    }

    std::string m_kest, m_bbbb;
};

TEST_F(FactionLeadershipEventTest, ThePointsOfAnAlliancesMembersRankItAndItsLeaderLeadsTheFactionAtTheEnd) {
    FactionLeadershipEvent event(m_game->Live());
    for (const auto& [player, points] : std::vector<std::pair<std::string, int64_t>>{
             {Me(), 40}, {"c", 30}, {"b", 20}, {"d", 1200}, {"e", 15}, {"ins", 5}, {"c", -3}}) {
        event.Contribute(player, points);
    }
    // The faction's board ranks the alliances by what their members gave, and tells Kestrel her own points.
    const auto board = Get<LeaderBoardAllianceViewData>("/factionLeadership/leaderboard/0");
    EXPECT_EQ(Scores(board->Entries), (std::vector<std::pair<std::string, double>>{{m_bbbb, 1220}, {m_kest, 70}}));
    EXPECT_EQ(board->AllianceSummaries.at(0)->Id.EntityId().Id(), m_bbbb) << "summaries pair with entries";
    EXPECT_EQ(board->IndividualPlayerContribution, 40);
    const auto unaligned = Get<LeaderboardPlayerViewData>("/factionLeadership/leaderboard/unaligned/0");
    EXPECT_EQ(Scores(unaligned->Entries), (std::vector<std::pair<std::string, double>>{{"e", 15}}))
        << "the other faction's player is on its own board";
    // What a place is made of, and each member's part, which the alliance's screens add up.
    const auto breakdown = Get<FactionLeadershipEntryBreakdownData>("/factionLeadership/leaderboard/breakdown/" + Me());
    EXPECT_EQ(breakdown->PlayerSoloScore, 40);
    EXPECT_EQ(breakdown->AllianceSoloScore, 70);
    EXPECT_EQ(Scores(breakdown->VassalAlliances), (std::vector<std::pair<std::string, double>>{{m_bbbb, 1220}}));
    std::map<std::string, float> members;
    const auto details = m_game->AlliancesOf(Me()).Details(m_bbbb);
    for (const auto& member : details->Members) members[member->Id.EntityId().Id().Str()] = member->FleContribution;
    EXPECT_EQ(members, (std::map<std::string, float>{{"b", 20}, {"d", 1200}}));

    // The points are kept across a restart. At the end, the leader of the top alliance leads the faction, not its
    // best contributor; a faction whose alliances scored nothing has no leader.
    Restart();
    const int64_t end = m_game->Live().FactionLeadershipEventEnd();
    // "e" has the same base as "d", which fills its stores alike as the week goes by.
    const int64_t ahead = Credits("d") - Credits("e");
    EndTheEvent();
    const auto leadership = ShownLeadership();
    ASSERT_TRUE(leadership);
    EXPECT_EQ(leadership->DominionLeader.EntityId().Id(), "b");
    EXPECT_EQ(leadership->DominionLeaderContribution, 20);
    EXPECT_TRUE(leadership->CommonwealthLeader.IsEmpty());
    EXPECT_EQ(leadership->NextEventEndTime, end + Week);
    const auto governorships = m_game->AlliancesOf(Me()).Summary(m_bbbb)->Governorships;
    ASSERT_EQ(CountOf(governorships), 1) << "the leader's alliance holds the faction";
    EXPECT_EQ(governorships[0]->GovernorshipType, GovernorshipTypeEnum::Faction);
    EXPECT_EQ(governorships[0]->IncumbentPlayerEntityId.EntityId().Id(), "b");

    // Each who took part hears the board of alliances, named by their leaders, and its own place and points; the
    // players of no alliance come after the alliances. 1200 points reach the two lowest tiers.
    struct Case {
        std::string player;
        int rank, size;
        double score;
        std::vector<std::string> entries;
        std::vector<std::string> tiers;
    };
    const std::vector<std::string> leaders{"b", Me()};
    for (const auto& c :
         std::vector<Case>{{Me(), 1, 3, 40, leaders, {}},
                           {"d", 0, 3, 1200, leaders, {"txt_prize_tier_silver", "txt_prize_tier_bronze"}},
                           {"e", 2, 3, 15, leaders, {}},
                           {"ins", 0, 1, 5, {}, {}}}) {
        const auto mails = ResultMails(c.player);
        ASSERT_EQ(mails.size(), 1u) << c.player;
        const Json& standings = mails[0].Content.at("FactionLeadershipMail").at("top_entries");
        EXPECT_EQ(standings.at("player_rank"), c.rank) << c.player;
        EXPECT_EQ(standings.at("leaderboard_size"), c.size) << c.player;
        EXPECT_EQ(standings.at("player_score"), c.score) << c.player;
        std::vector<std::string> entries, tiers;
        for (const auto& entry : standings.at("entries")) entries.push_back(entry.at("id"));
        EXPECT_EQ(entries, c.entries) << c.player;
        if (mails[0].Content.contains("ContributionRewardsMail")) {
            for (const auto& tier : mails[0].Content.at("ContributionRewardsMail").at("rewards"))
                tiers.push_back(tier.at("label"));
        }
        EXPECT_EQ(tiers, c.tiers) << c.player;
    }
    EXPECT_EQ(Credits("d") - Credits("e"), ahead + 3000 + 6000);

    // The next event starts from nothing, and ends once.
    FactionLeadershipEvent next(m_game->Live());
    EXPECT_EQ(next.ContributionOf("d"), 0);
    EXPECT_EQ(Get<LeaderBoardAllianceViewData>("/factionLeadership/leaderboard/0")->Entries.at(0)->Score, 0);
    m_game->Step();
    EXPECT_EQ(ResultMails("d").size(), 1u);
    next.Contribute("e", 50);
    EndTheEvent();
    EXPECT_TRUE(ShownLeadership()->DominionLeader.IsEmpty()) << "no alliance scored";
    EXPECT_TRUE(m_game->AlliancesOf(Me()).Summary(m_bbbb)->Governorships.empty());
}

}  // namespace
}  // namespace Brask::DevServer
