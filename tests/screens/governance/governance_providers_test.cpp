/*
 * Checks the data providers behind the governance screens by reading their models, navigation
 * requests and properties through string keys, with no real server. A typical test seeds sectors,
 * planets and an alliance through the shared fixture, makes a provider, calls Initialize, then
 * feeds it changes with Push, JoinAlliance or SetPlayerAlliance and reads the models again. The
 * fixture goes by several aliases, which give the suites their own names while they share one
 * setup. m_views counts the subscriptions held per sector, so a test can show that a provider
 * subscribes once and that Dispose gives everything back. A provider has to be disposed before the
 * next one is made, or its subscriptions would blur the counts.
 */
#include "screens/governance/governance_providers.h"
#include "components/definitions/buffs.h"
#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "foundation/entity/entity_template.h"
#include "foundation/frame/i_application_manager.h"
#include "screens/governance/governance_card_providers.h"
#include "screens/governance/governance_fixture.h"
#include "screens/governance/governance_hub_cards.h"
#include "screens/governance/governance_list_menu_data_provider.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/silent_sector_requests.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using GovernanceList = GovernanceScreens;

// The faction, the preselected sector and the filter are set before Initialize, so the list starts
// out filtered and with its selection made. The caller has to Dispose the result, because a
// selected sector holds a subscription that m_views counts.
Ref<GovernanceListMenuDataProvider> OpenList(IServiceContext& services, const String& faction, const String& sector,
                                             bool filter) {
    auto provider = Make<GovernanceListMenuDataProvider>();
    provider->SelectedFaction = faction;
    provider->SelectedSector = sector;
    provider->FilterResults = filter;
    provider->Initialize(services);
    return provider;
}

// Walks only the direct children of the tree's root, so planets nested under a sector do not show
// up in the result. The order is that of the tree, which is what the sorting tests compare.
std::vector<String> SectorOrder(const Ref<GovernanceListMenuDataProvider>& provider) {
    std::vector<String> ids;
    const auto tree = provider->TryGetModel<TreeModelCollection>("GovernanceSectors");
    for (const auto& node : tree->GetRoot()->Children()) {
        ids.push_back(node->Model().CastTo<GovernableModel>()->SectorEntity()->UniqueId().Id());
    }
    return ids;
}

TEST_F(GovernanceList, FilteringHidesTheOpposingFactionsSectorsAndAPreselectionOutsideTheListSelectsNothing) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    AddEntity("sec_v", "sec_velmora", {Make<SectorSummaryData>()});  // No faction: always listed.
    // The preselected sec_t belongs to the Insurgency, and the filter keeps only Dominion sectors
    // and those without a faction, so the preselection points at a row that is not there.
    const auto provider = OpenList(*m_services, "Dominion", "sec_t", true);
    auto order = SectorOrder(provider);
    // This test is about which sectors are listed, not their order, so the ids are sorted before
    // the comparison.
    std::ranges::sort(order);
    EXPECT_EQ(order, (std::vector<String>{"sec_a", "sec_v"}));
    EXPECT_FALSE(provider->TryGetModel<BoolModel>("HasSelection")->AsBool());
    // A selected sector would hold a subscription, so a count of zero confirms that the hidden
    // preselection had no effect behind the screen either.
    EXPECT_EQ(m_views->Held(), 0);
    provider->Dispose();
}

TEST_F(GovernanceList, ExpandingSubscribesOnceAndANewSummaryKeepsTheSelectedPlanet) {
    const auto sector = AddSector("sec_a", "sec_aurelon", "Dominion");
    const auto provider = OpenList(*m_services, "Dominion", "sec_a", true);
    EXPECT_TRUE(provider->TryGetModel<BoolModel>("HasSelection")->AsBool());
    // Preselecting a listed sector subscribes to its governance during Initialize, before any row
    // is expanded.
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_a"), 1);
    // The sector's own model is kept here, because the planets pushed below have to arrive in this
    // same object and not in a replacement.
    const auto row = provider->TryGetModel<ProxyModel>("SelectedGovernorship")->ReferencedModel();
    // The selection already holds the subscription to sec_a. Expanding must find it and not take a
    // second one, which would need a second release when the list closes.
    provider->HandleDataAction(UIDataKey("SelectedGovernorship"), "ExpandSector", {});
    provider->HandleDataAction(UIDataKey("SelectedGovernorship"), "CollapseSector", {});
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_a"), 1);  // Collapsing keeps it.

    Push(sector->UniqueId().Id(),
         Governance({Planet("cap", "pln_aurelon_prime", "gov"), Planet("p1", "pln_castellan")}));
    const auto planets = row->TryGetModel<ListModelCollection>("Planets");
    ASSERT_EQ(planets->Count(), 2);
    EXPECT_EQ(planets->Item(0).CastTo<GovernablePlanetModel>()->SpaceNodeEntityId.Id(), "cap");  // The capital first.
    EXPECT_EQ(Int(*row, "ResidentCount"), 4);
    const auto tree = provider->TryGetModel<TreeModelCollection>("GovernanceSectors");
    ASSERT_EQ(tree->GetRoot()->GetChild(0)->ChildCount(), 1);  // The tree leaves the capital out.

    // Kept to show later that a new summary replaces the planet's row model while the selection
    // stays on the same planet.
    const auto planetRow = tree->GetRoot()->GetChild(0)->GetChild(0)->Model();
    // The sector was collapsed above, so it is expanded again to make its planet a visible row.
    // Row indices run through the visible tree from top to bottom: 0 is the sector and 1 is p1.
    provider->HandleDataAction(UIDataKey("SelectedGovernorship"), "ExpandSector", {});
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_a"), 1);
    ASSERT_EQ(tree->Item(1), planetRow);
    provider->HandleDataAction(*UIDataKey::CreateDataKey("GovernanceSectors[1]"), "Select");
    EXPECT_EQ(m_menuInfo->SelectedPlanet.Id(), "p1");
    EXPECT_EQ(m_menuInfo->SelectedSector.Id(), "sec_a");

    // The same planets arrive again, now with an offer on p1 that expires at Now. The rows are
    // rebuilt from this summary, so the selection has to be found again by planet id; holding on
    // to the old model would leave the screen showing stale data.
    Push(sector->UniqueId().Id(),
         Governance({Planet("cap", "pln_aurelon_prime", "gov"), Planet("p1", "pln_castellan", "x", "ally", Now)}));
    const auto selected =
        provider->TryGetModel<ProxyModel>("SelectedGovernorship")->TryCastReferencedModel<GovernablePlanetModel>();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->SpaceNodeEntityId.Id(), "p1");
    EXPECT_NE(selected, planetRow);

    // An offer that runs out while the screen is open stops showing as pending at the next frame.
    EXPECT_TRUE(Flag(*selected, "OfferPending"));
    // The offer expires at Now and still shows as pending; one step later it does not. Nothing is
    // pushed in between, so the change has to come from the frame update run on the next line,
    // which looks at the server time again.
    ServerTimeUtil::Instance().UpdateServerTime(Now + 1);
    m_services->GetProvider<IApplicationManager>()->OnUpdate.Run();
    EXPECT_FALSE(Flag(*selected, "OfferPending"));
    provider->Dispose();
    EXPECT_EQ(m_views->Held(), 0);
}

