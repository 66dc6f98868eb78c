/*
 * Tests the screen on which a sector's governor manages the governors of its planets, and the
 * dialog that confirms an offer. The fixture publishes a sector with four planets and makes the
 * player's alliance its governor; Open then builds the provider, which turns the planets into
 * cards. Tests act through the cards and observe recorded requests, popups, errors and navigation.
 * Server replies are held back until a test gives them, so the state in between can be checked.
 * Anything that depends on time is measured from Now on the test clock.
 */
#include "screens/governance/assign_leaders_data_provider.h"

#include "components/definitions/galaxy.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "screens/governance/governance_fixture.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/i_governance_requests.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using KickOutcome = KickPlanetaryGovernorResultData::KickOutcomeEnum;

/// The local player's alliance governs the Dominion capital "sec_aurelon", whose removal window ends an hour from now.
/// Its planets: the capital planet governed by "g0", Castellan ("p1") governed by "g1", "p2" with a lapsed offer and
/// "p3" with a live one to "lead3".
class AssignLeaders : public GovernanceScreens {
protected:
    AssignLeaders() {
        m_services->Register<IGovernanceRequests>(m_requests);
        m_services->Register<IErrorHandlerService>(m_errors);
        m_services->Register<IUIPopupService>(m_popups);
        auto sectorSummary = Make<SectorSummaryData>();
        // In milliseconds: 3,600,000 is one hour.
        sectorSummary->EvictEndsAt = Now + 3'600'000;
        m_sector = AddSector("sec_a", "sec_aurelon", "Dominion", sectorSummary);
        // The two offers lie on either side of the clock: one lapsed a millisecond ago, the other
        // runs for five more seconds.
        Push("sec_a", Governance({Planet("p0", "pln_aurelon_prime", "g0"), Planet("p1", "pln_castellan", "g1"),
                                  Planet("p2", "pln_a2", "", "lead2", Now - 1),
                                  Planet("p3", "pln_a3", "", "lead3", Now + 5000)}));
        // The order matters: the provider has to pass over a space node and a sector that was
        // never published before it reaches the one it can show.
        JoinAlliance("mine", {Governs(GovernorshipTypeEnum::SpaceNode, "p9"),
                              Governs(GovernorshipTypeEnum::Sector, "sec_missing"),
                              Governs(GovernorshipTypeEnum::Sector, "sec_a")});
    }
    ~AssignLeaders() override {
        // A test may have disposed the provider and set it to null, or never opened it.
        if (m_provider) m_provider->Dispose();
    }
    // Not part of the constructor, so a test can change entities, texts or the alliance first. The
    // member is set before Initialize runs, so a provider whose start throws can still be
    // disposed.
    void Open() {
        m_provider = Make<AssignLeadersDataProvider>();
        m_provider->Initialize(*m_services);
    }
    Ref<AssignablePlanetModel> Card(int index) const {
        return m_provider->TryGetModel<ListModelCollection>("AssignLeadersCards")
            ->Item(index)
            .CastTo<AssignablePlanetModel>();
    }
    // Gives an empty string both for a card without a proxy and for a proxy that refers to no
    // player, so an open position compares equal to "".
    static String Assignee(ModelBase& card) {
        const auto proxy = card.TryGetModel<ProxyModel>("Assignee");
        const auto player = proxy ? proxy->TryCastReferencedModel<PlayerModel>() : nullptr;
        return player ? player->PlayerId().Id() : String();
    }
    int Filled() const { return Int(*m_provider->TryGetModel<ModelBase>("GovernanceAssign"), "PositionsFilled"); }
    // Tells a card that can be acted on (Valid) from one awaiting a reply (Spinning) and one with
    // nobody to remove (Invalid).
    ActionContextValue KickState(int index) const {
        return Card(index)->TryGetOwnActionContext(AssignablePlanetModel::KICK_ACTION)->Context();
    }

    Ref<HeldKicks> m_requests = Make<HeldKicks>();
    Ref<CountedErrors> m_errors = Make<CountedErrors>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RuntimeEntity> m_sector;
    Ref<AssignLeadersDataProvider> m_provider;
};

