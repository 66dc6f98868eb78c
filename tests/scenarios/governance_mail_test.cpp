/*
 * Plays out changes of alliances, coalitions and governorships on the dev server and checks the
 * mail that Kestrel then finds in the client. The tests share one cycle: orders change the live
 * world inside m_server.Invoke, OpenTheMail waits until the mail is on the server and among the
 * client's entities and opens it, and the assertions read labels of the mail screen by their scene
 * path. EnterGame has to come first, since it fills m_player and adds the other players whom the
 * orders name. Each test ends by requiring that m_log holds no errors.
 */
#include <gmock/gmock.h>

#include "components/definitions/galaxy.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/governance_mails.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game_backend.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/alliance/alliance_membership_models.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

#include "scenarios/social_scenario.h"

namespace Brask {
namespace {

/// The mail of alliances, coalitions and governorships, as the dev server sends it when its world changes: Kestrel
/// and the players beside her, Bram ("b"), Cora ("c") and Dace ("d") of the Dominion, act, and Kestrel reads what the
/// server told her.
class GovernanceMailScenario : public SocialScenario {
protected:
    // Must run first in a test: m_player is empty until it does, and orders given as "b", "c" or
    // "d" name players who join the world here. The menus are closed last, so that the test starts
    // with the HUD within reach.
    void EnterGame() {
        EnterTheGame();
        // A fatal assertion leaves only the function it stands in, so a failed start has to be
        // asked for here; going on would look up the local player of a game that was not entered.
        if (HasFatalFailure()) return;
        m_player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            world.AddPlayer("b", "Dominion", "Bram", "");
            world.AddPlayer("c", "Dominion", "Cora", "");
            world.AddPlayer("d", "Dominion", "Dace", "");
        });
        CloseMenus();
    }
    /// A task's dialogue, the tutorial it leaves and any open menu are put away.
    void CloseMenus() {
        constexpr const char* Next = "DialogueMenu/Box/Buttons/NextButton";
        constexpr const char* Tutorial = "TutorialPanel/Card/AdvanceTutorialButton";
        // Each turn does one thing: a dialogue is tapped forward while its button can be seen,
        // another menu is asked to close, and a dialogue without a visible button is merely given
        // time. Thirty turns of ten steps bound the loop at 300 steps, so a menu that stays open
        // fails the assertion below and does not hang the test.
        for (int turn = 0; turn < 30 && !IsIn("global", "Closed"); ++turn) {
            if (IsIn("global", "Dialogue") && CanSee(Next)) {
                Tap(Next);
            } else if (!IsIn("global", "Dialogue")) {
                Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
            }
            Step(10);
        }
        // At most five pages are tapped away, and the loop ends as soon as the button is out of
        // sight; without a tutorial it does nothing.
        for (int page = 0; page < 5 && CanSee(Tutorial); ++page) {
            Tap(Tutorial);
            Step(10);
        }
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    }
    /// A player's orders of the alliances, on the server's thread.
    template <class Order>
    auto As(const std::string& player, Order order) {
        // The type is taken from what the order returns for an AllianceOrders, so it has to be
        // default constructible and assignable. The Invoke below fills the result, and reading it
        // afterwards relies on Invoke returning once its function has run.
        decltype(order(std::declval<DevServer::AllianceOrders&>())) result;
        m_server.Invoke([&] {
            // A named object, since the orders are taken by reference and a temporary would not
            // bind to it.
            auto orders = m_server.Game().AlliancesOf(player);
            result = order(orders);
        });
        return result;
    }
    /// Founds an open alliance of that name led by the player; gives its id.
    std::string Found(const std::string& player, const char* name) {
        const auto created = As(player, [&](auto& orders) {
            CreateAllianceRequestData request;
            request.DisplayName = name;
            request.Description = "For tests";
            return orders.Create(request);
        });
        EXPECT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        std::string id;
        // The id comes from the player's live record, where the founding has just put it; the
        // result of Create is checked for its outcome alone.
        m_server.Invoke([&] { id = m_server.Game().Live().FindPlayer(player)->Alliance.Str(); });
        return id;
    }
    void Join(const std::string& player, const std::string& alliance) {
        // Relies on the alliance taking members without approval, as one made by Found does: the
        // join has to succeed at once.
        EXPECT_EQ(As(player, [&](auto& orders) { return orders.Join(alliance); })->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    }
    /// How many mails of that type the player has on the server.
    size_t MailsOnServer(const char* type) {
        size_t count = 0;
        m_server.Invoke([&] {
            // The comparison adds 0 or 1, so three mails of which two have the type count as 2.
            for (const auto& mail : m_server.Game().Mail().Of(m_player)) count += mail.Type == type;
        });
        return count;
    }
    /// Waits for the mail of that type, then opens the mailbox from the HUD and the newest mail, which is it.
    void OpenTheMail(const char* type) {
        // There are two waits, as the mail is on the server before the client hears of it. Both
        // are content with any mail of the type, and one left from earlier would satisfy them at
        // once, so a test that causes the same type twice waits for the count instead.
        ASSERT_TRUE(Await([&] { return MailsOnServer(type) > 0; })) << type << "; " << Log();
        ASSERT_TRUE(Await([&] {
            for (const auto& mail : Services().EntityManager()->GetEntitiesWithData<MailData>()) {
                if (mail->Current<MailData>()->MailType == type) return true;
            }
            return false;
        })) << type
            << " reaches the client; " << Log();
        // The mail opened before may still be on screen; it is put away so that the HUD's mail
        // button can be tapped.
        CloseMenus();
        Tap("Hud/Menus/Mail/HudButton_Mail");
        // The path fits every row alike and names no index, so no other mail may arrive after the
        // one that the caller asks for.
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    }
    // Needs a path that exists, as the label is used without a check. Where a widget may be
    // missing, ask Shows first or wait with AwaitText.
    static String Text(std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); }
    static bool Shows(const std::string& path) {
        // Absent and merely hidden both give false: an object under an inactive parent does not
        // count as shown.
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    }
    /// The text of a label once it is shown.
    [[nodiscard]] bool AwaitText(const std::string& path, std::string_view text) {
        // Shows stands first because Text needs an existing label; the && skips the reading while
        // the widget is not there yet.
        return Await([&] { return Shows(path) && Text(path) == text; });
    }
    static String Translated(std::string_view id) {
        return Services().GetProvider<ILocalizationService>()->Translate(id);
    }
    static String Title() { return Text("SelectedMailMenu/Body/Mail/Title"); }
    static String Subject() { return Text("SelectedMailMenu/Body/Mail/Subject"); }
    // Found by the widget's name alone and not below SelectedMailMenu, so it relies on no other
    // SimpleWidget(Clone) being found first.
    static String Body() { return Text("SimpleWidget(Clone)/Body"); }