// The chosen sector opens its event: a capital's is the faction's leadership, a sector at war its conflict; the chosen
// row is gone to once the player confirms, a planet named with its sector.
TEST_F(GovernanceList, TheChosenSectorOpensItsEventAndTheChosenRowIsGoneToOnceConfirmed) {
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    // The planet's text has a second placeholder and the words " in ", and the sector's text has
    // neither. That difference is how the checks below tell which of the two questions was asked.
    AddTexts(*m_services, {{"txt_governance_goto_sector_confirm_title", "Go to {0}?"},
                           {"txt_governance_goto_planet_confirm_title", "Go to {0} in {1}?"}});
    const auto sector = AddSector("sec_a", "sec_aurelon", "Dominion");
    // The three sectors cover the three destinations: sec_a is the faction's capital and has
    // neither summary, sec_v has an active conflict, and sec_q has a leadership event but no
    // conflict.
    auto atWar = Make<SectorSummaryData>();
    atWar->ConflictSummary = Make<ConflictSummaryData>();
    atWar->ConflictSummary->Active = true;
    AddSector("sec_v", "sec_velmora", "Dominion", atWar);
    auto leadership = Make<SectorSummaryData>();
    leadership->SLESummary = Make<SectorLeadershipEventSummaryData>();
    AddSector("sec_q", "sec_quillan", "Dominion", leadership);
    const auto provider = OpenList(*m_services, "Dominion", "sec_a", false);
    const UIDataKey selected("SelectedGovernorship");
    provider->HandleDataAction(selected, "ViewLeadershipEvent", {});
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_leadership_event"}));
    // Goto does not navigate directly; it puts up one question, and the form of its title depends
    // on whether a sector or a planet is selected.
    provider->HandleDataAction(selected, "Goto", {});
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_THAT(popups->Front().Title.Text.Str(),
                testing::AllOf(testing::StartsWith("Go to "), testing::Not(testing::HasSubstr(" in "))))
        << "the sector's own question";
    // Emptied so that the count of one checked after the next Goto covers that question alone.
    popups->Reset();

    Push(sector->UniqueId().Id(), Governance({Planet("cap", "pln_aurelon_prime"), Planet("p1", "pln_castellan")}));
    const auto tree = provider->TryGetModel<TreeModelCollection>("GovernanceSectors");
    // The position of a planet row depends on how the sectors are sorted, so it is searched for.
    // No ExpandSector is sent in this test, so the preselected sector's planets have to be visible
    // rows already. If none is found, the index ends at Count and the assertion after the loop
    // stops the test before a wrong row is selected.
    int planet = 0;
    while (planet < tree->Count() && !tree->Item(planet).As<GovernablePlanetModel>()) ++planet;
    ASSERT_LT(planet, tree->Count());
    provider->HandleDataAction(*UIDataKey::CreateDataKey(fmt::format("GovernanceSectors[{}]", planet)), "Select");
    // The planet chosen, its template and its sector are what the governor assignment opens on.
    const String chosen = m_menuInfo->SelectedPlanet.Id();
    // Either planet is accepted, so the test does not depend on which one comes first; the
    // expected template then follows from the id that was chosen.
    ASSERT_TRUE(chosen == "cap" || chosen == "p1") << chosen;
    ASSERT_TRUE(m_menuInfo->SelectedPlanetTemplate);
    EXPECT_EQ(m_menuInfo->SelectedPlanetTemplate->Name(), chosen == "cap" ? "pln_aurelon_prime" : "pln_castellan");
    EXPECT_EQ(m_menuInfo->SelectedSector, EntityId("sec_a"));
    provider->HandleDataAction(selected, "Goto", {});
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_THAT(popups->Front().Title.Text.Str(), testing::HasSubstr(" in ")) << "the planet's question";
    popups->Reset();

    // Looks up the row of sec_v by sector id. Planet rows come back null from the cast and are
    // passed over, and Count is read again on each pass, so rows that change through the selection
    // do not upset the bound.
    for (int row = 0; row < tree->Count(); ++row) {
        const auto model = tree->Item(row).As<GovernableSectorModel>();
        if (model && model->SectorEntity()->UniqueId().Id() == "sec_v")
            provider->HandleDataAction(*UIDataKey::CreateDataKey(fmt::format("GovernanceSectors[{}]", row)), "Select");
    }
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_v"), 1) << "a sector chosen is subscribed to";
    provider->HandleDataAction(selected, "ViewLeadershipEvent", {});
    EXPECT_EQ(m_navigation->Requests.back(), "open_sector_events_menu");
    // The sector events menu learns its sector from this property, so it has to name the newly
    // chosen sector and not the preselected sec_a.
    EXPECT_EQ(m_properties->GetProperty("SectorEventsSector")->AsString(), "sec_v");

    // A sector holding a leadership event, and no conflict, opens that event.
    for (int row = 0; row < tree->Count(); ++row) {
        const auto model = tree->Item(row).As<GovernableSectorModel>();
        if (model && model->SectorEntity()->UniqueId().Id() == "sec_q")
            provider->HandleDataAction(*UIDataKey::CreateDataKey(fmt::format("GovernanceSectors[{}]", row)), "Select");
    }
    provider->HandleDataAction(selected, "ViewLeadershipEvent", {});
    EXPECT_EQ(m_navigation->Requests.back(), "open_sle");
    // This menu takes its sector as an EntityId object, whereas the sector events menu above takes
    // a string, so the two properties have to be read in different ways.
    EXPECT_EQ(m_properties->GetProperty("SLEMenuCurrentSector")->AsObject().As<EntityId>(), EntityId("sec_q"));
    provider->Dispose();
}

TEST_F(GovernanceList, SortingByVacantTitlesPlacesLaterSectorsTooAndTheTotalFollowsTheSectors) {
    // Vacant titles are the planets less the assigned governorships: sec_v with 3 and 2 has one
    // vacancy, sec_q with 5 and 1 has four.
    auto summaryOf = [](int planets, int assigned) {
        auto summary = Make<SectorSummaryData>();
        summary->PlanetCount = planets;
        summary->AssignedGovernorshipCount = assigned;
        return summary;
    };
    AddSector("sec_v", "sec_velmora", "Dominion", summaryOf(3, 2));
    const auto provider = OpenList(*m_services, "Dominion", EntityId::Empty.ToString(), false);
    // Mode 3 sorts by vacant titles, most first. It is set while sec_v is the only row, so that
    // the sector added next has to be inserted in its sorted place: sec_q with four vacancies goes
    // ahead of sec_v with one.
    RaiseAction(provider->TryGetModel<SelectionListModel>("SortingModes"), "Set", {3});
    AddSector("sec_q", "sec_quillan", "Dominion", summaryOf(5, 1));
    EXPECT_EQ(SectorOrder(provider), (std::vector<String>{"sec_q", "sec_v"}));
    // The total runs over both sectors: 2 for sec_v and 1 for sec_q.
    EXPECT_EQ(Int(*provider->TryGetModel<ModelBase>("GovernanceGeneral"), "AssignedGovernorsCount"), 3);

    const auto velmora = Entities()->GetEntity(EntityId("sec_v"));
    // The new summary raises sec_v from 2 to 3, so the total becomes 3 + 1 = 4. Adding the new
    // figure without taking the old one out would give 6.
    Push(velmora->UniqueId().Id(), summaryOf(3, 3));
    EXPECT_EQ(Int(*provider->TryGetModel<ModelBase>("GovernanceGeneral"), "AssignedGovernorsCount"), 4);

    // The conflict orders: Velmora's conflict runs and Quillan's is yet to come.
    const auto tree = provider->TryGetModel<TreeModelCollection>("GovernanceSectors");
    // The conflict models are written directly instead of through a pushed summary. The times are
    // chosen against the expected order: the running conflict changes state at 5000 and the coming
    // one at 1000, so a sort by time alone would put sec_q first in mode 1.
    for (const auto& node : tree->GetRoot()->Children()) {
        const auto row = node->Model().CastTo<GovernableModel>();
        const bool running = row->SectorEntity()->UniqueId().Id() == "sec_v";
        const auto conflict = row->TryGetModel<ModelBase>("Conflict");
        conflict->TryGetModel<BoolModel>("Active")->SetValue(running);
        conflict->TryGetModel<LongModel>("NextStateChangeTime")->SetValue(running ? 5000 : 1000);
    }
    const auto modes = provider->TryGetModel<SelectionListModel>("SortingModes");
    // Setting the mode is also what re-sorts the rows here, after the conflict values were
    // written.
    RaiseAction(modes, "Set", {1});
    EXPECT_EQ(SectorOrder(provider), (std::vector<String>{"sec_v", "sec_q"})) << "ending soon: the running one";
    RaiseAction(modes, "Set", {2});
    EXPECT_EQ(SectorOrder(provider), (std::vector<String>{"sec_q", "sec_v"})) << "starting soon: the coming one";
    provider->Dispose();
}

