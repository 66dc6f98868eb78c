/*
 * Makes alliance and governance changes in a running game and checks which mails they leave with
 * each player. Orders go straight to the game's order objects or, where a session matters, through
 * the server's routes; MailsOf and PartOf then read the mails back by type. Each test founds its
 * alliances first, since the names in a mail come from who leads and belongs to what at that
 * moment. Leadership events are settled by game steps: scores are given, the end is reached, and
 * the next step picks the winner and tells whoever was replaced.
 */
#include "devserver/game/governance_mails.h"

#include "components/definitions/galaxy.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/governance_orders.h"
#include "devserver/player_fixture.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel and three more players of the Dominion, "b" (Bram), "c" (Cora) and "d" (Dace), who act through their own
/// orders; Bram also signs in, to answer what is offered to him.
class GovernanceMailsTest : public DevServerPlayerTest {
protected:
    // Bram gets his account through the route because one test needs his session to authorize
    // requests. Cora and Dace are put straight into the world, where "c" and "d" are their ids, so
    // the tests can pass those letters wherever a player id is wanted.
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Bram";
        request->BraskSecret = "two";
        request->Faction = "Dominion";
        request->TesselToken = std::string(64, 'c');
        const Response created =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_bram = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
        // A fatal failure in SetUp keeps the test body from running, so B() is not reached with a
        // null session.
        ASSERT_TRUE(m_bram);
        m_game->Live().AddPlayer("c", "Dominion", "Cora", "");
        m_game->Live().AddPlayer("d", "Dominion", "Dace", "");
    }
    std::string Me() const { return m_session->PlayerId.Str(); }
    std::string B() const { return m_bram->PlayerId.Str(); }
    /// Founds an open alliance of that name led by the player, and gives its id.
    std::string Found(const std::string& player, const char* name) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        request.Description = "For tests";
        EXPECT_EQ(m_game->AlliancesOf(player).Create(request)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        // The id is read from the founder's own record, so founding must also have made the
        // founder a member.
        return m_game->Live().FindPlayer(player)->Alliance.Str();
    }
    // Expects to be let in at once, which suits the open alliances that Found makes. A refusal is
    // recorded but does not end the test.
    void Join(const std::string& player, const std::string& alliance) {
        EXPECT_EQ(m_game->AlliancesOf(player).Join(alliance)->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    }
    // Gives an empty list when there is none of that type, so a test can check that a mail is
    // absent; PartOf would record a failure there.
    std::vector<Mail> MailsOf(const std::string& playerId, const std::string& type) {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(playerId)) {
            if (mail.Type == type) mails.push_back(mail);
        }
        return mails;
    }
    /// The one part of that table of the player's one mail of that type, or null.
    Json PartOf(const std::string& playerId, const char* type, const char* table) {
        const auto mails = MailsOf(playerId, type);
        EXPECT_EQ(mails.size(), 1u) << playerId << " " << type;
        // Null stands for a wrong number of mails as well as for a mail without that table; the
        // check above tells the two apart in the log.
        return mails.size() == 1 ? mails[0].Content.value(table, Json()) : Json();
    }
    // The session decides who gives the order: the same target can be sent as Kestrel with
    // m_session or as Bram with m_bram. The target names everything the order needs, so the body
    // is an empty object.
    Response Put(const Ref<SessionData>& session, std::string target) {
        return m_server->Routes().Answer({"PUT", std::move(target), {{"Authorization", session->Id.Str()}}, "{}", {}});
    }

    Ref<SessionData> m_bram;
};