TEST_F(AssignLeaders, EachPlanetShowsItsHolderOrAddresseeAndWhetherItCanBeRemovedOrOffered) {
    Open();
    ASSERT_EQ(m_provider->TryGetModel<ListModelCollection>("AssignLeadersCards")->Count(), 4);
    struct Case {
        int Card;
        const char* Assignee;
        bool CanKick, CanAssign;
    };
    // The trace adds the stage and the card to a failure, which the shared assertions could not
    // tell otherwise.
    const auto check = [&](std::initializer_list<Case> cases, const char* when) {
        for (const auto& [card, assignee, canKick, canAssign] : cases) {
            SCOPED_TRACE(testing::Message() << when << ", card " << card);
            EXPECT_EQ(Assignee(*Card(card)), String(assignee));
            EXPECT_EQ(Flag(*Card(card), "CanKick"), canKick);
            EXPECT_EQ(Flag(*Card(card), "CanAssign"), canAssign);
        }
    };
    check({{0, "g0", false, false},  // The capital's governor stays, whatever the window.
           {1, "g1", true, false},
           {2, "", false, true},  // A lapsed offer leaves the position open.
           {3, "lead3", false, false}},
          "inside the removal window");
    // The card counts down to the end of the sector's removal window.
    EXPECT_EQ(Card(1)->TryGetModel<LongModel>("EndTime")->Get(), Now + 3'600'000);
    EXPECT_EQ(Int(*m_provider->TryGetModel<ModelBase>("GovernanceAssign"), "TotalPositions"), 4);
    // Only seated governors count, "g0" and "g1"; the live offer to "lead3" does not fill its
    // position.
    EXPECT_EQ(Filled(), 2);

    // Once the window has closed, nobody can be removed; a newer summary of the sector redraws the cards in place.
    m_clock->Millis = Now + 3'600'000;
    // Kept to compare identity later: an update must reuse the card's model, or bindings to it
    // would be lost.
    const auto first = Card(1);
    // The clock stands exactly on the end of the window, and that moment already counts as closed.
    // The new summary also seats "g2", which brings the filled positions to three.
    Push("sec_a", Governance({Planet("p0", "pln_aurelon_prime", "g0"), Planet("p1", "pln_castellan", "g1"),
                              Planet("p2", "pln_a2", "g2"), Planet("p3", "pln_a3", "", "lead3", Now + 5000)}));
    EXPECT_EQ(Card(1), first);
    check({{1, "g1", false, false}, {2, "g2", false, false}}, "after the window");
    EXPECT_EQ(Filled(), 3);
    EXPECT_EQ(Int(*m_provider->TryGetModel<ModelBase>("GovernanceAssign"), "TotalPositions"), 4);

    // Another sector's governance is not this screen's.
    AddSector("sec_b", "sec_tarnhollow", "Insurgency");
    Push("sec_b", Governance({Planet("q1", "pln_b1")}));
    EXPECT_EQ(m_provider->TryGetModel<ListModelCollection>("AssignLeadersCards")->Count(), 4);
    EXPECT_EQ(Filled(), 3);
}

TEST_F(AssignLeaders, AKickIsConfirmedAndOnlyARemovalThatTheServerCarriedOutEmptiesThePosition) {
    auto contents = Make<PlayerSummaryContentsData>();
    contents->DisplayName = "Gale";
    auto player = Make<PlayerSummaryData>();
    player->Contents = contents;
    // Gives "g1" a display name, because the confirmation text speaks of the player by name and
    // not by id.
    AddEntity("g1", "", {player});
    // The body pattern takes the player, the title and the planet in that order, which yields
    // "Gale", "Warden" and "Castellan".
    AddTexts(*m_services, {{"txt_kick_planetary_governor_confirm_title", "Remove the {0}?"},
                           {"txt_kick_planetary_governor_confirm_body", "{0} will no longer be {1} of {2}."},
                           {"txt_title_warden", "Warden"},
                           {"txt_pln_castellan_name", "Castellan"}});
    Open();
    EXPECT_TRUE(RaiseAction(Card(1), "Kick"));
    // Stops the test here if no popup opened, since the lines below read the front one.
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "Remove the Warden?");
    EXPECT_EQ(m_popups->Front().Message.Text, "Gale will no longer be Warden of Castellan.");
    // A copy, so the button's callback stays usable whatever happens to the popup.
    const auto options = m_popups->Front().Options;
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].ButtonText.Text, "txt_btn_yes");
    EXPECT_TRUE(m_requests->Kicked.empty()) << "nothing is sent before the player says yes";
    options[0].ButtonCallback();
    ASSERT_EQ(m_requests->Kicked, (std::vector<String>{"p1"}));
    // The card waits visibly until the server has answered.
    EXPECT_EQ(KickState(1), ActionContextValue::Spinning);
    // From here on the one request sent above is answered again and again: three refusals, one
    // error and at last a success, with no new kick in between.
    m_popups->Reset();

    // Each refusal keeps the governor and says why.
    for (const auto& [outcome, message] :
         {std::pair{KickOutcome::EvictTimerExpired, "txt_err_kick_evict_timer_expired"},
          std::pair{KickOutcome::CannotKickCapitalPlanetGovernor, "txt_err_kick_capital_planet_governor"},
          std::pair{KickOutcome::NotSectorGovernor, "txt_err_kick_not_sector_governor"}}) {
        SCOPED_TRACE(message);
        // Clears the popup of the previous round, so the count of one below belongs to this
        // refusal.
        m_popups->Reset();
        auto refused = Make<KickPlanetaryGovernorResultData>();
        refused->KickOutcome = outcome;
        m_requests->Answer(refused);
        EXPECT_EQ(Assignee(*Card(1)), "g1");
        EXPECT_TRUE(Flag(*Card(1), "CanKick"));
        EXPECT_EQ(KickState(1), ActionContextValue::Valid);
        ASSERT_EQ(m_popups->Open.Count(), 1);
        // The expected message is the text key itself.
        EXPECT_EQ(m_popups->Front().Message.Text, message);
    }

    // A failed request is reported and the card can be kicked again.
    m_requests->Error(nullptr);
    ASSERT_EQ(m_errors->Errors.size(), 1u);
    EXPECT_EQ(KickState(1), ActionContextValue::Valid);

    // A result with its outcome left at the default stands for a removal that was carried out.
    m_requests->Answer(Make<KickPlanetaryGovernorResultData>());
    EXPECT_EQ(Assignee(*Card(1)), "");
    EXPECT_TRUE(Flag(*Card(1), "CanAssign"));
    EXPECT_FALSE(Flag(*Card(1), "CanKick"));
    // With the governor gone there is nobody left to remove, so the action is Invalid and not
    // merely idle.
    EXPECT_EQ(KickState(1), ActionContextValue::Invalid);
    EXPECT_EQ(Filled(), 2) << "the count follows the server's summary, not the answer";
}