using GovernanceHud = GovernanceScreens;

TEST_F(GovernanceHud, TheBadgeAddsOpenPlanetsToThePresenceOfOffersAndLeavingTheAllianceClearsIt) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    // Three live offers are given so that a count would show 3 where the flag shows 1.
    JoinAlliance(
        "al", {Governs(GovernorshipTypeEnum::Sector, "sec_a")},
        {Offer(GovernorshipOfferStatus::Pending, Now + 1000), Offer(GovernorshipOfferStatus::Pending, Now + 2000),
         Offer(GovernorshipOfferStatus::Pending, Now + 3000)});
    auto provider = Make<GovernanceHudDataProvider>();
    provider->Initialize(*m_services);
    const auto hud = provider->TryGetModel<ModelBase>("GovernanceHud");
    EXPECT_EQ(Int(*hud, "TotalUnacceptedOffers"), 1);  // A flag, not a count.
    // The HUD needs the planets of the governed sector, so it subscribes to that sector by itself,
    // without a selection by the player.
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_a"), 1);

    const auto sector = Entities()->GetEntity(EntityId("sec_a"));
    // p1 has neither governor nor offer and p3 has an offer that names no one, so both are open.
    // p2 is offered to someone and p4 is governed, so neither of them counts.
    Push(sector->UniqueId().Id(),
         Governance({Planet("p1", "pln_castellan"), Planet("p2", "pln_castellan", "", "someone", Now + 9),
                     Planet("p3", "pln_castellan", "", "", Now + 9), Planet("p4", "pln_castellan", "gov")}));
    EXPECT_EQ(Int(*hud, "TotalUnassignedPlanets"), 2);  // No offer, or an offer to nobody.
    // The badge is the number of open planets plus one if a live offer exists: 2 + 1 = 3, however
    // many offers there are.
    EXPECT_EQ(Int(*hud, "GovernanceBadgeValue"), 3);

    // Accepted or lapsed offers clear the flag.
    JoinAlliance(
        "al", {Governs(GovernorshipTypeEnum::Sector, "sec_a")},
        {Offer(GovernorshipOfferStatus::Declined, Now + 1000), Offer(GovernorshipOfferStatus::Pending, Now - 1)});
    // The declined offer is still within its time and the pending one ended before Now, so neither
    // is both pending and live.
    EXPECT_EQ(Int(*hud, "TotalUnacceptedOffers"), 0);
    // The alliance kept its sector, so the two open planets from the last summary still count: 2 +
    // 0.
    EXPECT_EQ(Int(*hud, "GovernanceBadgeValue"), 2);

    // An alliance that lost its sector counts none of its planets, while a new offer counts at once.
    JoinAlliance("al", {}, {Offer(GovernorshipOfferStatus::Pending, Now + 1000)});
    // The planets drop out together with the sector, leaving only the flag for the new offer: 0 +
    // 1. The subscription to the lost sector has to go too, as the next check shows.
    EXPECT_EQ(Int(*hud, "GovernanceBadgeValue"), 1);
    EXPECT_EQ(m_views->Held(), 0);
    // The alliance regains the sector while the HUD is still open, and the declined offer adds
    // nothing. After the push below, the badge is its two open planets alone.
    JoinAlliance("al", {Governs(GovernorshipTypeEnum::Sector, "sec_a")},
                 {Offer(GovernorshipOfferStatus::Declined, Now + 1000)});
    Push("sec_a", Governance({Planet("p1", "pln_castellan"), Planet("p2", "pln_castellan")}));
    EXPECT_EQ(Int(*hud, "GovernanceBadgeValue"), 2);

    // A player who leaves keeps no badge and no subscription.
    SetPlayerAlliance("");
    EXPECT_EQ(Int(*hud, "GovernanceBadgeValue"), 0);
    EXPECT_EQ(Int(*hud, "TotalUnassignedPlanets"), 0);
    EXPECT_EQ(m_views->Held(), 0);
    provider->Dispose();
    // The subscription was already released when the player left the alliance, so disposing has to
    // leave the count at zero and not release it a second time.
    EXPECT_EQ(m_views->Held(), 0);
}

TEST_F(GovernanceHud, AnAllianceThatGovernsTwoSectorsFollowsTheLastAndDisposingReleasesItOnce) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_v", "sec_velmora", "Dominion");
    JoinAlliance("al",
                 {Governs(GovernorshipTypeEnum::Sector, "sec_a"), Governs(GovernorshipTypeEnum::Sector, "sec_v")});
    auto provider = Make<GovernanceHudDataProvider>();
    provider->Initialize(*m_services);
    // The HUD follows one sector at a time, and with several sector governorships the last in the
    // list wins.
    EXPECT_EQ(provider->SubscribedSectorId(), "sec_v");
    // With sec_v gone from the governorships the subscription has to move: the old sector is
    // released and the remaining one taken, with no new provider made.
    JoinAlliance("al", {Governs(GovernorshipTypeEnum::Sector, "sec_a")});
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_v"), 0);
    EXPECT_EQ(m_views->Governance.GetOrDefault("sec_a"), 1);
    provider->Dispose();
    EXPECT_EQ(m_views->Held(), 0);
}

using GovernanceHub = GovernanceScreens;

// Reads the TemplateType string of the cards in display order, so a single comparison covers which
// cards exist, how many there are, and their sequence.
std::vector<String> CardOrder(const Ref<GovernanceCardDataProviderBase>& hub) {
    std::vector<String> types;
    for (const auto& card : hub->Cards()->GetIndexedModels())
        types.push_back(card->TryGetModel<StringModel>("TemplateType")->AsString());
    return types;
}