// The three members go in three ways, one each: Bram leaves, Cora is kicked, and Dace is still
// inside when the alliance is disbanded. Disbanding has to come last, because the other two need
// an alliance that still stands.
TEST_F(GovernanceMailsTest, WhoeverLeavesAnAllianceHearsWhichItWasAndWhoLedItAndTheMailIsKept) {
    const std::string kest = Found(Me(), "KEST");
    for (const std::string& player : {B(), std::string("c"), std::string("d")}) Join(player, kest);
    // Refused while the alliance has other members; it must go on standing for the orders that
    // follow.
    EXPECT_EQ(m_game->AlliancesOf(Me()).Leave()->AllianceLeaveOutcome,
              AllianceOperationStatus::PlayerIsAnAllianceLeader);
    EXPECT_EQ(m_game->AlliancesOf(B()).Leave()->AllianceLeaveOutcome, AllianceOperationStatus::Success);
    EXPECT_EQ(m_game->AlliancesOf(Me()).Kick("c")->AllianceKickOutcome,
              AllianceKickResultData::AllianceKickOutcomeEnum::Success);
    EXPECT_EQ(m_game->AlliancesOf(Me()).Disband()->AllianceDisbandOutcome,
              AllianceDisbandResultData::AllianceDisbandOutcomeEnum::Success);
    // After the restart the mails come from the store, and the alliance they speak of is gone, so
    // its name and leader must have been written into them when they were sent.
    Restart();

    struct Case {
        std::string Player;
        const char* Type;
        const char* Body;
    };
    for (const Case& each : {Case{B(), GovernanceMails::LeftAllianceType, "txt_mail_alliance_left_body"},
                             Case{"c", GovernanceMails::RemovedFromAllianceType, "txt_mail_alliance_removed_body"},
                             Case{"d", GovernanceMails::AllianceDisbandedType, "txt_mail_alliance_disbanded_body"}}) {
        SCOPED_TRACE(each.Type);
        // The whole table is compared, so a field too many fails as well as a wrong one.
        EXPECT_EQ(PartOf(each.Player, each.Type, "PreviousAllianceMail"),
                  (Json{{"name", "KEST"}, {"leader", "Kestrel"}}));
        EXPECT_EQ(PartOf(each.Player, each.Type, "SimpleMail").value("body", ""), each.Body);
        // Counts mails of every type, where PartOf counted one type, so a second notice under
        // another type would show here.
        EXPECT_EQ(m_game->Mail().Of(each.Player).size(), 1u) << "one mail for one departure";
    }
    EXPECT_TRUE(m_game->Mail().Of(Me()).empty())
        << "the leader who disbanded, or whose leave was refused, hears nothing";
}

// Builds a chain in which DACE supports CORA and CORA supports KEST, then breaks its upper link.
// Points are given before the pledges, so that they are there to be counted when the mails are
// written: Cora's 40 and Dace's 2 make the 42 that CORA brings.
TEST_F(GovernanceMailsTest, APledgeAndItsWithdrawalTellThePatronsMembersWhatTheVassalBroughtAndTookAway) {
    const std::string kest = Found(Me(), "KEST");
    Join(B(), kest);
    const std::string cora = Found("c", "CORA");
    const std::string dace = Found("d", "DACE");
    FactionLeadershipEvent event(m_game->Live());
    event.Contribute("c", 40);
    event.Contribute("d", 2);
    // Kestrel's points belong to the patron. If the mail counted the whole coalition, it would say
    // 542 instead of 42.
    event.Contribute(Me(), 500);
    // Dace's alliance pledges to Cora's, which brings both to Kestrel's coalition.
    ASSERT_EQ(m_game->AlliancesOf("d").Pledge(cora)->Status, AllianceOperationStatus::Success);
    ASSERT_EQ(m_game->AlliancesOf("c").Pledge(kest)->Status, AllianceOperationStatus::Success);
    // An ordinary member hears the same as the leader. PartOf wants exactly one mail, so this also
    // shows that DACE's earlier pledge to CORA was not announced to KEST.
    for (const std::string& member : {Me(), B()}) {
        SCOPED_TRACE(member);
        const char* type = GovernanceMails::SupportPledgedType;
        EXPECT_EQ(PartOf(member, type, "AllianceMail"), (Json{{"name", "CORA"}, {"leader", "Cora"}, {"id", cora}}));
        EXPECT_EQ(PartOf(member, type, "ContributionMail"), (Json{{"contribution_points", 42.0}}))
            << "its own and its vassal's";
        EXPECT_EQ(PartOf(member, type, "CoalitionMail"),
                  (Json{{"name", "KEST"}, {"coalition_leader_name", "Kestrel"}}));
    }
    // Cora has one such mail, about DACE; her own pledge to KEST sent her none.
    EXPECT_EQ(PartOf("c", GovernanceMails::SupportPledgedType, "AllianceMail").value("name", ""), "DACE");
    EXPECT_TRUE(MailsOf("d", GovernanceMails::SupportPledgedType).empty()) << "the pledging alliance knows";

    // KEST leads its coalition and has pledged to nobody, so it has no support to withdraw.
    EXPECT_EQ(m_game->AlliancesOf(Me()).Withdraw()->Status, AllianceOperationStatus::InvalidCoalition);
    ASSERT_EQ(m_game->AlliancesOf("c").Withdraw()->Status, AllianceOperationStatus::Success);
    for (const std::string& member : {Me(), B()}) {
        SCOPED_TRACE(member);
        const char* type = GovernanceMails::SupportWithdrawnType;
        // Cora is the one member and DACE the one vassal. Dace is not counted among the members,
        // yet his 2 points are in the 42.
        EXPECT_EQ(PartOf(member, type, "AllianceWithdrawingSupportMail"),
                  (Json{{"moved_contribution_points", 42.0},
                        {"withdrawing_alliance_member_count", 1},
                        {"withdrawing_alliance_vassal_count", 1}}));
        EXPECT_EQ(PartOf(member, type, "AllianceMail").value("name", ""), "CORA");
        EXPECT_EQ(PartOf(member, type, "CoalitionMail"), (Json{{"name", "KEST"}, {"coalition_leader_name", "Kestrel"}}))
            << "the coalition it left";
    }
    EXPECT_TRUE(MailsOf("c", GovernanceMails::SupportWithdrawnType).empty());
    EXPECT_TRUE(MailsOf("d", GovernanceMails::SupportWithdrawnType).empty()) << "its vassal went with it";
}