    std::string m_player;
};

// Runs three ways out of the same alliance: Kestrel leaves, Bram removes her, or he disbands it.
// The mail has to name the alliance and its leader even when the alliance no longer exists, as
// after the disbanding.
TEST_F(GovernanceMailScenario, LeavingBeingRemovedFromAndLosingADisbandedAllianceEachSayWhichAllianceItWas) {
    EnterGame();
    // Title and Subject are the words as shown, while Body is a translation id that goes through
    // Translated before it is compared.
    struct Case {
        const char* Type;
        std::function<void(const std::string& alliance)> Event;
        const char* Title;
        std::string Subject;
        const char* Body;
    };
    // The events are handed the alliance's id but leave it unused, as these orders act on the
    // alliance that the acting player is in.
    const std::vector<Case> cases{
        {DevServer::GovernanceMails::LeftAllianceType,
         [&](const std::string&) { As(m_player, [](auto& orders) { return orders.Leave(); }); }, "Alliance Left",
         "You left BRAM", "txt_mail_alliance_left_body"},
        {DevServer::GovernanceMails::RemovedFromAllianceType,
         [&](const std::string&) { As("b", [&](auto& orders) { return orders.Kick(m_player); }); },
         "Removed from Alliance", "You were removed from BRAM", "txt_mail_alliance_removed_body"},
        {DevServer::GovernanceMails::AllianceDisbandedType,
         [&](const std::string&) { As("b", [](auto& orders) { return orders.Disband(); }); }, "Alliance Disbanded",
         "BRAM was disbanded", "txt_mail_alliance_disbanded_body"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Type);
        const std::string bram = Found("b", "BRAM");
        Join(m_player, bram);
        each.Event(bram);
        // OpenTheMail's own assertions end just that function; the macro ends the test too, before
        // labels of an unopened mail are read.
        ASSERT_NO_FATAL_FAILURE(OpenTheMail(each.Type));
        EXPECT_TRUE(AwaitText("PreviousAllianceWidget(Clone)/Alliance/Value", "BRAM")) << Log();
        EXPECT_EQ(Text("PreviousAllianceWidget(Clone)/Leader/Value"), "Bram");
        EXPECT_EQ(Title(), each.Title);
        EXPECT_EQ(Subject(), each.Subject);
        EXPECT_EQ(Body(), Translated(each.Body));
        // Compares the characters and not the pointers, which two equal literals need not share.
        if (each.Type == std::string_view(DevServer::GovernanceMails::RemovedFromAllianceType)) {
            Step(10);
            SaveScreenshot("mail_alliance_removed");
        }
        // Bram founds his alliance anew for the next case.
        if (each.Type != std::string_view(DevServer::GovernanceMails::AllianceDisbandedType)) {
            // Kestrel is out of BRAM by now in the first two cases, so he disbands it without her;
            // in the third it is already gone.
            As("b", [](auto& orders) { return orders.Disband(); });
        }
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Follows one contribution through both mails: Cora's 40 and Dace's 2 make 42 when her alliance
// joins Kestrel's coalition, and the same 42 when it goes.
TEST_F(GovernanceMailScenario, AnAllianceThatPledgesAndThenWithdrawsItsSupportIsNamedWithWhatItBroughtAndTookAway) {
    EnterGame();
    const std::string kest = Found(m_player, "KEST");
    const std::string cora = Found("c", "CORA");
    Found("d", "DACE");
    m_server.Invoke([&] {
        // Scored before the pledges, so that the points are there when the mail about the pledge
        // is written.
        DevServer::FactionLeadershipEvent event(m_server.Game().Live());
        event.Contribute("c", 40);
        event.Contribute("d", 2);
    });
    // Dace pledges to Cora before Cora pledges to Kestrel. In the other order Cora's pledge would
    // be made without him, and its mail could not count his 2.
    ASSERT_EQ(As("d", [&](auto& orders) { return orders.Pledge(cora); })->Status, AllianceOperationStatus::Success);
    ASSERT_EQ(As("c", [&](auto& orders) { return orders.Pledge(kest); })->Status, AllianceOperationStatus::Success);

    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::SupportPledgedType));
    ASSERT_TRUE(AwaitText("AllianceWidget(Clone)/Alliance/Value", "CORA")) << Log();
    EXPECT_EQ(Text("AllianceWidget(Clone)/Leader/Value"), "Cora");
    EXPECT_EQ(Text("ContributionWidget(Clone)/Contribution/Value"), "42") << "its own and its vassal's contribution";
    const auto withTheAlliance = Model<PrimitiveModel>("SelectedMail.Alliance.Contribution");
    ASSERT_TRUE(withTheAlliance) << "the contribution goes with the alliance that brings it";
    EXPECT_EQ(withTheAlliance->AsString(), "42");
    EXPECT_EQ(Text("CoalitionWidget(Clone)/Coalition/Value"), "KEST") << "the coalition it joined";
    EXPECT_EQ(Text("CoalitionWidget(Clone)/Leader/Value"), "Kestrel");
    EXPECT_EQ(Title(), "Support Pledged");
    EXPECT_EQ(Subject(), "CORA pledged its support");
    EXPECT_FALSE(Shows("SupportWithdrawnWidget(Clone)"));
    Step(10);
    SaveScreenshot("mail_support_pledged");

    ASSERT_EQ(As("c", [](auto& orders) { return orders.Withdraw(); })->Status, AllianceOperationStatus::Success);
    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::SupportWithdrawnType));
    ASSERT_TRUE(AwaitText("SupportWithdrawnWidget(Clone)/Contribution/Value", "42")) << Log();
    // Cora is the sole member of CORA and DACE its sole vassal, hence 1 and 1.
    EXPECT_EQ(Text("SupportWithdrawnWidget(Clone)/Members/Value"), "1");
    EXPECT_EQ(Text("SupportWithdrawnWidget(Clone)/Vassals/Value"), "1") << "Dace's alliance went with it";
    EXPECT_EQ(Text("AllianceWidget(Clone)/Alliance/Value"), "CORA");
    EXPECT_FALSE(Shows("ContributionWidget(Clone)")) << "the contribution moved is told once, below";
    EXPECT_EQ(Text("CoalitionWidget(Clone)/Coalition/Value"), "KEST") << "the coalition it left";
    EXPECT_EQ(Subject(), "CORA withdrew its support");
    Step(10);
    SaveScreenshot("mail_support_withdrawn");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Walks one planet through its offer, acceptance, removal and second offer. Bram acts as the