TEST_F(GovernanceHub, ALeaderWhoGovernsASectorSeesOffersAssignmentsGovernanceAndLeadersInThatOrder) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    // The end of the eviction on the governed sector is where the assignments' card gets its
    // countdown, checked further down as Now + 60.
    auto evicting = Make<SectorSummaryData>();
    evicting->EvictEndsAt = Now + 60;
    const auto sector = AddSector("sec_v", "sec_velmora", "Dominion", evicting);
    Push(sector->UniqueId().Id(), Governance({Planet("p1", "pln_castellan")}));
    // One offer is live, one declined and one lapsed. The live one is enough to bring the offers'
    // card, but the card then takes in all three: it shows 3 offers and counts down to the
    // smallest expiry, Now - 1, which belongs to the lapsed one.
    JoinAlliance("al", {Governs(GovernorshipTypeEnum::Sector, "sec_v", "sec_velmora")},
                 {Offer(GovernorshipOfferStatus::Pending, Now + 1), Offer(GovernorshipOfferStatus::Declined, Now + 5),
                  Offer(GovernorshipOfferStatus::Pending, Now - 1)});
    auto hub = Make<GovernanceHubDataProvider>();
    hub->Initialize(*m_services);
    EXPECT_EQ(CardOrder(hub),
              (std::vector<String>{"CardPendingOffers", "CardAssignLeaders", "CardMyGov", "CardLeaders"}));
    EXPECT_EQ(Int(*hub->Cards()->Item(0), "NumOffers"), 3) << "every offer, whatever its state or expiry";
    EXPECT_EQ(Int(*hub->Cards()->Item(1), "NumOpenPositions"), 1);
    // The offers' card counts down to the first offer to expire, the assignments' card to the sector's eviction.
    for (const auto& [card, expiry] : {std::pair{0, Now - 1}, std::pair{1, Now + 60}}) {
        EXPECT_EQ(hub->Cards()->Item(card)->TryGetModel<LongModel>(String("Expiry"))->Get(), expiry) << card;
    }
    // The governance card opens the list on the governed sector; the leaders' card on either faction's sectors.
    const auto opened = [&](const Ref<ModelBase>& card, const char* action) {
        // Cleared first, so that the check below sees only the navigation caused by this action.
        m_navigation->Requests.clear();
        EXPECT_TRUE(RaiseAction(card, action)) << action;
        EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_governance_sectors"));
        EXPECT_TRUE(m_properties->GetProperty("GovernanceListFilterResults")->AsBool());
        // Sector and faction are joined into one string so that a single comparison covers both
        // properties the list screen opens with.
        return m_properties->GetProperty("GovernanceListSelectedSector")->AsString() + " " +
               m_properties->GetProperty("GovernanceListSelectedFaction")->AsString();
    };
    EXPECT_EQ(opened(hub->Cards()->Item(2), "MyLeaders"), "sec_v Dominion");
    // The leaders' card opens the list for a faction and not for one sector, so it passes the
    // empty id as the selection.
    const String none = EntityId::Empty.ToString();
    EXPECT_EQ(opened(hub->Cards()->Item(3), "ViewFriendlySectors"), none + " Dominion");
    EXPECT_EQ(opened(hub->Cards()->Item(3), "ViewOpposingSectors"), none + " Insurgency");
    // A sector's new count of governorships is counted again on the leaders' card.
    auto summary = Make<SectorSummaryData>();
    summary->AssignedGovernorshipCount = 4;
    Push("sec_v", summary);
    // The new summary replaces the old one for sec_v and alone makes up the Dominion's total,
    // while the card stays in place as the fourth.
    EXPECT_EQ(Int(*hub->Cards()->Item(3)->TryGetModel<ModelBase>("Dominion"), "NumAssignedGovernorships"), 4);
    hub->Dispose();

    // Not the leader: the list of leaders only.
    JoinAlliance("al", {Governs(GovernorshipTypeEnum::Sector, "sec_v")}, {}, "someone else");
    hub = Make<GovernanceHubDataProvider>();
    hub->Initialize(*m_services);
    EXPECT_EQ(CardOrder(hub), (std::vector<String>{"CardLeaders"}));
    hub->Dispose();
}

// The cards' own rules: faction leadership's buffs over a sector's, a sector's over a planet's, in whatever order the
// governorships come; the earliest of every offer, lapsed or declined; the planets that no one holds or is offered;
// and the governors of each faction's sectors, which only the two factions count.
TEST_F(GovernanceHub, TheCardsCountWhatTheirAllianceGovernsAndOffersAndTheLeadersOfEachFaction) {
    using enum GovernorshipTypeEnum;
    // Passes a list of governorships through the card's static rule and returns the buff sets it
    // settles on, so the precedence can be checked without building a card.
    const auto sets = [&](std::initializer_list<Ref<GovernorshipData>> governorships) {
        return MyGovernanceCardModel::BuffSetsOf(*m_services, governorships);
    };
    // Gives a definition a buff set named after it, so the outcome shows which governorship
    // supplied the buffs. The parameter is generic because sector and planet definitions are
    // different types that share this field.
    const auto define = [&](const char* name, auto data) {
        data->LeadershipBuffSets = {String(name) + "_buffs"};
        auto definition = Make<EntityTemplate>(name);
        definition->AddData(data);
        m_database->AddDefinition(name, definition);
    };
    define("sec_governed", Make<SectorDefinitionData>());
    define("pln_governed", Make<SpaceNodeDefinitionData>());
    const auto sector = Governs(Sector, "sec_v", "sec_governed");
    const auto faction = Governs(Faction, "dominion");
    const auto planet = Governs(SpaceNode, "p1", "pln_governed");
    // The sets have to differ from one another first; if two were the same, the precedence checks
    // below would pass whichever governorship won.
    ASSERT_NE(sets({faction}), sets({sector}));
    ASSERT_NE(sets({sector}), sets({planet}));
    // Each pair is tried in both orders, since a rule that simply took the first or the last
    // governorship would pass one of them.
    EXPECT_EQ(sets({sector, faction}), sets({faction}));
    EXPECT_EQ(sets({faction, sector}), sets({faction}));
    EXPECT_EQ(sets({planet, sector}), sets({sector}));
    EXPECT_EQ(sets({sector, planet}), sets({sector}));

    // The card shows three buff rows and counts the rest.
    const auto remaining = [&](int rows) {
        // The name matches the buff set that define gave to sec_governed, which is how the card
        // reaches these rows. Each call registers a set of that name again with its own number of
        // rows.
        auto set = Make<EntityTemplate>("sec_governed_buffs");
        // A reference into the data held by the set, so the names pushed in the loop land in the
        // definition itself; a copy would leave the set empty.
        auto& buffs = set->AddData<GovernanceBuffSetData>()->Buffs;
        for (int i = 0; i < rows; ++i) {
            const String name = "buff_governed_" + std::to_string(i);
            auto buff = Make<EntityTemplate>(name);
            buff->AddData<BuffDefinitionData>()->StatDisplayName = name;
            m_database->AddDefinition(name, buff);
            buffs.push_back(name);
        }
        m_database->AddDefinition(set->Name(), set);
        const auto card = Make<MyGovernanceCardModel>(*m_services, std::vector<Ref<GovernorshipData>>{sector});
        // Read before Dispose, since the card's models are not to be used after it.
        const int count = Int(*card, "RemainingBuffs");
        card->Dispose();
        return count;
    };
    // Up to three rows fit, so nothing remains at 3; with 4 rows one remains, and with 5 two.
    for (const auto& [rows, expected] : std::vector<std::pair<int, int>>{{3, 0}, {4, 1}, {5, 2}})
        EXPECT_EQ(remaining(rows), expected) << rows << " rows";

    // The smallest expiry is 200, and it belongs to the declined offer, so the state plays no part
    // in the choice.
    EXPECT_EQ(PendingOffersCardModel::EarliestExpiry({Offer(GovernorshipOfferStatus::Pending, 500),
                                                      Offer(GovernorshipOfferStatus::Declined, 200),
                                                      Offer(GovernorshipOfferStatus::None, 900)}),
              200);
    // With no offers there is no earliest one, and the result is 0 and not an extreme value left
    // over from a minimum search.
    EXPECT_EQ(PendingOffersCardModel::EarliestExpiry({}), 0);
    // p1 is governed and p2 is offered to someone, so both are taken; p3 and p4 stay open, which
    // gives 2.
    EXPECT_EQ(AssignLeadersCardModel::OpenPositions(
                  Governance({Planet("p1", "pln_a", "them"), Planet("p2", "pln_b", "", "reeve", Now + 1),
                              Planet("p3", "pln_c"), Planet("p4", "pln_d", "", "", Now + 1)})),
              2)
        << "an offer that names no one leaves its planet open";

    const auto governed = [&](const char* id, const char* templateName, const char* side, int count) {
        auto summary = Make<SectorSummaryData>();
        summary->AssignedGovernorshipCount = count;
        AddSector(id, templateName, side, summary);
    };
    governed("sec_a", "sec_aurelon", "Dominion", 2);
    governed("sec_t", "sec_tarnhollow", "Insurgency", 3);
    // A sector on neither side, given a count of 5 so that adding it to either total by mistake
    // would be plain to see.
    governed("sec_v", "sec_velmora", "None", 5);
    const auto leaders = Make<ListOfLeadersCardModel>(*m_services);
    const auto count = [&](const char* side) {
        return Int(*leaders->TryGetModel<ModelBase>(side), "NumAssignedGovernorships");
    };
    EXPECT_EQ(count("Dominion"), 2);
    // The second side's model goes by the key Commonwealth, although its sectors carry the faction
    // Insurgency. Looking it up by the faction's name would miss it.
    EXPECT_EQ(count("Commonwealth"), 3);
    leaders->Dispose();

    // The card shows the player's own faction on one side and the other faction opposite, by the player's faction.
    for (const auto& [faction, own, opposing] : {std::tuple{"Dominion", 2, 3}, std::tuple{"Insurgency", 3, 2}}) {
        SCOPED_TRACE(faction);
        // The player's faction is set before the card is made, and each faction gets a new card,
        // so that its two sides are worked out for that player.
        SetPlayer(faction, "");
        const auto card = Make<ListOfLeadersCardModel>(*m_services);
        const auto shown = [&](const char* side) {
            // The dotted key reaches through the side's model to the count inside it, the way a
            // binding on the screen would.
            return card->TryGetModel<IntModel>(*UIDataKey::CreateDataKey(Format("{0}.NumAssignedGovernorships", side)))
                ->Get();
        };
        EXPECT_EQ(shown("PlayerFaction"), own);
        EXPECT_EQ(shown("OpposingFaction"), opposing);
        card->Dispose();
    }
}