// Takes one planet through offer, acceptance and removal over the routes. Each step needs the one
// before it: only an open offer can be accepted, and only a governor in office can be removed.
TEST_F(GovernanceMailsTest, APlanetsGovernorshipIsOfferedAcceptedAndRemovedEachWithItsMailToTheGovernor) {
    // Kestrel and Bram lead different alliances, so the "KEST" in the acceptance mail below proves
    // that it names the alliance of the one who awarded the post, not the receiver's.
    Found(Me(), "KEST");
    Found(B(), "BRAM");
    const auto sector = m_game->Live().FindPlayer(Me())->HomeSpaceNode->Sector();
    const std::string sectorId = sector->Id.Str();
    std::string planet;
    for (const auto& node : sector->SpaceNodes) {
        // Takes the first planet that is not the capital, as the capital cannot be offered.
        if (node->IsPlanet && node->Template != sector->SectorDef->CapitalSpaceNode && planet.empty())
            planet = node->Id.Str();
    }
    ASSERT_FALSE(planet.empty());
    // These order objects are made for a single call. What they change lives in the world, which
    // is why the one made below can read the offer that the route made.
    GovernanceOrders(m_game->Live()).AppointSectorGovernor(sectorId, Me());

    ASSERT_EQ(Put(m_session, "/sector/" + sectorId + "/governor/appoint/" + planet + "/" + B()).Status, 200);
    const auto offers = MailsOf(B(), GovernanceMails::GovernorshipOfferType);
    ASSERT_EQ(offers.size(), 1u);
    const Json& offer = offers[0].Content.at("GovernorshipOfferMail");
    // Has to be read now, while the offer is open, as accepting it closes it.
    const int64_t expiry = GovernanceOrders(m_game->Live()).OfferOf(planet)->ExpiresAt;
    EXPECT_EQ(offer.at("id"), planet);
    EXPECT_EQ(offer.at("type"), "SpaceNode");
    EXPECT_EQ(offer.at("faction"), "Dominion");
    EXPECT_EQ(offer.at("expiry_time"), expiry);
    EXPECT_EQ(offers[0].ExpiresAt, expiry) << "the mail lasts as long as the offer";
    EXPECT_EQ(offers[0].Content.at("SpaceNodeMail").at("id"), planet);
    // A refused offer sends nothing.
    ASSERT_EQ(Put(m_session, "/sector/" + sectorId + "/governor/appoint/" + planet + "/" + B()).Status, 200);
    // The repeated request is answered 200 like the first, so the status does not show the
    // refusal; the unchanged count does.
    EXPECT_EQ(MailsOf(B(), GovernanceMails::GovernorshipOfferType).size(), 1u);

    ASSERT_EQ(Put(m_bram, "/governorship/accept/" + planet).Status, 200);
    // The coalition is empty because neither alliance has pledged to another.
    EXPECT_EQ(PartOf(B(), GovernanceMails::PlanetGovernorshipReceivedType, "ReceivingPlanetGovernorshipMail"),
              (Json{{"player_awarding", "Kestrel"}, {"alliance", "KEST"}, {"coalition", ""}}));

    // Works because Kestrel was appointed moments ago: a sector's governor can remove planetary
    // governors only for a limited time after the appointment.
    ASSERT_EQ(Put(m_session, "/sector/governor/kick/" + planet).Status, 200);
    const Json lost = PartOf(B(), GovernanceMails::PlanetGovernorshipLostType, "LostPlanetGovernorshipMail");
    // The "?" would stand for a missing field, so this asks for one that is present and empty.
    EXPECT_EQ(lost.value("new_governor", "?"), "") << "nobody governs it now";
    EXPECT_EQ(PartOf(B(), GovernanceMails::PlanetGovernorshipLostType, "SpaceNodeMail").value("id", ""), planet);
    EXPECT_TRUE(m_game->Mail().Of(Me()).empty());
}