// sector's governor and Kestrel as the alliance leader who is asked; Cora is in KEST so that
// somebody can take over the lead at the end.
TEST_F(GovernanceMailScenario, APlanetOfferedAcceptedAndRemovedIsMailedAndTheOffersMailGoesWithTheLeadership) {
    EnterGame();
    const std::string kest = Found(m_player, "KEST");
    Join("c", kest);
    Found("b", "BRAM");
    std::string sectorId, planetId, planetName;
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        const auto sector = game.Live().FindPlayer(m_player)->HomeSpaceNode->Sector();
        sectorId = sector->Id.Str();
        for (const auto& node : sector->SpaceNodes) {
            // Takes the first planet that is not the sector's capital; the test for an empty
            // planetId keeps later ones from replacing it. There may be none, which the assertion
            // after the Invoke catches.
            if (node->IsPlanet && node->Template != sector->SectorDef->CapitalSpaceNode && planetId.empty()) {
                planetId = node->Id.Str();
                // For now this is a translation id made from the template: a template "x" would
                // give "txt_x_name". It is translated after the Invoke, with the client's
                // localization service.
                planetName = "txt_" + node->Template.Str() + "_name";
            }
        }
        game.Governance().AppointSectorGovernor(sectorId, "b");
    });
    ASSERT_FALSE(planetId.empty());
    planetName = Translated(planetName).Str();
    const auto offer = [&] {
        m_server.Invoke([&] {
            EXPECT_EQ(m_server.Game()
                          .Governance()
                          .AppointPlanetaryGovernor("b", sectorId, planetId, m_player)
                          ->AppointOutcome,
                      AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success);
        });
    };

    // Bram, who governs the sector, offers Kestrel a planet of it.
    offer();
    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::GovernorshipOfferType));
    ASSERT_TRUE(AwaitText("GovernorshipOfferWidget(Clone)/Place/Value", planetName)) << Log();
    EXPECT_EQ(Text("GovernorshipOfferWidget(Clone)/Title/Value"), "Planetary Governor");
    EXPECT_FALSE(Text("GovernorshipOfferWidget(Clone)/Expiry/Value").IsNullOrEmpty()) << "the time to answer";
    EXPECT_EQ(Subject().Str(), "You are offered " + planetName);
    Step(10);
    SaveScreenshot("mail_governorship_offer");

    // She accepts; the mail names who awarded it, with his alliance.
    m_server.Invoke([&] {
        // Reply gives the planet's sector back through this argument; nothing here needs it.
        std::string sector;
        EXPECT_EQ(m_server.Game().Governance().Reply(m_player, planetId, true, sector)->GovernorshipReplyStatus,
                  GovernorshipReplyResultData::GovernorshipReplyStatusEnum::Success);
    });
    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::PlanetGovernorshipReceivedType));
    // The widget can be on show before it has its name, so the wait asks for both.
    ASSERT_TRUE(Await([] {
        return Shows("AwardedByWidget(Clone)/Leader/Value") &&
               !Text("AwardedByWidget(Clone)/Leader/Value").IsNullOrEmpty();
    })) << Log();
    EXPECT_THAT(Text("AwardedByWidget(Clone)/Leader/Value").Str(),
                testing::AllOf(testing::HasSubstr("Bram"), testing::HasSubstr("BRAM")));
    EXPECT_EQ(Subject().Str(), "You now govern " + planetName);
    EXPECT_EQ(Title(), "Governorship Granted");

    // Bram removes her: nobody governs it now, so the mail names no new governor.
    m_server.Invoke([&] {
        std::string sector;
        EXPECT_EQ(m_server.Game().Governance().KickPlanetaryGovernor("b", planetId, sector)->KickOutcome,
                  KickPlanetaryGovernorResultData::KickOutcomeEnum::Success);
    });
    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::PlanetGovernorshipLostType));
    ASSERT_TRUE(AwaitText("SelectedMailMenu/Body/Mail/Subject", "You no longer govern " + planetName)) << Log();
    EXPECT_EQ(Body(), Translated("txt_mail_planet_governorship_lost_body"));
    EXPECT_FALSE(Shows("NewLeaderWidget(Clone)"));

    // Offered the planet again, she hands her alliance's leadership to Cora, whom the offer was not made to: the
    // offer's mail is deleted, on the server too.
    offer();
    // Two and not one: the mail of the first offer is still in the mailbox although that offer was
    // accepted, so a wait for one would pass before the second arrives.
    ASSERT_TRUE(Await([&] { return MailsOnServer(DevServer::GovernanceMails::GovernorshipOfferType) == 2; })) << Log();
    CloseMenus();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    std::string row;
    ASSERT_TRUE(Await([&] {
        const auto members = Model<ListModelCollection>("Alliance.AllianceMembers");
        for (int i = 0; members && i < members->Count(); ++i) {
            const auto member = members->Item(i).As<AlliancePlayerRowModel>();
            // Cora's row is found by her player id, with no assumption about her place in the
            // list; the index then goes into the path whose Promote action is tapped.
            if (member && member->PlayerId().Id() == "c") row = fmt::format("Alliance.AllianceMembers[{}].Player", i);
        }
        return !row.empty();
    })) << Log();
    TapAction(row, "Promote");
    Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
    ASSERT_TRUE(Await([] { return !Services().GetProvider<ILocalPlayerService>()->IsLocalPlayerAllianceLeader(); }))
        << Log();
    EXPECT_TRUE(Await([&] { return MailsOnServer(DevServer::GovernanceMails::GovernorshipOfferType) == 0; }))
        << "both offers' mails; " << Log();
    EXPECT_TRUE(
        Await([] { return Services().EntityManager()->GetEntitiesWithData<GovernorshipOfferMailData>().empty(); }));
    EXPECT_EQ(MailsOnServer(DevServer::GovernanceMails::PlanetGovernorshipLostType), 1u) << "the rest is kept";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Takes first the sector and then the faction from Kestrel by events that Bram's alliance wins,