// A faction leader assigns no planets; only an offer still pending and not lapsed brings the offers' card, and one a
// millisecond from lapsing does.
TEST_F(GovernanceHub, AFactionLeaderAssignsNoPlanetsAndOnlyAnOfferStillPendingBringsItsCard) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    AddSector("sec_v", "sec_velmora", "Dominion");
    using enum GovernorshipOfferStatus;
    // The first case governs a sector and the faction together, with the faction second in the
    // list, and still gets no assignments' card. The other two govern nothing and differ in their
    // offers: one expiring exactly at Now counts as lapsed, one at Now + 1 does not.
    const struct {
        std::vector<Ref<GovernorshipData>> Governs;
        std::vector<Ref<GovernorshipPendingOfferData>> Offers;
        std::vector<String> Cards;
    } cases[] = {
        {{Governs(GovernorshipTypeEnum::Sector, "sec_v"), Governs(GovernorshipTypeEnum::Faction, "dominion")},
         {},
         {"CardMyGov", "CardLeaders"}},
        {{}, {Offer(Declined, Now + 10), Offer(Pending, Now)}, {"CardLeaders"}},
        {{}, {Offer(Pending, Now + 1)}, {"CardPendingOffers", "CardLeaders"}},
    };
    for (const auto& c : cases) {
        // The same alliance is given new governorships and offers for each case, and the hub is
        // made afterwards, so nothing from the case before can carry over.
        JoinAlliance("al", c.Governs, c.Offers);
        auto hub = Make<GovernanceHubDataProvider>();
        hub->Initialize(*m_services);
        EXPECT_EQ(CardOrder(hub), c.Cards);
        hub->Dispose();
    }
}

// A conflict's card comes with a running conflict that has phases and goes when the conflict ends.
TEST_F(GovernanceHub, AConflictsCardComesWithItsPhasesAndGoesWhenItEnds) {
    // Builds a summary with the two conditions for a card set apart from each other. The schedule
    // object is present even without phases, so the case tests an empty phase list and not a
    // missing schedule.
    const auto conflict = [](bool active, bool phases) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = active;
        summary->ConflictSummary->ConflictSchedule = Make<ConflictDetailScheduleData>();
        if (phases) summary->ConflictSummary->ConflictSchedule->PhaseSchedules = {Make<ConflictPhaseScheduleData>()};
        return summary;
    };
    m_services->Register<ISectorRequestsService>(Make<SilentSectorRequests>());
    AddSector("sec_a", "sec_aurelon", "Dominion", conflict(true, false));
    AddSector("sec_v", "sec_velmora", "Dominion", conflict(true, true));
    auto hub = Make<ConflictEventsHubDataProvider>();
    hub->Initialize(*m_services);
    EXPECT_EQ(CardOrder(hub), (std::vector<String>{"CardConflict"})) << "a conflict without phases has none";
    // The phases stay and only the activity ends, which is enough to remove the card. sec_a still
    // has no phases, so the list is left empty.
    Push("sec_v", conflict(false, true));
    EXPECT_TRUE(CardOrder(hub).empty());
    // The card runs from the start to the end of the conflict's schedule.
    const auto timed = conflict(true, true);
    auto interval = Make<ScheduledIntervalData>();
    interval->UniverseTimeStartDate = Make<NullableDateLongData>();
    interval->UniverseTimeStartDate->MilliTime = 1000;
    interval->UniverseTimeEndDate = Make<NullableDateLongData>();
    interval->UniverseTimeEndDate->MilliTime = 9000;
    timed->ConflictSummary->ConflictSchedule->ScheduledInterval = interval;
    // sec_a had no card until now because it had no phases. Its new summary has both phases and an
    // interval, so a card appears while the hub stays open.
    Push("sec_a", timed);
    EXPECT_EQ(CardOrder(hub), (std::vector<String>{"CardConflict"}));
    const auto card = hub->Cards()->Item(0).CastTo<GovernanceHubCardModel>();
    EXPECT_EQ(std::pair(card->GetStartTime(), card->GetEndTime()), std::pair(int64_t{1000}, int64_t{9000}));
    // A sector that goes takes its card with it.
    Entities()->QueueDestroy(EntityId("sec_a"));
    // The destruction above is only queued; Update carries it out, and only then can the card be
    // expected to go.
    Entities()->Update();
    EXPECT_TRUE(CardOrder(hub).empty());
    hub->Dispose();
}

