/*
 * Drives the client's governance screens against a live dev server: the hub and its cards, the
 * list of sectors, the offering and accepting of planets, leadership events and sector conflicts.
 * Tests change the world inside m_server.Invoke, wait with Await until the client shows the
 * result, and read it from the data models or from the scene's labels. GovernanceScenario sets up
 * a player who governs a sector beside a second leader, and GovernanceOnScreen repeats its tests
 * at several window sizes and measures the layout. Governance orders given directly on the live
 * world need a push of the sector's summary before an open list follows them.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/format.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game/relocation_orders.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/governance/assign_leaders_data_provider.h"
#include "screens/governance/governable_models.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/sector_events_scenario.h"
#include "support/raise_action.h"
#include "support/ui_driver.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

// The fixture finds its sector by this template, as the sector's id is known only from the running
// world.
constexpr const char* SectorTemplate = "sec_aurelon";

/// A Dominion player who governs the faction's capital sector, and another Dominion player who leads an alliance.
class GovernanceScenario : public SectorEventsScenario {
protected:
    // Has to run before anything uses m_sectorId or m_planetId. It hides the base's EnterGame,
    // which a test can still call by its qualified name to start without Reeve and without a
    // governor, as the test of the empty board does.
    void EnterGame() {
        SectorEventsScenario::EnterGame("Warden", "Dominion");
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            // The alliance's id is written straight into the player's record; the test that
            // assigns a planet from the hub's card finds Reeve's row by it.
            world.AddPlayer("reeve", "Dominion", "Reeve", "")->Alliance = "al_reeve";
            const auto sector = world.Galaxy()->GetSectorByTemplate(SectorTemplate);
            m_sectorId = sector->Id.Str();
            // Goes through the nodes without stopping, so the last planet that is not the sector's
            // capital stays in m_planetId. Screens name that planet Drossmere.
            for (const auto& node : sector->SpaceNodes) {
                if (node->IsPlanet && node->Template != sector->SectorDef->CapitalSpaceNode)
                    m_planetId = node->Id.Str();
            }
            DevServer::GovernanceOrders(world).AppointSectorGovernor(m_sectorId, m_playerId);
        });
        ASSERT_FALSE(m_planetId.empty());
        // The sectors list takes a row's notes as the row is made, so the client hears of the appointment first.
        ASSERT_TRUE(Await([&] {
            // The entity, its summary and the governor in it may arrive one after another, so each
            // is checked before the next is read.
            const auto sector = Services().EntityManager()->GetEntity(EntityId(String(m_sectorId)));
            const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
            return summary &&
                   summary->Governor.EntityId() == Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
        })) << "the client hears that the player governs the sector; "
            << Log();
    }
    /// The planet's row of the sectors list, once its sector's governance arrived.
    Ref<GovernablePlanetModel> PlanetRow() {
        // Follows the selection's proxy to the sector and on to its planets, and gives null
        // wherever a link is not there yet. Callers poll it and ask anew each time, since the list
        // may make its rows again when a summary arrives.
        const auto selected = Shown<ProxyModel>("SelectedGovernorship");
        const auto sector = selected ? selected->ReferencedModel() : nullptr;
        const auto planets = sector ? sector->TryGetModel<ListModelCollection>("Planets") : nullptr;
        for (const auto& row : planets ? planets->GetIndexedModels() : ModelList{}) {
            const auto planet = row.As<GovernablePlanetModel>();
            if (planet && planet->SpaceNodeEntityId.Id() == m_planetId) return planet;
        }
        return nullptr;
    }

    /// Makes an alliance that the local player leads, and waits until the client has its view.
    void FoundAlliance(const char* name) {
        m_server.Invoke([&] {
            CreateAllianceRequestData request;
            request.DisplayName = name;
            request.Description = "Governs for tests";
            EXPECT_EQ(m_server.Game().AlliancesOf(m_playerId).Create(request)->AllianceCreationOutcome,
                      AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        });
        ASSERT_TRUE(Await([] {
            // Waits first for the player's alliance id and then for the alliance's entity with its
            // subscription data; a screen opened earlier could find the id and still have no
            // alliance to show.
            const auto id = Services().GetProvider<ILocalPlayerService>()->PlayerAllianceId();
            const auto alliance = id.IsEmpty() ? nullptr : Services().EntityManager()->GetEntity(id);
            return alliance && alliance->Current<AllianceSubscriptionData>();
        })) << Log();
    }
    /// Carries out governance orders on the server and shows what they changed, as the server's routes do.
    void Govern(const std::function<void(DevServer::GovernanceOrders&)>& order, std::vector<std::string> players) {
        // The order, the summary and the publishing share one Invoke, so the client is sent the
        // state that the order left and none in between.
        m_server.Invoke([&] {
            DevServer::GovernanceOrders orders(m_server.Game().Live());
            order(orders);
            // Made after the order, so that it carries the new governors and offers. It covers
            // m_sectorId alone: an order about another sector would not reach the client this way.
            const Bytes summary = orders.Summary(m_sectorId);
            // The bytes go into the string together with their length, since a summary may hold
            // zero bytes, at which a plain character pointer would stop.
            m_server.Game().Broker().PushTo(DevServer::GovernanceOrders::SummaryDestination(m_sectorId),
                                            std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
            // Whoever's offer or governorship changed has to be among these players, because only
            // their alliances are published anew.
            m_server.Game().AlliancesOf(m_playerId).RepublishAlliancesOf(players);
        });
    }
    /// The index of the hub's card of that kind, or -1.
    static int HubCard(std::string_view templateType) {
        // Cards come and go with offers and governorships, so callers look the index up right
        // where they use it. -1 stands both for a hub that has no list yet and for a card that is
        // missing from it.
        const auto cards = Shown<ListModelCollection>("GovernanceHub.GovernanceCards");
        for (int i = 0; cards && i < cards->Count(); ++i) {
            const auto type = cards->Item(i)->TryGetModel<StringModel>("TemplateType");
            if (type && type->AsString() == templateType) return i;
        }
        return -1;
    }
    static int Badge() {
        // -1 tells a badge without a model from one that counts nothing, so a wait for 0 does not
        // pass before the badge exists.
        const auto badge = Shown<IntModel>("GovernanceHud.GovernanceBadgeValue");
        return badge ? badge->Get() : -1;
    }

    std::string m_sectorId, m_planetId;
};

// The parameter is the window's width and height; the suite at the end of the file supplies the
// pairs.
class GovernanceOnScreen : public GovernanceScenario, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Configure(ApplicationOptions& options) override {
        // The base configures first, so that the size set after it stands.
        GovernanceScenario::Configure(options);
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
    /// The words of the sectors list's planet rows that show an offer waiting, each inside its row on one line.
    static std::vector<std::string> OffersShown() {
        // Hidden rows and rows without a visible offer are passed over, and a list that is not in
        // the scene gives no offers. The expectations inside count on every call, also while a
        // caller polls, so an offer laid out badly during a single poll already fails the test.
        std::vector<std::string> offers;
        const auto rows = Engine::SceneObject::Find("GovernanceSectorsMenu/Body/Content/Main/Sectors/Rows");
        if (!rows) return offers;
        for (const auto& row : rows->Children()) {
            const auto offer = row->ActiveInHierarchy() ? row->FindChild("Offer/Offered") : nullptr;
            if (!offer || !offer->ActiveInHierarchy()) continue;
            const auto text = offer->GetComponent<Engine::CanvasText>();
            const auto rowCorners = row->GetComponent<Engine::RectTransform>()->WorldCorners();
            const auto corners = offer->GetComponent<Engine::RectTransform>()->WorldCorners();
            // Corner 0 is the lower left one and corner 2 the upper right one; half a unit of
            // overlap is tolerated.
            EXPECT_GE(corners[0].x, rowCorners[0].x - 0.5f);
            EXPECT_LE(corners[2].x, rowCorners[2].x + 0.5f);
            // At a font size of 20 the limit is 36: a single line stays below it, while two lines
            // need about 40 or more.
            EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << text->Text() << " on one line";
            offers.push_back(text->Text().Str());
        }
        return offers;
    }
};

// The planet's row names the leader whom the governor offered it to while the offer waits, at 16:9 and wider.
TEST_P(GovernanceOnScreen, AGovernorOffersAPlanetWhichTheOtherLeaderAcceptsAndTheListFollows) {
    // One run follows the offer from the sectors list through Reeve's acceptance to the planet's
    // assignment screen. The steps build on one another, so their order matters.
    EnterGame();
    // The HUD's governance button opens the hub.
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("OpenGovernanceSectors");
    ASSERT_TRUE(Await([] { return IsIn("global", "GovernanceHub"); })) << StateOf("global") << Log();
    // The menu can be open before its cards exist, so the list is waited for separately; the count
    // below would otherwise be read from null.
    ASSERT_TRUE(Await([] { return Shown<ListModelCollection>("GovernanceHub.GovernanceCards") != nullptr; })) << Log();
    EXPECT_GE(Shown<ListModelCollection>("GovernanceHub.GovernanceCards")->Count(), 1) << "the list of leaders";
    Step(30);
    SaveScreenshot("governance_hub");

    Navigate("open_governance_root");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Root"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("governance_root");

    // The list opens on the governed sector, whose governance the server sends on subscription.
    const auto properties = Services().GetProvider<INavigationService>()->PropertyBlock();
    // The three properties tell the list what to open on, so they are set before the navigation
    // that opens it.
    properties->SetProperty("GovernanceListSelectedSector", String(m_sectorId));
    properties->SetProperty("GovernanceListFilterResults", true);
    properties->SetProperty("GovernanceListSelectedFaction", String("Dominion"));
    Navigate("global_menu_advance");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Sectors"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([&] { return PlanetRow() != nullptr; })) << "the planets arrive; " << Log();
    // Checked before the offer is made, so that the wait for a pending offer further down proves a
    // change.
    EXPECT_FALSE(PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool());
    Step(30);
    SaveScreenshot("governance_sectors");

    // The governor offers the planet to the other alliance's leader; the list shows the offer.
    m_server.Invoke([&] {
        // The order acts on the live world and not through a route, so the summary is made and
        // pushed afterwards in the same Invoke; without the push the open list would have no news
        // of the offer.
        const auto result =
            DevServer::GovernanceOrders(m_server.Game().Live())
                .AppointPlanetaryGovernor(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(),
                                          m_sectorId, m_planetId, "reeve");
        EXPECT_EQ(result->AppointOutcome, AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success);
        const Bytes summary = DevServer::GovernanceOrders(m_server.Game().Live()).Summary(m_sectorId);
        m_server.Game().Broker().PushTo(DevServer::GovernanceOrders::SummaryDestination(m_sectorId),
                                        std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
    });
    // The row itself is part of the condition, as it can be missing for a moment while the list
    // takes in the pushed summary.
    ASSERT_TRUE(Await([&] { return PlanetRow() && PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool(); }))
        << Log();
    // The planet's row, brought into view.
    const auto planetRow = [&] {
        // Gives the planet's place among the tree's rows, found by comparing the model itself. A
        // planet that is not in the tree gives Count(), one past the end, and not -1.
        const auto tree = Shown<TreeModelCollection>("GovernanceSectors");
        int row = 0;
        while (row < tree->Count() && tree->Item(row) != PlanetRow()) ++row;
        return row;
    };
    // The planet may lie beyond the list's edge, so it is scrolled into view before the offer's
    // words are looked for and measured.
    ScrollToAction("GovernanceSectorsMenu/Body/Content/Main/Sectors", fmt::format("GovernanceSectors[{}]", planetRow()),
                   "Select");
    // Equality with a list of one also shows that no second row claims an offer.
    EXPECT_TRUE(Await([] { return OffersShown() == std::vector<std::string>{"Offered to Reeve"}; }))
        << testing::PrintToString(OffersShown());
    Step(30);
    // The size is part of the name, so the runs at different sizes keep separate pictures.
    SaveScreenshot(fmt::format("governance_sectors_offered_{}x{}", GetParam().first, GetParam().second));
    // The governed sector's row, with its notes that the player governs it and that an event is on, keeps its name
    // and each note on one line, inside the row.
    const auto sectorRows = Engine::SceneObject::Find("GovernanceSectorsMenu/Body/Content/Main/Sectors/Rows");
    ASSERT_TRUE(sectorRows);
    // A part of a sector's card, on whichever of its lines it stands.
    const auto partOf = [](const Ref<Engine::SceneObject>& card, const std::string& name) {
        // Top is tried before Notes. A part that stands on neither line gives an empty reference,
        // which both callers check before they use it.
        for (const char* line : {"Top/", "Notes/"})
            if (auto part = card->FindChild(line + name)) return part;
        return Ref<Engine::SceneObject>();
    };
    int noted = 0;
    for (const auto& card : sectorRows->Children()) {
        // Hidden rows, planets' rows and sectors without a visible Governed note are passed over,
        // so noted ends at 1 when the one governed sector is marked, and at 0 when its note is
        // missing.
        if (!card->ActiveInHierarchy() || card->Name() != "Sector(Clone)") continue;
        const auto governed = partOf(card, "Governed");
        if (!governed || !governed->ActiveInHierarchy()) continue;
        ++noted;
        const auto cardCorners = card->GetComponent<Engine::RectTransform>()->WorldCorners();
        for (const char* name : {"Name", "Governed", "Event", "VacantCaption"}) {
            const auto widget = partOf(card, name);
            ASSERT_TRUE(widget) << name;
            // A part has to exist but may be hidden, such as the caption for a vacancy on a sector
            // that has a governor; hidden parts are not measured.
            if (!widget->ActiveInHierarchy()) continue;
            const auto text = widget->GetComponent<Engine::CanvasText>();
            EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << name << " on one line";
            const auto corners = widget->GetComponent<Engine::RectTransform>()->WorldCorners();
            // The lower edge gives away a note that a wrapped line above has pushed out of the
            // card, and the right edge a text that is too long for it.
            EXPECT_GE(corners[0].y, cardCorners[0].y - 0.5f) << name << " inside its row";
            EXPECT_LE(corners[2].x, cardCorners[2].x + 0.5f) << name << " inside its row";
        }
    }
    EXPECT_EQ(noted, 1) << "the governed sector's row";

    // The other leader accepts: the offer clears and the planet has its governor.
    m_server.Invoke([&] {
        std::string sector;
        auto& world = m_server.Game().Live();
        // Reply fills in the sector that the planet belongs to, and the summary below is made and
        // pushed for that one.
        EXPECT_EQ(DevServer::GovernanceOrders(world).Reply("reeve", m_planetId, true, sector)->GovernorshipReplyStatus,
                  GovernorshipReplyResultData::GovernorshipReplyStatusEnum::Success);
        const Bytes summary = DevServer::GovernanceOrders(world).Summary(sector);
        m_server.Game().Broker().PushTo(DevServer::GovernanceOrders::SummaryDestination(sector),
                                        std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
    });
    // Asks for the row as well as for the cleared offer, so that a row which has vanished does not
    // pass for one whose offer was answered.
    ASSERT_TRUE(Await([&] { return PlanetRow() && !PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool(); }))
        << Log();
    EXPECT_TRUE(Await([] { return OffersShown().empty(); })) << testing::PrintToString(OffersShown());
    const auto governor = PlanetRow()->TryGetModel<NamedModelCollection>("Governor");
    ASSERT_TRUE(governor);
    Step(30);
    SaveScreenshot("governance_sectors_governed");

    // The planet, once chosen, opens its assignment screen, which lists the candidates that the server ranks.
    const auto tree = Shown<TreeModelCollection>("GovernanceSectors");
    // The loop stops at Count() when the planet is not in the tree, which the assertion below
    // tells from a real index before the row is tapped.
    int row = 0;
    while (row < tree->Count() && tree->Item(row) != PlanetRow()) ++row;
    ASSERT_LT(row, tree->Count()) << "the planet shows under its sector";
    ScrollToAction("GovernanceSectorsMenu/Body/Content/Main/Sectors", fmt::format("GovernanceSectors[{}]", row),
                   "Select");
    TapAction(fmt::format("GovernanceSectors[{}]", row), "Select");
    // The service must hold the chosen planet before the assignment opens, because the navigation
    // request further down names no planet.
    ASSERT_EQ(Services().GetProvider<IGovernanceMenuInfoService>()->SelectedPlanet.Id(), String(m_planetId));
    // A planet has no event of its own: the chosen planet offers its assignment and no event, and is named with its
    // governor in place of its sector's.
    constexpr auto selection = "GovernanceSectorsMenu/Body/Content/Main/Selection/";
    const auto shown = [&](const char* part) {
        const auto object = Engine::SceneObject::Find(fmt::format("{}{}", selection, part));
        return object && object->ActiveInHierarchy();
    };
    // All of it has to hold in the same poll, so a panel that is still changing from the sector to
    // the planet does not pass.
    EXPECT_TRUE(Await([&] {
        return CanSee(fmt::format("{}AssignButton", selection)) && !shown("EventButton") && shown("PlanetName") &&
               !shown("Name") && shown("Governor/PlanetGovernorName") && !shown("Governor/GovernorName");
    }));
    Step(30);
    SaveScreenshot(fmt::format("governance_sectors_planet_chosen_{}x{}", GetParam().first, GetParam().second));
    Navigate("open_planet_governor_assignment");
    ASSERT_TRUE(Await([] { return IsIn("global", "Planet Governor Assignment"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] {
        // Two section headings alone would make 2 rows, so more than 2 means that at least one
        // alliance is listed under them.
        const auto candidates = Shown<TreeModelCollection>("EligiblePlayers");
        return candidates && candidates->Count() > 2;
    })) << "both sections and the other leader's alliance; "
        << Log();
    Step(30);
    SaveScreenshot("planet_governor_assignment");
    // The test ends with the menus closed, which also shows that the assignment screen can be left
    // without assigning anybody.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
}

// What the player's alliance governs shows on the alliance's page and on the player's profile, with where the
// alliance has its home, whom it supports and the player's points in the faction leadership event; all of it inside
// its screen at 16:9 and wider.
TEST_P(GovernanceOnScreen, TheAlliancesPageAndTheProfileSayWhatThePlayerGovernsAndWhereTheAllianceStands) {
    // Makes two passes: first the player governs the sector, then it goes to Reeve and the player
    // holds a planet of it. Both the alliance's page and the profile are read in each pass, so
    // what showed in the first has to be gone in the second.
    EnterGame();
    FoundAlliance("WARD");
    std::string patron;
    m_server.Invoke([&] {
        auto reeve = m_server.Game().AlliancesOf("reeve");
        CreateAllianceRequestData request;
        request.DisplayName = "REEV";
        EXPECT_EQ(reeve.Create(request)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        // Read after Create, which puts the founded alliance's id into Reeve's record; the pledge
        // below needs that id.
        patron = m_server.Game().Live().FindPlayer("reeve")->Alliance.Str();
        EXPECT_EQ(m_server.Game().AlliancesOf(m_playerId).Pledge(patron)->Status, AllianceOperationStatus::Success);
        // These 75 points are the ones that the profile shows later under the faction's
        // leadership.
        DevServer::FactionLeadershipEvent(m_server.Game().Live()).Contribute(m_playerId, 75);
    });
    // EnterGame appointed the player before WARD existed. The appointment is repeated and the
    // alliance published anew, so that its page has a sector to name.
    Govern([&](auto& orders) { orders.AppointSectorGovernor(m_sectorId, m_playerId); }, {m_playerId});
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    // A missing or hidden label reads as an empty string, so a wait can compare the text without a
    // check of its own and goes on polling until the label appears.
    const auto text = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto label = object && object->ActiveInHierarchy() ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label ? label->Text().Str() : std::string();
    };
    // Checks the left and right edges against the screen's and the height against one line. Unlike
    // text, it takes the path for granted, so it is called for labels that an earlier check has
    // found.
    const auto fits = [&](const std::string& screen, const std::string& path) {
        const auto inside = UiDriver::Find(screen)->GetComponent<Engine::RectTransform>()->WorldCorners();
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        EXPECT_GE(corners[0].x, inside[0].x - 0.5f) << path;
        EXPECT_LE(corners[2].x, inside[2].x + 0.5f) << path;
        const auto label = UiDriver::Find<Engine::CanvasText>(path);
        EXPECT_LT(label->PreferredHeight(), label->FontSize() * 1.8f) << path << " on one line";
    };
    const std::string size = fmt::format("{}x{}", GetParam().first, GetParam().second);

    // The alliance's page: its home, the alliance it supports and the sector it holds.
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    const std::string place = "AllianceHomeMenu/Body/Content/Place/";
    EXPECT_TRUE(Await([&] { return text(place + "PledgeTarget") == "REEV"; })) << text(place + "PledgeTarget") << Log();
    EXPECT_TRUE(Await([&] { return text(place + "GovernorshipEntity") == "Aurelon"; }))
        << text(place + "GovernorshipEntity") << Log();
    EXPECT_EQ(text(place + "GovernorshipTitle"), "Prefect") << "the Dominion's title of a sector's governor";
    // Which of the two marks shows depends on the kind of place that is held; the second pass
    // expects them the other way round.
    EXPECT_TRUE(shown(place + "SectorGovernor"));
    EXPECT_FALSE(shown(place + "PlanetGovernor"));
    EXPECT_EQ(text(place + "HomeSector"), "Aurelon") << "the leader's home sector";
    EXPECT_EQ(text(place + "HomePoi"), "Castellan") << "the leader's home planet";
    for (const char* label :
         {"HomeSector", "HomePoi", "PledgeTarget", "GovernorshipTitle", "GovernorshipEntity", "SectorGovernor"})
        fits("AllianceHomeMenu/Body/Content", place + label);
    const auto rowCorners = [](const std::string& path) {
        return UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
    };
    // Heights grow upwards here: the top of Place may not lie above the bottom of Facts, save for
    // half a unit.
    EXPECT_LE(rowCorners("AllianceHomeMenu/Body/Content/Place")[2].y,
              rowCorners("AllianceHomeMenu/Body/Content/Facts")[0].y + 0.5f)
        << "under the leader's row, not over it";
    Step(30);
    SaveScreenshot("alliance_home_governs_" + size);

    // The profile: the player governs the sector by the alliance's lead, and scored in the faction's leadership.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Navigate("open_player_profile");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global") << Log();
    const std::string card = "PlayerProfileMenu/Card/";
    EXPECT_TRUE(Await([&] { return text(card + "Titles/SectorGovernor") == "Governor of Aurelon"; }))
        << text(card + "Titles/SectorGovernor") << Log();
    EXPECT_TRUE(Await([&] { return !shown(card + "Titles/PlanetGovernor"); })) << "no planet is held";
    EXPECT_TRUE(Await([&] { return shown(card + "Facts/Leadership"); })) << Log();
    EXPECT_EQ(text(card + "Facts/Leadership/Caption"), "Faction leadership");
    EXPECT_EQ(text(card + "Facts/Leadership/Value"), "75");
    fits("PlayerProfileMenu/Card", card + "Titles/SectorGovernor");
    Step(30);
    SaveScreenshot("profile_governs_" + size);

    // The sector passes to another, who offers the player a planet of it, which the player takes: once the player
    // has seen the sector, and so its planets, the profile and the alliance's page name the planet.
    Govern(
        [&](auto& orders) {
            // Reeve has to govern the sector before offering a planet of it, and the offer has to
            // exist before it can be answered. One order function does all three, so the client is
            // shown the final state alone.
            orders.AppointSectorGovernor(m_sectorId, "reeve");
            EXPECT_EQ(orders.AppointPlanetaryGovernor("reeve", m_sectorId, m_planetId, m_playerId)->AppointOutcome,
                      AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success);
            std::string sector;
            EXPECT_EQ(orders.Reply(m_playerId, m_planetId, true, sector)->GovernorshipReplyStatus,
                      GovernorshipReplyResultData::GovernorshipReplyStatusEnum::Success);
        },
        {m_playerId, "reeve"});
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    OpenSector(m_sectorId);
    // The client has the planet's entity only after the sector has been opened; without this wait
    // the profile could be read before there is a planet to name.
    ASSERT_TRUE(Await([&] { return Services().EntityManager()->GetEntity(EntityId(m_planetId)) != nullptr; })) << Log();
    Navigate("open_player_profile");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return text(card + "Titles/PlanetGovernor") == "Governor of Drossmere"; }))
        << text(card + "Titles/PlanetGovernor") << Log();
    EXPECT_TRUE(Await([&] { return !shown(card + "Titles/SectorGovernor"); })) << "the sector went to another";
    fits("PlayerProfileMenu/Card", card + "Titles/PlanetGovernor");
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Navigate("open_alliances_info");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return text(place + "GovernorshipEntity") == "Drossmere"; }))
        << text(place + "GovernorshipEntity") << Log();
    EXPECT_EQ(text(place + "GovernorshipTitle"), "Warden") << "the Dominion's title of a planet's governor";
    EXPECT_TRUE(Await([&] { return shown(place + "PlanetGovernor") && !shown(place + "SectorGovernor"); }));
    Step(30);
    SaveScreenshot("alliance_home_governs_planet_" + size);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Takes the conflict through a full turn by moving the server's clock: from peace to the scheduled
// opening and then past the end of its phase.
TEST_F(GovernanceScenario, TheSectorsConflictOpensOnItsScheduleAndClosesWhenItsPhaseIsOver) {
    EnterGame();
    int64_t opens = 0;
    int64_t now = 0;
    std::string sectorId;
    m_server.Invoke([&] {
        DevServer::ConflictOrders orders(m_server.Game().Live());
        // Comes before the schedule is read, so that there are entries and a next start to ask
        // for; at(0) throws on an empty schedule.
        orders.StepSchedule();
        const std::string scheduled = orders.Schedule().at(0).SectorTemplate;
        sectorId = m_server.Game().Live().Galaxy()->GetSectorByTemplate(String(scheduled))->Id.Str();
        opens = orders.NextScheduledStart(scheduled);
        // Read in the same Invoke as the start, so that both times belong to one state of the
        // world and their difference is what is left to wait.
        now = m_server.Game().Live().CurrentTime();
    });
    ASSERT_GT(opens, now) << "a new server keeps the peace first";
    // With a start at 90000 and a time of 30000 the clock moves on by 60000 milliseconds, to the
    // very start of the phase. Moving the clock is not enough: the Step below lets the game act on
    // the new time.
    m_server.AdvanceClock(std::chrono::milliseconds(opens - now));
    m_server.Invoke([&] { m_server.Game().Step(); });
    // Looked up at each use, as the model can be null until the sector's data has arrived.
    const auto conflict = [&] { return Conflict(sectorId); };
    OpenSector(sectorId);
    ASSERT_TRUE(Await([&] { return conflict() && conflict()->Active(); })) << "the conflict opened; " << Log();
    EXPECT_GT(conflict()->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 0);

    // Two hours have to reach past the end of the conflict's phase; a schedule with longer phases
    // would need a larger step.
    m_server.AdvanceClock(std::chrono::hours(2));
    m_server.Invoke([&] { m_server.Game().Step(); });
    // The conflict has to be there and inactive, so a model that went missing does not pass for a
    // closed conflict.
    EXPECT_TRUE(Await([&] { return conflict() && !conflict()->Active(); })) << "the conflict closed; " << Log();
}

// A player deployed into a sector's conflict withdraws the deployment from the own profile, which offers it only
// while there is one.
TEST_F(GovernanceScenario, ARemoteDeploymentIsWithdrawnFromTheOwnProfile) {
    // The deployment goes into a running conflict, so the clock is first moved to the scheduled
    // opening and the game stepped, as in the test above. The deployment itself is ordered on the
    // server, and the withdrawal is done by taps.
    EnterGame();
    int64_t opens = 0;
    int64_t now = 0;
    std::string sectorId;
    m_server.Invoke([&] {
        DevServer::ConflictOrders orders(m_server.Game().Live());
        orders.StepSchedule();
        const std::string scheduled = orders.Schedule().at(0).SectorTemplate;
        sectorId = m_server.Game().Live().Galaxy()->GetSectorByTemplate(String(scheduled))->Id.Str();
        opens = orders.NextScheduledStart(scheduled);
        now = m_server.Game().Live().CurrentTime();
    });
    m_server.AdvanceClock(std::chrono::milliseconds(opens - now));
    // Stays empty when the server agrees to the deployment and otherwise holds what it answered.
    // The assertion's message reads it only after the assertion has failed, when there is a value
    // to read.
    std::optional<String> refused;
    m_server.Invoke([&] {
        m_server.Game().Step();
        // A planet of the sector other than the player's home.
        auto& world = m_server.Game().Live();
        std::string planet;
        // No break ends the loop, so the last planet that is not the player's home is the one
        // deployed to.
        for (const auto& node : world.Galaxy()->GetSector(String(sectorId))->SpaceNodes) {
            if (node->IsPlanet && node->Id != world.FindPlayer(m_playerId)->HomeSpaceNodeId) planet = node->Id.Str();
        }
        refused = DevServer::RelocationOrders(world, m_playerId).DeployRemotely(planet);
        world.Flush();
    });
    ASSERT_FALSE(refused) << refused->Str();
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();

    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/OwnButtons/WithdrawDeploymentButton")) << Log();
    Tap("PlayerProfileMenu/Card/OwnButtons/WithdrawDeploymentButton");
    // Withdrawing takes two taps: the profile's button opens a menu that asks once more, and the
    // confirm button there carries it out.
    ASSERT_TRUE(Await([] { return IsIn("global", "Remove Remote Deployment"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("RemoveRemoteDeploymentMenu/Card/Buttons/ConfirmButton")) << Log();
    SaveScreenshot("remove_remote_deployment");
    Tap("RemoveRemoteDeploymentMenu/Card/Buttons/ConfirmButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "closed once the server agreed; " << Log();

    // Without a deployment the profile offers none to withdraw.
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global") << Log();
    // The More button shows that the profile's own buttons are laid out. Without this wait the
    // check below could pass on a page that is still empty.
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/OwnButtons/MoreButton")) << Log();
    EXPECT_TRUE(Await([] { return !CanSee("PlayerProfileMenu/Card/OwnButtons/WithdrawDeploymentButton"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The governor of a sector is named on its card on the galaxy map, and the name opens what can be done to them. The
// hub counts the sector's planets that still want a governor, and the sector's governance tab tells its governor so.
TEST_F(GovernanceScenario, TheGovernorIsNamedOnTheSectorsCardAndTheSectorsTabSaysTheyGovernIt) {
    EnterGame();
    FoundAlliance("WARD");
    // A count above zero shows that the client has heard of the sector's open planets, on which
    // the hub's number further down depends.
    ASSERT_TRUE(Await([] { return Badge() > 0; })) << Log();
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    // A missing or hidden label reads as empty, so where "" is expected below, the label must not
    // be on show.
    const auto text = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(path)->Text().Str()
                                                     : std::string();
    };

    Navigate("enter_galaxy_map");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    const auto sector = Services().EntityManager()->GetEntity(EntityId(m_sectorId));
    ASSERT_TRUE(sector);
    // The map takes a selection once its sectors are laid out.
    ASSERT_TRUE(Await([&] {
        const auto object = sector->Current<SceneObjectData>();
        return object && object->SceneObject;
    })) << Log();
    Step(5);
    // The sector is selected through the service and not by a tap, so its place on the map does
    // not matter.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(sector);
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base") << Log();
    constexpr const char* Card = "gal_SectorSelected/Panel/";
    const auto card = [&](const char* part) { return text(std::string(Card) + part); };
    // The governor's name is waited for; the labels after it belong to the same card and are read
    // at once.
    ASSERT_TRUE(Await([&] { return card("Governor/GovernorButton/Title") == "Regent Warden"; }))
        << card("Governor/GovernorButton/Title") << Log();
    EXPECT_EQ(card("Governor/You"), "You govern this sector");
    EXPECT_EQ(card("Type/Value"), "Capital Sector");
    EXPECT_EQ(card("Tier/Value"), "Tier I");
    EXPECT_EQ(card("Capital/Value"), "Aurelon Prime");
    EXPECT_EQ(card("Rallies/Value"), "0");
    EXPECT_FALSE(card("Leadership/Value").empty()) << "the sector's leadership event runs";
    EXPECT_EQ(card("Conflict"), "") << "no conflict is on";
    Step(20);
    SaveScreenshot("sector_card_governor");
    // The governor's name opens the player's tooltip.
    Tap(std::string(Card) + "Governor/GovernorButton");
    constexpr const char* Tooltip = "PlayerInteractionTooltip(Clone)/Anchor/Body/";
    ASSERT_TRUE(AwaitTappable(std::string(Tooltip) + "ViewProfileButton")) << Log();
    EXPECT_TRUE(Await([&] { return text(std::string(Tooltip) + "PlayerName") == "Warden"; })) << Log();
    Step(20);
    SaveScreenshot("sector_governor_tooltip");
    // A tap beside the tooltip closes it.
    Ui().TapAt(Engine::Screen::Size() * Vector2(0.03F, 0.97F));
    ASSERT_TRUE(Await([&] { return !CanSee(std::string(Tooltip) + "ViewProfileButton"); }))
        << "a tap beside the tooltip left it open";

    // The hub counts the planets of the sector that want a governor.
    Navigate("open_governance_hub");
    ASSERT_TRUE(Await([] { return IsIn("global", "GovernanceHub"); })) << StateOf("global") << Log();
    // The model is kept and its number read at each poll, so the label is compared with the
    // current count even if that changes during the wait.
    const auto unassigned = Shown<IntModel>("GovernanceHud.TotalUnassignedPlanets");
    ASSERT_TRUE(unassigned && unassigned->Get() > 0);
    EXPECT_TRUE(Await([&] {
        return text("GovernanceHubMenu/Body/Content/Waiting/Unassigned") == std::to_string(unassigned->Get());
    })) << text("GovernanceHubMenu/Body/Content/Waiting/Unassigned");
    Tap("GovernanceHubMenu/TitleBar/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    // In the sector, its governance tab lets its governor assign planets, and its second tab names the governor.
    OpenSector(m_sectorId);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") || IsIn("base", "DefaultSectorMap"); }))
        << StateOf("base") << Log();
    Navigate("open_governance_hub");
    ASSERT_TRUE(AwaitTappable("GovernanceHubMenu/Body/Content/Header/RootButton")) << StateOf("global") << Log();
    Tap("GovernanceHubMenu/Body/Content/Header/RootButton");
    ASSERT_TRUE(AwaitTappable("GovernanceRootMenu/Body/Content/Actions/SectorButton")) << StateOf("global") << Log();
    Tap("GovernanceRootMenu/Body/Content/Actions/SectorButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Sector Governance"); })) << StateOf("global") << Log();
    constexpr const char* Tabs = "SectorGovernanceMenu/Body/Content/TabGroup/";
    EXPECT_TRUE(Await([&] { return !text(std::string(Tabs) + "Pages/PlanetsPage/CanAssign").empty(); })) << Log();
    // A tab is tapped by its Unselected part, the one that shows while another tab is open. The
    // labels of the page behind it read as empty until then.
    Tap(std::string(Tabs) + "Tabs/SectorGovernanceSectorTab/Unselected");
    ASSERT_TRUE(Await([&] { return text(std::string(Tabs) + "Pages/SectorPage/Governor") == "Regent Warden"; }))
        << text(std::string(Tabs) + "Pages/SectorPage/Governor") << Log();
    EXPECT_EQ(text(std::string(Tabs) + "Pages/SectorPage/You"), "You govern this sector.");
    EXPECT_EQ(text(std::string(Tabs) + "Pages/SectorPage/NoGovernor"), "");
    EXPECT_EQ(text(std::string(Tabs) + "Pages/PlanetsPage/CanAssign"), "") << "the planets' page is hidden";
    Step(20);
    SaveScreenshot("sector_governance_tab");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Plays the governor's side of an offer, from the hub's card through the planet's assignment to
// the confirmation. How the offer is answered is left to the test after this one.
TEST_F(GovernanceScenario, TheSectorsGovernorOffersAPlanetFromTheHubsCardAndSeesTheOfferConfirmed) {
    EnterGame();
    FoundAlliance("WARD");
    // The open planets of the governed sector count on the HUD's badge.
    ASSERT_TRUE(Await([] { return Badge() > 0; })) << Log();
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    Navigate("open_governance_hub");
    ASSERT_TRUE(Await([] { return HubCard("CardAssignLeaders") >= 0; })) << Log();
    // A card at place 2 gives the path GovernanceHub.GovernanceCards[2]. The index is looked up
    // again here, since the cards may have moved since the wait above.
    ASSERT_TRUE(Act(Format("GovernanceHub.GovernanceCards[{0}]", HubCard("CardAssignLeaders")).Str(), "AssignLeaders"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Assign Leaders"); })) << StateOf("global") << Log();

    // Finds the card by the planet's id and not by its place, and gives null while the list or the
    // card is missing, so it can be polled.
    const auto card = [&]() -> Ref<AssignablePlanetModel> {
        const auto cards = Shown<ListModelCollection>("AssignLeadersCards");
        for (const auto& item : cards ? cards->GetIndexedModels() : ModelList{}) {
            const auto planet = item.As<AssignablePlanetModel>();
            if (planet && planet->SpaceNodeEntityId.Id() == m_planetId) return planet;
        }
        return nullptr;
    };
    ASSERT_TRUE(Await([&] { return card() != nullptr; })) << Log();
    EXPECT_TRUE(card()->TryGetModel<BoolModel>("CanAssign")->AsBool());
    // Nothing is filled yet: the fixture appoints a governor for the sector and none for its
    // planets.
    EXPECT_EQ(Shown<IntModel>("GovernanceAssign.PositionsFilled")->Get(), 0);
    Step(30);
    SaveScreenshot("assign_leaders");

    // The planet's card opens its assignment, whose candidates the server ranks; the other leader is offered it.
    EXPECT_TRUE(RaiseAction(card(), "AssignLeader"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Planet Governor Assignment"); })) << StateOf("global") << Log();
    // The tree holds more than alliances, so rows without an Alliance model are passed over. The
    // row wanted carries the alliance id that EnterGame gave Reeve; -1 says that it has not
    // arrived, which the wait below relies on.
    const auto reeveRow = [] {
        const auto candidates = Shown<TreeModelCollection>("EligiblePlayers");
        for (int i = 0; candidates && i < candidates->Count(); ++i) {
            const auto alliance = candidates->Item(i)->TryGetModel<ProxyModel>("Alliance");
            const auto model = alliance ? alliance->TryCastReferencedModel<AllianceModel>() : nullptr;
            if (model && model->AllianceId().Id() == "al_reeve") return i;
        }
        return -1;
    };
    ASSERT_TRUE(Await([&] { return reeveRow() >= 0; })) << Log();
    // The row stands for an alliance while the offer is made to a player: the checks below expect
    // its leader, Reeve, as the assignee.
    ASSERT_TRUE(Act(Format("EligiblePlayers[{0}]", reeveRow()).Str(), "AssignPlanetaryGovernor"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Assign Leader Confirm"); })) << StateOf("global") << Log();
    const auto offered = Shown<AssignablePlanetModel>("ConfirmAssignLeader.OfferedPosition");
    ASSERT_TRUE(offered);
    // The cast gives null unless a player's model stands behind the proxy, which the assertion
    // catches before the id is read.
    const auto assignee = offered->TryGetModel<ProxyModel>("Assignee")->TryCastReferencedModel<PlayerModel>();
    ASSERT_TRUE(assignee);
    EXPECT_EQ(assignee->PlayerId().Id(), "reeve");
    // The offer's end has to lie ahead of the client's clock, both taken in milliseconds; an end
    // of 0 would fail here.
    EXPECT_GT(Shown<LongModel>("ConfirmAssignLeader.EndTime")->Get(),
              Services().GetProvider<ITimeProvider>()->NowMillis());
    Step(30);
    SaveScreenshot("assign_leader_confirm");
    Navigate("global_menu_advance");
    ASSERT_TRUE(Await([] { return IsIn("global", "GovernanceHub"); })) << StateOf("global") << Log();
    Navigate("global_menu_close");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Plays the receiver's side of an offer: it shows on the badge and in the hub, is accepted in two
// steps, and is then checked in the client and in the server's world.
TEST_F(GovernanceScenario, ALeaderAcceptsThePlanetOfferedToTheAllianceAndTheBadgeClears) {
    EnterGame();
    FoundAlliance("WARD");
    // Another player governs the sector now, and offers its planet to the local player, who leads an alliance.
    Govern(
        [&](auto& orders) {
            // The sector changes hands first, since the offer after it is made in Reeve's name as
            // the sector's governor.
            orders.AppointSectorGovernor(m_sectorId, "reeve");
            EXPECT_EQ(orders.AppointPlanetaryGovernor("reeve", m_sectorId, m_planetId, m_playerId)->AppointOutcome,
                      AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success);
        },
        {m_playerId});
    // Exactly 1: the player no longer governs the sector, so its open planets have stopped
    // counting and the offer alone is left.
    ASSERT_TRUE(Await([] { return Badge() == 1; })) << "the offer shows on the HUD; " << Log();

    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    Navigate("open_governance_hub");
    ASSERT_TRUE(Await([] { return HubCard("CardPendingOffers") >= 0; })) << StateOf("global") << Log();
    ASSERT_TRUE(Act(Format("GovernanceHub.GovernanceCards[{0}]", HubCard("CardPendingOffers")).Str(), "ViewOffers"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Pending Offers"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] {
        const auto cards = Shown<ListModelCollection>("PendingOffersCards");
        // One card for the one offer; the paths with index 0 below rely on there being no other.
        return cards && cards->Count() == 1;
    })) << Log();
    EXPECT_TRUE(Shown<BoolModel>("PendingOffersCards[0].IsPlanet")->AsBool());
    // The offer's card says that it is a planet that is offered.
    constexpr const char* Offer = "PendingOffersMenu/Body/Content/Cards/Rows/Offer(Clone)/Top/";
    const auto shows = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    // The marks for planet, sector and faction are asked about together, so that a card showing
    // two of them fails as well.
    EXPECT_TRUE(Await([&] {
        return shows(std::string(Offer) + "Planet") && !shows(std::string(Offer) + "Sector") &&
               !shows(std::string(Offer) + "Faction");
    })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Offer) + "Planet")->Text(), "Planet");
    // So does what the planet's governor gains.
    EXPECT_TRUE(Await([] {
        const auto perks =
            UiDriver::Find<Engine::CanvasText>("PendingOffersMenu/Body/Content/Cards/Rows/Offer(Clone)/Buffs/Summary");
        return perks && perks->Text() == "+10% Cargo";
    })) << Log();
    Step(30);
    SaveScreenshot("pending_offers");

    // Accepting takes two steps: this action on the card opens the question, and the one on
    // AcceptGovernanceOffer below answers it.
    ASSERT_TRUE(Act("PendingOffersCards[0]", "Accept"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Pending Offer Accept"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("pending_offer_accept");
    ASSERT_TRUE(Act("AcceptGovernanceOffer", "Accept"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Offer Accepted"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Shown<BoolModel>("GovernanceOfferAccepted.IsPlanet")->AsBool());
    Step(30);
    SaveScreenshot("governance_offer_accepted");

    // The server shows the alliance without the offer: the badge clears, and the planet is the leader's.
    EXPECT_TRUE(Await([] { return Badge() == 0; })) << Log();
    // A cleared badge alone would also fit an offer that was dropped, so the server is asked who
    // governs the planet.
    m_server.Invoke([&] {
        EXPECT_EQ(DevServer::GovernanceOrders(m_server.Game().Live()).PlanetGovernorOf(m_planetId), m_playerId);
    });
    Navigate("open_governance_hub");
    ASSERT_TRUE(Await([] { return IsIn("global", "GovernanceHub"); })) << StateOf("global") << Log();
    // The new card has to replace the old one: a hub that still lists the offer beside the
    // player's governance does not pass.
    EXPECT_TRUE(Await([] { return HubCard("CardMyGov") >= 0 && HubCard("CardPendingOffers") < 0; })) << Log();
    // The card of the player's own governance sums up what governing the planet brings.
    EXPECT_TRUE(Await([] {
        // The path is built at each poll, because the card's index can change until the hub has
        // settled.
        const auto perks = Shown<StringModel>(
            Format("GovernanceHub.GovernanceCards[{0}].BuffSet.Summary", HubCard("CardMyGov")).Str());
        return perks && perks->AsString() == "+10% Cargo";
    })) << Log();
    Navigate("global_menu_close");
    // In the sector, the planet's summary names its new governor, so that its card on the map does.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    OpenSector(m_sectorId);
    EXPECT_TRUE(Await([&] {
        // The planet's entity and its summary may come one after the other once the sector is
        // open, so either can be null for a while.
        const auto planet = Services().EntityManager()->GetEntity(EntityId(m_planetId));
        const auto summary = planet ? planet->Current<SpaceNodeSummaryData>() : nullptr;
        return summary && summary->Governor.EntityId().Id() == m_playerId;
    })) << StateOf("base")
        << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Follows one number, 250, from the server to the hub's card, the event's models, the prize track
// and the split of the alliance's row.
TEST_F(GovernanceScenario, TheHomeSectorsLeadershipEventListsTheAlliancesPointsAndThePlayersPrizeTrack) {
    EnterGame();
    FoundAlliance("WARD");
    m_server.Invoke([&] {
        // The server runs an event in each faction's sector; the player's won battles scored 250 points in it.
        DevServer::SectorLeadershipEvents events(m_server.Game().Live());
        // Starts the sectors' events; points contributed before it might find no event to count
        // in.
        events.StepSchedule();
        events.Contribute(m_playerId, m_sectorId, 250);
    });
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    Navigate("open_leadership_event_hub");
    ASSERT_TRUE(Await([] { return HubCard("CardSLE") >= 0; })) << "the home sector's event; " << Log();
    // A sector's card shows the player's prize track in its event: the 250 points scored at home, past the bronze
    // tier and short of the next at 300.
    const auto cardTracks = [] {
        // Each active sector card gives one line of its level, points and next threshold, such as
        // "Bronze 250 300". A label that is absent or hidden adds "(none)", so a half-filled card
        // can be recognised in the failure's message.
        std::vector<std::string> shown;
        const auto rows = Engine::SceneObject::Find("GovernanceHubMenu/Body/Content/Cards/Rows");
        for (const auto& card : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (card->Name() != "CardSLE(Clone)" || !card->ActiveInHierarchy()) continue;
            std::string line;
            for (const char* label : {"Level", "Points", "Next"}) {
                const auto text = card->FindChild(std::string("PrizeTrack/Standing/") + label);
                line += (line.empty() ? "" : " ") + (text && text->ActiveInHierarchy()
                                                         ? text->GetComponent<Engine::CanvasText>()->Text().Str()
                                                         : std::string("(none)"));
            }
            shown.push_back(line);
        }
        return shown;
    };
    EXPECT_TRUE(Await([&] {
        const auto shown = cardTracks();
        // Searched among all the lines, since the hub may list other sectors' events, where the
        // player's standing differs.
        return std::find(shown.begin(), shown.end(), "Bronze 250 300") != shown.end();
    })) << testing::PrintToString(cardTracks());
    Step(30);
    SaveScreenshot("leadership_events_hub");
    ASSERT_TRUE(Act(Format("GovernanceHub.GovernanceCards[{0}]", HubCard("CardSLE")).Str(), "OpenSectorEventsMenu"));
    ASSERT_TRUE(Await([] { return IsIn("global", "SLE Overview"); })) << StateOf("global") << Log();
    EXPECT_GT(Shown<LongModel>("SLEEvent.EndTime")->Get(), Services().GetProvider<ITimeProvider>()->NowMillis());
    // The leaderboard can arrive after the event itself, so its first entry is waited for before
    // the screen's rows are used.
    ASSERT_TRUE(Await([] {
        const auto entries = Shown<ListModelCollection>("SLEEvent.Leaderboard.LeaderboardEntries");
        return entries && entries->Count() > 0;
    })) << Log();
    EXPECT_TRUE(Await([] {
        const auto points = Shown<IntModel>("SLEEvent.PrizeTrack.Contribution");
        return points && points->Get() == 250;
    })) << "the prize track shows the player's points; "
        << Log();
    // The screen shows the prize track: 250 points have passed the bronze tier of four.
    const std::string track = "SectorLeadershipEventMenu/Body/Content/PrizeTrack/";
    EXPECT_TRUE(Await([&] { return TextOf(track + "Standing/Level") == "Bronze"; }))
        << TextOf(track + "Standing/Level");
    EXPECT_EQ(TextOf(track + "Standing/Points"), "250");
    EXPECT_EQ(TextOf(track + "Standing/Next"), "300");
    EXPECT_EQ(Rows(track + "Tiers"), 4u);
    // Each way to score says what it is worth in words that agree with the number: "1 point", "5 points".
    EXPECT_TRUE(Await([&] { return !TextOf(track + "HowTo/HowToRow(Clone)/Points").empty(); })) << Log();
    // The whole text has to match: "1 point", "5 points" and "10 points" do, while "1 points" and
    // "5 point" do not.
    EXPECT_THAT(TextOf(track + "HowTo/HowToRow(Clone)/Points"),
                testing::MatchesRegex("1 point|(0|[02-9]|[0-9]{2,}) points"));
    // The alliance's row splits its points by the leadership event: all of them are its leader's.
    const std::string row = "SectorLeadershipEventMenu/Body/Content/Board/Rows/RowList/AllianceRow(Clone)/";
    // The breakdown is read after the row has been expanded; until then its labels are not on
    // show.
    ASSERT_TRUE(AwaitTappable(row + "Top/ExpandButton")) << Log();
    Tap(row + "Top/ExpandButton");
    EXPECT_TRUE(Await([&] { return TextOf(row + "Breakdown/Leader") == "250"; })) << TextOf(row + "Breakdown/Leader");
    // The player leads WARD and is alone in it, and nobody has pledged to it, so 250, 0 and 0 make
    // up the alliance's 250.
    EXPECT_EQ(TextOf(row + "Breakdown/Members"), "0");
    EXPECT_EQ(TextOf(row + "Breakdown/Vassals"), "0");
    EXPECT_THAT(TextOf(row + "Breakdown/AllianceName"), testing::HasSubstr("WARD"));
    Step(30);
    SaveScreenshot("sector_leadership_event");
    Navigate("global_menu_close");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A leadership event that no alliance takes part in yet: its board and its full board say so in their rows' place, and
// the full board shows the player's alliance's points beside the player's own only to a player who has an alliance,
// whose alliance the boards list.
TEST_F(GovernanceScenario, AnEmptyLeadershipBoardSaysSoAndShowsAnAlliancesPointsOnlyToAMember) {
    // Runs twice, each time with a new player on a device of its own. The run without an alliance
    // comes first: WARD, once founded, would be listed on the board that this run expects to be
    // empty.
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "in an alliance" : "in no alliance, where no alliance of the side is");
        UseDevice(member ? "member" : "client");
        // Called on the base by name, so that the fixture's set-up is left out and Reeve, who
        // carries an alliance's id, is not in the world.
        SectorEventsScenario::EnterGame(member ? "Marshal" : "Warden", "Dominion");
        if (member) ASSERT_NO_FATAL_FAILURE(FoundAlliance("WARD"));
        m_server.Invoke([&] { DevServer::SectorLeadershipEvents(m_server.Game().Live()).StepSchedule(); });
        ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
        Navigate("open_leadership_event_hub");
        ASSERT_TRUE(Await([] { return HubCard("CardSLE") >= 0; })) << Log();
        ASSERT_TRUE(
            Act(Format("GovernanceHub.GovernanceCards[{0}]", HubCard("CardSLE")).Str(), "OpenSectorEventsMenu"));
        ASSERT_TRUE(Await([] { return IsIn("global", "SLE Overview"); })) << StateOf("global") << Log();
        // True when the board looks as this run expects, which differs between the two: the notice
        // with its words when there is no alliance, and a row without the notice when there is
        // one.
        const auto saysEmpty = [&](const std::string& board) {
            if (!member) return Shows(board + "Empty") && TextOf(board + "Empty") == "No alliance has scored yet.";
            return Shows(board + "RowList/AllianceRow(Clone)") && !Shows(board + "Empty");
        };
        EXPECT_TRUE(Await([&] { return saysEmpty("SectorLeadershipEventMenu/Body/Content/Board/Rows/"); }))
            << TextOf("SectorLeadershipEventMenu/Body/Content/Board/Rows/Empty") << Log();

        Tap("SectorLeadershipEventMenu/Body/Content/Standing/FullBoardButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "SLE Leaderboard"); })) << StateOf("global") << Log();
        const std::string full = "SectorLeadershipLeaderboardMenu/Body/Content/";
        EXPECT_TRUE(Await([&] { return saysEmpty(full + "Board/Rows/"); })) << Log();
        EXPECT_TRUE(Shows(full + "Own/Score")) << "the player's own points";
        // Compared with member itself, so the caption must be hidden in the first run and shown in
        // the second.
        EXPECT_EQ(Shows(full + "Own/AllianceCaption"), member);
        EXPECT_EQ(Shows(full + "Own/AllianceContribution"), member);
        Step(20);
        SaveScreenshot(member ? "sector_leadership_board_member" : "sector_leadership_board_empty");
        // Stands inside the loop, so that an error already logged in the first run is reported
        // under that run's trace.
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
}

// A sector chosen on the governance list opens its running leadership event from the list's "event" button; the
// capital's would open the faction's leadership instead.
TEST_F(GovernanceScenario, TheSectorsListOpensTheLeadershipEventOfTheSectorChosen) {
    EnterGame();
    std::string held;
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        // The sector that EnterGame uses is the capital, whose button leads elsewhere, so another
        // one is taken. It is given to the Dominion before StepSchedule, so that the schedule
        // finds it among the faction's sectors and starts an event there.
        const auto sector = world.Galaxy()->GetSectorByTemplate("sec_velmora");
        sector->Faction = Brask::Faction::Dominion;
        held = sector->Id.Str();
        DevServer::SectorLeadershipEvents(world).StepSchedule();
    });
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    const auto properties = Services().GetProvider<INavigationService>()->PropertyBlock();
    // Set before the list opens. The faction has to be the one that the sector was given above, as
    // the list is also told to filter its results.
    properties->SetProperty("GovernanceListSelectedSector", String(held));
    properties->SetProperty("GovernanceListFilterResults", true);
    properties->SetProperty("GovernanceListSelectedFaction", String("Dominion"));
    Navigate("open_governance_sectors");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Sectors"); })) << StateOf("global") << Log();

    // The sector's row, once its event is known.
    const auto sectorRow = [&] {
        // A row counts only once its sector's summary carries the event, because the button
        // pressed next needs one to open. Rows that are not sectors give null from the cast and
        // are passed over, and -1 keeps the wait going.
        const auto tree = Shown<TreeModelCollection>("GovernanceSectors");
        for (int row = 0; tree && row < tree->Count(); ++row) {
            const auto sector = tree->Item(row).As<GovernableSectorModel>();
            const auto entity = sector ? sector->SectorEntity() : nullptr;
            const auto summary = entity ? entity->Current<SectorSummaryData>() : nullptr;
            if (entity && entity->UniqueId().Id() == held && summary && summary->SLESummary) return row;
        }
        return -1;
    };
    ASSERT_TRUE(Await([&] { return sectorRow() >= 0; })) << Log();
    TapAction(fmt::format("GovernanceSectors[{}]", sectorRow()), "Select");
    // The action belongs to the selection and not to the row, so the sector has to be selected
    // first.
    TapAction("SelectedGovernorship", "ViewLeadershipEvent");
    ASSERT_TRUE(Await([] { return IsIn("global", "SLE Overview"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] {
        const auto end = Shown<LongModel>("SLEEvent.EndTime");
        return end && end->Get() > Services().GetProvider<ITimeProvider>()->NowMillis();
    })) << Log();
    Step(30);
    SaveScreenshot("governance_sectors_leadership_event");
    // The way to the full board keeps its name on one line.
    const auto full =
        UiDriver::Find<Engine::CanvasText>("SectorLeadershipEventMenu/Body/Content/Standing/FullBoardButton/Label");
    const auto room = full->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect();
    // The preferred width is what the name needs on a single line: in a label 200 wide, a text
    // that needs 210 would wrap or be cut off, and fails here.
    EXPECT_LE(full->PreferredWidth(), room.Width)
        << "\"" << full->Text() << "\" needs " << full->PreferredWidth() << " of " << room.Width;
    Navigate("global_menu_close");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// 1280 by 720 is 16:9 and 1680 by 720 is the wider 7:3. The function at the end names each run by
// its size, such as 1280x720, so that a failure tells which window it happened in.
INSTANTIATE_TEST_SUITE_P(Sizes, GovernanceOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

}  // namespace
}  // namespace Brask