// In the sector BRAM has 30 + 20 = 50 points against KEST's 10, and Bram's 30 beat Cora's 20
// within the alliance. In the faction only Bram scores, with 90.
TEST_F(GovernanceMailsTest, ASectorsAndAFactionsLeadershipEventTellTheFormerGovernorAndLeaderWhoTookOver) {
    Found(Me(), "KEST");
    const std::string bram = Found(B(), "BRAM");
    Join("c", bram);
    const std::string dace = Found("d", "DACE");
    // The pledge makes the winner's alliance and coalition differ, so the mails must keep "BRAM"
    // and "DACE" apart.
    ASSERT_EQ(m_game->AlliancesOf(B()).Pledge(dace)->Status, AllianceOperationStatus::Success);
    auto& world = m_game->Live();
    m_game->Step();
    const auto sector = world.FindPlayer(Me())->HomeSpaceNode->Sector();
    ASSERT_TRUE(sector->LeadershipEventInterval) << "the home sector's event runs";
    // Both posts are given to Kestrel by hand, so that each event has somebody to replace.
    GovernanceOrders(world).AppointSectorGovernor(sector->Id.Str(), Me());
    world.Galaxy()->DominionLeader = String(Me());

    // Bram's alliance outscores Kestrel's in both events; Bram gave the most of it in the sector.
    sector->LeadershipEventInterval->GalaxyTimeEndDate = world.CurrentTime() - 1;
    // The event's end already lies a millisecond back, yet scores still count until a step settles
    // it.
    SectorLeadershipEvents(world).Contribute(Me(), sector->Id.Str(), 10);
    SectorLeadershipEvents(world).Contribute(B(), sector->Id.Str(), 30);
    SectorLeadershipEvents(world).Contribute("c", sector->Id.Str(), 20);
    FactionLeadershipEvent(world).Contribute(B(), 90);
    // The faction's end is reached by moving the clock instead, so the one step below settles both
    // events.
    world.AdvanceClock(std::chrono::milliseconds(world.FactionLeadershipEventEnd() - world.CurrentTime()));
    m_game->Step();

    ASSERT_EQ(GovernanceOrders(world).SectorGovernorOf(sector->Id.Str()), B());
    EXPECT_EQ(PartOf(Me(), GovernanceMails::SectorGovernorshipLostType, "LostSectorGovernorshipMail"),
              (Json{{"new_governor", "Bram"}, {"alliance", "BRAM"}, {"coalition", "DACE"}}));
    EXPECT_EQ(PartOf(Me(), GovernanceMails::SectorGovernorshipLostType, "SectorMail").value("id", ""),
              sector->Id.Str());
    ASSERT_EQ(world.Galaxy()->DominionLeader, String(B()));
    EXPECT_EQ(PartOf(Me(), GovernanceMails::FactionLeadershipLostType, "LostFactionLeadershipMail"),
              (Json{{"new_leader", "Bram"}, {"alliance", "BRAM"}, {"coalition", "DACE"}}));
    EXPECT_TRUE(MailsOf(B(), GovernanceMails::SectorGovernorshipLostType).empty());
    EXPECT_TRUE(MailsOf(B(), GovernanceMails::FactionLeadershipLostType).empty());

    // The next events, which nobody outscores Bram in, keep him and send nothing more.
    sector->LeadershipEventInterval->GalaxyTimeEndDate = world.CurrentTime() - 1;
    SectorLeadershipEvents(world).Contribute(B(), sector->Id.Str(), 5);
    m_game->Step();
    // The first event's mail is still in the box, so a count of one means that the second event
    // added none.
    EXPECT_EQ(MailsOf(Me(), GovernanceMails::SectorGovernorshipLostType).size(), 1u);
}

// An event that no alliance scores in leaves the faction with no leader: its former leader hears that, and is not told
// that another player took over.
TEST_F(GovernanceMailsTest, AFactionEventThatNoAllianceScoresInTellsItsLeaderThatTheFactionHasNone) {
    // The alliance exists but scores nothing, so the event has a possible winner and still ends
    // without one.
    Found(Me(), "KEST");
    auto& world = m_game->Live();
    m_game->Step();
    world.Galaxy()->DominionLeader = String(Me());
    world.AdvanceClock(std::chrono::milliseconds(world.FactionLeadershipEventEnd() - world.CurrentTime()));
    m_game->Step();

    // An empty String is how the galaxy holds that a faction has no leader.
    ASSERT_EQ(world.Galaxy()->DominionLeader, String());
    EXPECT_TRUE(MailsOf(Me(), GovernanceMails::FactionLeadershipLostType).empty());
    EXPECT_EQ(PartOf(Me(), GovernanceMails::FactionLeadershipVacatedType, "FactionMail"),
              (Json{{"faction", "Dominion"}}));
    EXPECT_EQ(PartOf(Me(), GovernanceMails::FactionLeadershipVacatedType, "SimpleMail").value("body", ""),
              "txt_mail_faction_leadership_vacated_body");
}

}  // namespace
}  // namespace Brask::DevServer