TEST_F(GovernanceHub, EndingSoonPutsTheSoonerEndFirstAndCardsWithoutAnEndLast) {
    // The smallest card that can be sorted: its end time is whatever the test passes in, so the
    // comparison is checked without any sector or event behind it. An end of 0 stands for no end.
    struct TimedCard final : GovernanceHubCardModel {
        TimedCard(int64_t end) : GovernanceHubCardModel("Timed"), End(end) {}
        int64_t GetEndTime() const override { return End; }
        RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Event; }
        int64_t End;
    };
    using Modes = GovernanceCardDataProviderBase::SortModes;
    std::vector<Ref<TimedCard>> cards{Make<TimedCard>(0), Make<TimedCard>(300), Make<TimedCard>(100)};
    // Compare gives a negative, zero or positive result, and the sort needs a true or false
    // answer, so "before" is taken as less than zero. It has to be a strict order, or
    // std::ranges::sort would have undefined behaviour.
    std::ranges::sort(cards, [](const auto& a, const auto& b) {
        return GovernanceCardDataProviderBase::Compare(Modes::EndingSoon, *a, *b) < 0;
    });
    // Sorted as plain numbers, the ends would run 0, 100, 300; the card without an end has to move
    // behind the others instead.
    EXPECT_EQ(cards[0]->End, 100);
    EXPECT_EQ(cards[1]->End, 300);
    EXPECT_EQ(cards[2]->End, 0);
}

// The size is the sum over the tiers, each tier having as many times more alliances as there are
// vassals: 3 vassals and 3 tiers give 1 + 3 + 9 = 13. One tier is the leading alliance alone, and
// zero or fewer tiers give 0. The last two cases go past the range of int, since 2 vassals over 40
// tiers make 2^40 - 1, and have to stop at the largest int and not wrap round.
TEST(GovernanceLandingPage, TheLargestCoalitionCountsEveryTier) {
    struct Case {
        int Vassals, Tiers, Size;
    };
    constexpr int Most = std::numeric_limits<int>::max();
    for (const auto& [vassals, tiers, size] :
         {Case{3, 3, 13}, Case{2, 1, 1}, Case{5, 0, 0}, Case{2, -1, 0}, Case{100, 10, Most}, Case{2, 40, Most}}) {
        EXPECT_EQ(GovernanceLandingPageUIDataProvider::MaxCoalitionSize(vassals, tiers), size)
            << vassals << " " << tiers;
    }
}

// A player of the second faction finds that faction's capital as their own, with their own faction's titles.
TEST_F(GovernanceHub, TheLandingPageShowsThePlayersOwnCapitalAndTitlesFirst) {
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    auto settings = Make<AllianceSettingsData>();
    // With three vassals and two tiers the page should show 1 + 3 = 4, which is checked at the end
    // of each round.
    settings->MaxVassalAlliancesPerAlliance = 3;
    settings->MaxTiersPerCoalition = 2;
    auto constants = Make<EntityTemplate>("shared_constants");
    constants->AddData<AllianceSettingsConstantsData>()->AllianceSettings = settings;
    m_database->AddDefinition("shared_constants", constants);
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    // Both factions are tried, with own and other swapped, so a page that always put the same
    // faction first would fail one of the rounds.
    for (const auto& [faction, own, other] :
         {std::tuple("Insurgency", "sec_t", "sec_a"), std::tuple("Dominion", "sec_a", "sec_t")}) {
        SetPlayer(faction, "");
        const auto page = Make<GovernanceLandingPageUIDataProvider>();
        page->Initialize(*m_services);
        // Gives an empty string when the proxy refers to no sector, so a missing capital shows up
        // as a failed comparison and not as a crash.
        const auto capital = [&](const char* key) {
            const auto sector = page->TryGetModel<ProxyModel>(key)->TryCastReferencedModel<SectorModel>();
            return sector ? sector->EntityRef().EntityId().Id() : String();
        };
        EXPECT_EQ(capital("PlayerFactionCapitalSector"), own) << faction;
        EXPECT_EQ(capital("PlayerOpposingFactionCapitalSector"), other) << faction;
        // The expected titles come from the faction configuration itself, so the test checks which
        // faction and rank each key is bound to and does not depend on the wording.
        const auto factions = m_services->GetProvider<IFactionConfigProviderService>();
        const auto config = factions->GetFactionConfig(faction);
        const auto opposing = factions->GetFactionConfig(Faction::GetOpposingFaction(faction));
        const struct {
            const char* Key;
            Ref<IFactionConfig> Of;
            PlayerTitleType Title;
        } titles[] = {{"PlayerFactionLeaderTitle", config, PlayerTitleType::FactionLeader},
                      {"PlayerOpposingFactionLeaderTitle", opposing, PlayerTitleType::FactionLeader},
                      {"PlayerFactionSectorGovernorTitle", config, PlayerTitleType::SectorGovernor},
                      {"PlayerOpposingFactionSectorGovernorTitle", opposing, PlayerTitleType::SectorGovernor},
                      {"PlayerFactionPlanetGovernorTitle", config, PlayerTitleType::PlanetGovernor},
                      {"PlayerOpposingFactionPlanetGovernorTitle", opposing, PlayerTitleType::PlanetGovernor}};
        for (const auto& [key, of, title] : titles) {
            EXPECT_EQ(page->TryGetModel<StringModel>(key)->AsString(), of->GetPlayerTitleDisplayName(title))
                << faction << " " << key;
        }
        // A coalition of two tiers under an alliance of three vassals: the alliance and its three.
        EXPECT_EQ(page->TryGetModel<IntModel>("MaxCoalitionSize")->AsInt(), 4);
        page->Dispose();
    }
}

using GovernanceTab = GovernanceScreens;

/// Holds the alliance summaries that screens ask for, to answer them later.
class HeldAllianceSummaries final : public AllianceRequestsStandIn {
public:
    // Ignores which alliance is asked for and answers nothing by itself. The request stays open
    // until a test calls the stored callback, which lets it look at the screen in between.
    void GetAllianceSummary(const String&, AnswerCallback<AllianceSummaryData> callback) override {
        Held.push_back(callback);
    }

    std::vector<AnswerCallback<AllianceSummaryData>> Held;
};

TEST_F(GovernanceTab, AGovernorWhoOpensTheTabBeforeTheirAlliancesSummaryCameIsToldOnceItComes) {
    const auto requests = Make<HeldAllianceSummaries>();
    m_services->Register<IAllianceRequestsService>(requests);
    AddSector("sec_a", "sec_aurelon", "Dominion");
    m_views->Sector = "sec_a";
    const struct {
        const char* Alliance;
        const char* Governed;
        const char* Incumbent;
        // True only in the first case, where the governed sector is the one viewed and the
        // incumbent is the player. The other two cases each break one of these conditions.
        bool CanAssign;
    } cases[] = {{"al_governs", "sec_a", "me", true},
                 {"al_other_member", "sec_a", "someone else", false},
                 {"al_other_sector", "sec_v", "me", false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Alliance);
        // Emptied for each case, so that the one request expected below is the one made by this
        // tab.
        requests->Held.clear();
        SetPlayerAlliance(each.Alliance);
        // The alliance exists as an entity but carries no data yet, which is the state that makes
        // the tab ask for the summary.
        AddEntity(each.Alliance, "", {});
        auto tab = Make<SectorGovernanceDataProvider>();
        tab->Initialize(*m_services);
        const auto canAssign = tab->TryGetModel<BoolModel>("CanAssignSpaceNodeGovernors");
        // An assertion and not an expectation, because calling front on an empty vector further
        // down would be undefined behaviour.
        ASSERT_EQ(requests->Held.size(), 1u) << "the summary is asked for";
        EXPECT_FALSE(canAssign->AsBool()) << "not known yet";
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(each.Alliance));
        summary->Governorships = {Governs(GovernorshipTypeEnum::Sector, each.Governed, "", each.Incumbent)};
        // Calling the stored callback plays the server's late answer. canAssign was fetched before
        // it, so the tab has to update that same model and not put a new one in its place.
        requests->Held.front()(summary);
        EXPECT_EQ(canAssign->AsBool(), each.CanAssign) << "decided again when the summary came";
        tab->Dispose();
    }
}