// and at last the faction by an event that nobody wins. BRAM is pledged to DACE so that the new
// leader's line has a coalition to name.
TEST_F(GovernanceMailScenario, ASectorAndAFactionThatPassToAnotherPlayerNameTheirNewLeader) {
    EnterGame();
    Found(m_player, "KEST");
    const std::string bram = Found("b", "BRAM");
    const std::string dace = Found("d", "DACE");
    ASSERT_EQ(As("b", [&](auto& orders) { return orders.Pledge(dace); })->Status, AllianceOperationStatus::Success);
    struct Case {
        const char* Type;
        std::function<void(DevServer::LiveWorld&)> Event;
        const char* Title;
    };
    const std::vector<Case> cases{
        {DevServer::GovernanceMails::SectorGovernorshipLostType,
         [&](DevServer::LiveWorld& world) {
             // Bram's alliance alone scores in her home sector's leadership event, which she governed.
             const auto sector = world.FindPlayer(m_player)->HomeSpaceNode->Sector();
             m_server.Game().Governance().AppointSectorGovernor(sector->Id.Str(), m_player);
             // Ends the interval one millisecond ago, so that it is over when the game steps next:
             // at a time of 5000 it ends at 4999. The clock itself stays where it is.
             sector->LeadershipEventInterval->GalaxyTimeEndDate = world.CurrentTime() - 1;
             DevServer::SectorLeadershipEvents(world).Contribute("b", sector->Id.Str(), 30);
         },
         "Sector Governorship Lost"},
        {DevServer::GovernanceMails::FactionLeadershipLostType,
         [&](DevServer::LiveWorld& world) {
             // Kestrel leads the faction until the event that Bram's alliance wins ends.
             world.Galaxy()->DominionLeader = String(m_player);
             DevServer::FactionLeadershipEvent(world).Contribute("b", 90);
             // Advances by exactly what is left: an end at 9000 and a time of 2500 give 6500
             // milliseconds. The points are contributed before that, while the event still runs.
             world.AdvanceClock(std::chrono::milliseconds(world.FactionLeadershipEventEnd() - world.CurrentTime()));
         },
         "Faction Leadership Lost"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Type);
        // One step before the event gets work that is already due out of the way; the one after it
        // settles the ended event, which sends the mail.
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            game.Step();
            each.Event(game.Live());
            game.Step();
        });
        ASSERT_NO_FATAL_FAILURE(OpenTheMail(each.Type));
        ASSERT_TRUE(Await([] {
            return Shows("NewLeaderWidget(Clone)/Leader/Value") &&
                   !Text("NewLeaderWidget(Clone)/Leader/Value").IsNullOrEmpty();
        })) << Log();
        EXPECT_THAT(Text("NewLeaderWidget(Clone)/Leader/Value").Str(),
                    testing::AllOf(testing::HasSubstr("Bram"), testing::HasSubstr("BRAM"), testing::HasSubstr("DACE")))
            << "the new leader, his alliance and its coalition";
        EXPECT_EQ(Title(), each.Title);
        // A brace would be left from a placeholder that was not filled in.
        EXPECT_THAT(Subject().Str(), testing::Not(testing::HasSubstr("{")));
        EXPECT_EQ(Text("SimpleWidget(Clone)/Header"), "Incoming transmission");
        if (each.Type == std::string_view(DevServer::GovernanceMails::FactionLeadershipLostType)) {
            // The faction's leadership goes with its capital sector, which the mail names.
            EXPECT_TRUE(AwaitText("SectorWidget(Clone)/Sector/Value", "Aurelon")) << Log();
            EXPECT_EQ(Text("SectorWidget(Clone)/Governor/Value"), "Sector Governor");
        }
        Step(10);
        SaveScreenshot(String(each.Type));
    }

    // Kestrel leads again, and the next event ends with no alliance scoring: nobody took the leadership over.
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        auto& world = game.Live();
        world.Galaxy()->DominionLeader = String(m_player);
        // Nobody contributes to this event before it ends, so it has no winner and the leadership
        // falls vacant, which has a mail type of its own.
        world.AdvanceClock(std::chrono::milliseconds(world.FactionLeadershipEventEnd() - world.CurrentTime()));
        game.Step();
    });
    ASSERT_NO_FATAL_FAILURE(OpenTheMail(DevServer::GovernanceMails::FactionLeadershipVacatedType));
    EXPECT_TRUE(AwaitText("SelectedMailMenu/Body/Mail/Subject", "Your faction has no leader")) << Subject();
    EXPECT_EQ(Body(), Translated("txt_mail_faction_leadership_vacated_body"));
    EXPECT_FALSE(Shows("NewLeaderWidget(Clone)")) << "nobody leads the faction now";
    Step(10);
    SaveScreenshot("faction_leadership_vacated");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