// Card 2 is the position whose offer has lapsed. The next screen is told by way of the shared menu
// selection, so both sector and planet have to be set along with the navigation request.
TEST_F(AssignLeaders, AssigningSelectsThePlanetForTheAssignmentScreen) {
    Open();
    EXPECT_TRUE(RaiseAction(Card(2), "AssignLeader"));
    EXPECT_EQ(m_menuInfo->SelectedSector, EntityId("sec_a"));
    EXPECT_EQ(m_menuInfo->SelectedPlanet, EntityId("p2"));
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_planet_governor_assignment"}));
}

TEST_F(AssignLeaders, WithoutASectorOfItsOwnTheAllianceCannotOpenTheScreen) {
    // This time the alliance governs a space node alone, so the provider finds no sector and its
    // start throws.
    JoinAlliance("mine", {Governs(GovernorshipTypeEnum::SpaceNode, "p1")});
    EXPECT_THROW(Open(), Error);
    m_provider->Dispose();
    // Keeps the fixture's destructor from disposing the provider a second time.
    m_provider = nullptr;
}

TEST_F(AssignLeaders, TheConfirmationShowsTheLeaderOfTheChosenAllianceAndWhenTheOfferLapses) {
    auto other = Make<AllianceSummaryData>();
    other->Id = RuntimeEntityRef(EntityId("theirs"));
    other->LeaderId = RuntimeEntityRef(EntityId("lead_theirs"));
    // Holds the other alliance's model for as long as the dialog is open, because the dialog is
    // given only the id "theirs" and has to find the leader from it.
    const auto held = m_shared->GetAllianceModelProxy("Held", other);
    m_properties->SetProperty("SelectedAlliance", String("theirs"));
    m_menuInfo->SelectedSector = EntityId("sec_a");
    m_menuInfo->SelectedPlanet = EntityId("p3");
    const auto confirm = Make<AssignLeaderConfirmDataProvider>();
    confirm->Initialize(*m_services);
    const auto shown = confirm->TryGetModel<ModelBase>("ConfirmAssignLeader");
    ASSERT_TRUE(shown);
    const auto position = shown->TryGetModel<ModelBase>("OfferedPosition");
    ASSERT_TRUE(position);
    // The planet "p3" still has a live offer to "lead3", yet the dialog shows the leader about to
    // be chosen, and the position as one that can be assigned.
    EXPECT_EQ(Assignee(*position), "lead_theirs");
    EXPECT_TRUE(Flag(*position, "CanAssign"));
    EXPECT_FALSE(Flag(*position, "CanKick"));
    // A new offer runs for 86,400,000 milliseconds, which is 24 hours from now.
    EXPECT_EQ(shown->TryGetModel<LongModel>("EndTime")->Get(), Now + 86'400'000);
    confirm->Dispose();
    held->Dispose();

    // This id is none of the sector's planets, so there is no position to confirm. The provider is
    // disposed even though its start threw.
    m_menuInfo->SelectedPlanet = EntityId("p_elsewhere");
    const auto bad = Make<AssignLeaderConfirmDataProvider>();
    EXPECT_THROW(bad->Initialize(*m_services), Error);
    bad->Dispose();
}

}  // namespace
}  // namespace Brask