TEST_F(GovernanceTab, TheAssignablePlanetsAreTheSectorsOccupiablePlanetsSaveItsCapital) {
    // Callers add data to the definition after it has been registered, so the database has to hold
    // this same object and not a copy of it.
    const auto define = [&](const String& name) {
        auto definition = Make<EntityTemplate>(name);
        m_database->AddDefinition(name, definition);
        return definition;
    };
    for (const auto& [name, occupiable] : {std::pair{"tpl_occupiable", true}, std::pair{"tpl_closed", false}}) {
        define(name)->AddData<SpaceNodeTemplateData>()->OccupationAllowed = occupiable;
    }
    // pln_no_template names a template that is not defined, so the tab has to cope with a failed
    // lookup and treat the planet as not assignable.
    for (const auto& [name, nodeTemplate] :
         {std::pair{"pln_open", "tpl_occupiable"}, std::pair{"pln_capital", "tpl_occupiable"},
          std::pair{"pln_closed", "tpl_closed"}, std::pair{"pln_no_template", "tpl_missing"}}) {
        define(name)->AddData<SpaceNodeDefinitionData>()->SpaceNodeTemplate = nodeTemplate;
    }
    const auto sector = define("sec_test")->AddData<SectorDefinitionData>();
    sector->CapitalSpaceNode = "pln_capital";
    sector->SectorType = "sectype_none";
    AddSector("sec_a", "sec_test", "Dominion");
    // Shares its definition with sec_a, so the node placed here, which is open to occupation, can
    // be left out only because of the sector it lies in.
    AddSector("sec_b", "sec_test", "Dominion");
    // Each node left out fails for a reason of its own: the capital, a closed template, another
    // sector, or no template. n_second comes after them to show that the search goes on past
    // rejected nodes and keeps the order in which the nodes were added.
    const struct {
        const char* Node;
        const char* Template;
        const char* Sector;
    } nodes[] = {
        {"n_open", "pln_open", "sec_a"},
        {"n_capital", "pln_capital", "sec_a"},
        {"n_closed", "pln_closed", "sec_a"},
        {"n_other_sector", "pln_open", "sec_b"},
        {"n_no_template", "pln_no_template", "sec_a"},
        {"n_second", "pln_open", "sec_a"},
    };
    for (const auto& node : nodes) AddEntity(node.Node, node.Template, {NodeIn(node.Sector)});

    m_views->Sector = "sec_a";
    auto tab = Make<SectorGovernanceDataProvider>();
    tab->Initialize(*m_services);
    std::vector<String> listed;
    for (const auto& item : tab->TryGetModel<ListModelCollection>("AssignableGovernorships")->GetIndexedModels()) {
        listed.push_back(item->Name());
    }
    EXPECT_THAT(listed, testing::ElementsAre("n_open", "n_second"))
        << "not the capital, nor a node closed to occupation or without a template, nor one of another sector";
    EXPECT_EQ(tab->TryGetModel<TabGroupModel>("SelectedSectorGovernanceTab")->AsString(), "SectorGovernancePlanetsTab");
    tab->Dispose();

    m_views->Sector = String();
    // A second provider is made after the viewed sector was cleared. The check asks for a null
    // model, not an empty list: with no sector the key is not there at all.
    auto nowhere = Make<SectorGovernanceDataProvider>();
    nowhere->Initialize(*m_services);
    EXPECT_EQ(nowhere->TryGetModel<ListModelCollection>("AssignableGovernorships"), nullptr)
        << "no sector viewed, no models";
    nowhere->Dispose();
}

using GovernanceRoot = GovernanceScreens;

TEST_F(GovernanceRoot, TheRootOpensEitherFactionsSectorsUntilItCloses) {
    const auto actions = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    auto root = Make<GovernanceRootDataProvider>();
    root->Initialize(*m_services);
    for (const auto& [action, faction] : {std::pair("ViewOpposingSectors", String("Insurgency")),
                                          std::pair("ViewFriendlySectors", String("Dominion"))}) {
        // The root is reached through the action registry and not through a call on the provider,
        // so this also shows that Initialize registered both actions.
        actions->TriggerAction(action);
        EXPECT_EQ(m_navigation->Requests.back(), "global_menu_advance") << action;
        EXPECT_EQ(m_properties->GetProperty("GovernanceListSelectedFaction")->AsString(), faction) << action;
        EXPECT_TRUE(m_properties->GetProperty("GovernanceListFilterResults")->AsBool()) << action;
    }
    EXPECT_EQ(m_navigation->Requests.size(), 2u);
    root->Dispose();
    // Triggered after Dispose, when the registry must no longer lead to the closed root. The count
    // staying at 2 shows that the handler was taken out.
    actions->TriggerAction("ViewFriendlySectors");
    EXPECT_EQ(m_navigation->Requests.size(), 2u);
}

/// Holds the faction leadership breakdown that a prize track asks for, to answer it after its screen closed.
class HeldLeadershipRequests final : public IFactionLeadershipRequestsService {
public:
    // The two leaderboard calls drop their callbacks, so a caller gets neither an answer nor a
    // failure.
    void GetLeaderboard(int, AnswerCallback<LeaderBoardAllianceViewData>, RequestCallback) override {}
    void GetBreakdown(const String&, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                      RequestCallback) override {
        // Only the callback for the answer is kept; the RequestCallback is not stored and is never
        // run.
        Held.push_back(callback);
    }
    void GetUnalignedLeaderboard(int, AnswerCallback<LeaderboardPlayerViewData>, RequestCallback) override {}

    std::vector<AnswerCallback<FactionLeadershipEntryBreakdownData>> Held;
};

// The sector leadership card stands on the player's home sector: without an alliance the sector of their base, with
// one the alliance's home, and it moves with that home to a sector that holds an event.
TEST_F(GovernanceHub, TheLeadershipCardFollowsTheBasesSectorOrTheAlliancesHomeAsItMoves) {
    m_services->Register<IFactionLeadershipRequestsService>(Make<HeldLeadershipRequests>());
    m_services->Register<ISectorRequestsService>(Make<SilentSectorRequests>());
    m_services->Register<IPlayerRequestService>(Make<PlayerRequestsStandIn>());
    auto leadership = Make<FactionLeadershipData>();
    leadership->NextEventEndTime = 77'000;
    AddEntity("galaxy", "", {leadership});
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    // Both sectors have a leadership event, but with different ends, 50,000 for sec_v and 60,000
    // for sec_q, so the end shown on a card also tells whose event it took.
    for (const char* id : {"sec_v", "sec_q"}) {
        auto summary = Make<SectorSummaryData>();
        summary->SLESummary = Make<SectorLeadershipEventSummaryData>();
        summary->SLESummary->Schedule = Make<SectorLeadershipEventScheduleData>();
        summary->SLESummary->Schedule->ScheduledInterval = Make<ScheduledIntervalData>();
        summary->SLESummary->Schedule->ScheduledInterval->UniverseTimeEndDate = Make<NullableDateLongData>();
        // The comparison goes through string_view because == between two const char pointers
        // compares addresses and not text.
        summary->SLESummary->Schedule->ScheduledInterval->UniverseTimeEndDate->MilliTime =
            id == std::string_view("sec_v") ? 50'000 : 60'000;
        AddSector(id, id == std::string_view("sec_v") ? "sec_velmora" : "sec_quillan", "Dominion", summary);
    }
    // Without an alliance the home sector is found in steps: the player's data names the base
    // entity as HomePOI, and that entity's location names sec_v.
    AddEntity("base", "", {NodeIn("sec_v")});
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("base"));
    Push("me", base);
    // Collects the sectors of all leadership cards, skipping other types. Comparing the whole list
    // also catches a second card left behind when the home moves.
    const auto sectorOfCard = [](const Ref<GovernanceCardDataProviderBase>& hub) {
        std::vector<String> sectors;
        for (const auto& card : hub->Cards()->GetIndexedModels()) {
            if (card->TryGetModel<StringModel>("TemplateType")->AsString() != "CardSLE") continue;
            const auto sector = card->TryGetModel<ProxyModel>("Sector")->TryCastReferencedModel<SectorModel>();
            sectors.push_back(sector->EntityRef().EntityId().Id());
        }
        return sectors;
    };
    // Each card runs to its event's end: the faction's next, and its sector's scheduled one.
    const auto card = [](const Ref<GovernanceCardDataProviderBase>& hub, const char* type) -> Ref<ModelBase> {
        for (const auto& each : hub->Cards()->GetIndexedModels()) {
            if (each->TryGetModel<StringModel>("TemplateType")->AsString() == type) return each;
        }
        return nullptr;
    };
    const auto endOf = [](const Ref<ModelBase>& shown) { return shown->TryGetModel<LongModel>("EndTime")->Get(); };
    const auto isHome = [](const Ref<ModelBase>& shown) {
        return shown->TryGetModel<BoolModel>("IsAllianceHomeSector")->AsBool();
    };
    auto hub = Make<LeadershipEventsHubDataProvider>();
    hub->Initialize(*m_services);
    EXPECT_EQ(sectorOfCard(hub), (std::vector<String>{"sec_v"})) << "the base's sector";
    ASSERT_TRUE(card(hub, "CardFLE"));
    EXPECT_EQ(endOf(card(hub, "CardFLE")), 77'000);
    const auto capital =
        card(hub, "CardFLE")->TryGetModel<ProxyModel>("CapitalSector")->TryCastReferencedModel<SectorModel>();
    EXPECT_EQ(capital ? capital->EntityRef().EntityId().Id() : String(), "sec_a") << "the player's faction's capital";
    EXPECT_EQ(endOf(card(hub, "CardSLE")), 50'000);
    EXPECT_FALSE(isHome(card(hub, "CardSLE"))) << "a player of no alliance";
    hub->Dispose();

    // Makes the given sector the home of the player's alliance. The first call has to create the
    // alliance's entity; later calls push to the existing one, which an open hub sees as a change.
    const auto home = [&](const char* sector) {
        SetPlayerAlliance("al");
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId("al"));
        summary->AllianceHome = Make<SpaceNodeLocationData>();
        summary->AllianceHome->Sector = RuntimeEntityRef(EntityId(sector));
        auto subscription = Make<AllianceSubscriptionData>();
        subscription->Summary = summary;
        if (Entities()->GetEntity(EntityId("al"))) {
            Push("al", subscription);
        } else {
            AddEntity("al", "", {subscription});
        }
    };
    // The base still stands in sec_v, so a card for sec_q shows that the alliance's home takes
    // precedence over the base.
    home("sec_q");
    hub = Make<LeadershipEventsHubDataProvider>();
    hub->Initialize(*m_services);
    EXPECT_EQ(sectorOfCard(hub), (std::vector<String>{"sec_q"})) << "the alliance's home";
    EXPECT_TRUE(isHome(card(hub, "CardSLE")));
    EXPECT_EQ(endOf(card(hub, "CardSLE")), 60'000);
    // The hub stays open here, so the card has to follow the pushed change without a new
    // Initialize.
    home("sec_v");
    EXPECT_EQ(sectorOfCard(hub), (std::vector<String>{"sec_v"})) << "the card moves with the home";
    // The summary with the event is kept so that it can be put back after a summary without one
    // has taken its place.
    const auto withEvent = Entities()->GetEntity(EntityId("sec_v"))->Current<SectorSummaryData>();
    Push("sec_v", Make<SectorSummaryData>());
    EXPECT_TRUE(sectorOfCard(hub).empty()) << "the home's event over, its card goes";
    Push("sec_v", withEvent);
    EXPECT_EQ(sectorOfCard(hub), (std::vector<String>{"sec_v"})) << "a new event brings it back";
    home("sec_a");
    EXPECT_TRUE(sectorOfCard(hub).empty()) << "a home without an event has no card";
    hub->Dispose();
}

using GovernanceLifecycle = GovernanceScreens;

TEST_F(GovernanceLifecycle, EveryProviderOpensAndClosesAndLeavesNoSubscriptionOrProcessorBehind) {
    AddSector("sec_a", "sec_aurelon", "Dominion");
    AddSector("sec_t", "sec_tarnhollow", "Insurgency");
    JoinAlliance("al", {Governs(GovernorshipTypeEnum::Sector, "sec_a")});
    m_views->Sector = "sec_a";
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    const auto leadership = m_services->Register<IFactionLeadershipRequestsService>(Make<HeldLeadershipRequests>());
    AddEntity("galaxy", "", {Make<FactionLeadershipData>()});
    // The baseline is taken after the setup and before the first provider, so whatever the fixture
    // itself runs is not mistaken for a leftover.
    const int processors = CountOf(Entities()->Processors());
    // Functions and not ready-made providers, so that each one is created, opened and closed
    // before the next exists, and a leftover is caught in the round of the provider that caused
    // it.
    const std::vector<std::function<Ref<BraskUIDataProviderBase>()>> makers{
        [] { return Make<GovernanceHudDataProvider>(); },
        [] { return Make<SectorGovernanceDataProvider>(); },
        [] { return Make<GovernanceRootDataProvider>(); },
        [] { return Make<GovernanceLandingPageUIDataProvider>(); },
        [] { return Make<GovernanceHubDataProvider>(); },
        [] { return Make<LeadershipEventsHubDataProvider>(); },
        [] { return Make<ConflictEventsHubDataProvider>(); },
        [] {
            // The list gets a faction and a preselected sector, so it has a subscription to give
            // back when it closes.
            auto list = Make<GovernanceListMenuDataProvider>();
            list->SelectedFaction = "Dominion";
            list->SelectedSector = "sec_a";
            return list;
        },
    };
    for (const auto& make : makers) {
        const auto provider = make();
        provider->Initialize(*m_services);
        // Runs the entities once while the provider is open, so that closing is tested on one that
        // has been through an update and not only through Initialize.
        Entities()->Update();
        provider->Dispose();
        EXPECT_EQ(CountOf(Entities()->Processors()), processors);
        EXPECT_EQ(m_views->Held(), 0);
    }
    // The event hub's prize track asked, and hears back after it closed.
    ASSERT_FALSE(leadership->Held.empty());
    // The providers are disposed by now, so the callbacks have to cope with a closed screen. The
    // Update that follows gives anything they set off a chance to run within the test.
    for (const auto& answer : leadership->Held) answer(Make<FactionLeadershipEntryBreakdownData>());
    Entities()->Update();
}

}  // namespace
}  // namespace Brask
