#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_purchase_building_requirements_data_provider.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/files.h"
#include "core/format.h"
#include "core/json.h"
#include "definitions/i_faction_config.h"
#include "devserver/game_backend.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/shared/world/world_map_providers.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "services/game/entity_util.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "support/game/promotion_content.h"
#include "tessel/settings.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

/// Go-to links that a player follows from another screen than the one that they lead to: the link first enters its
/// screen, and then walks on from there to the state it names.
class GoToLinks : public GameScenario {
protected:
    static constexpr const char* PinnedGoto = "PinnedTaskHud/PinnedTask/Card/Running/GotoButton";
    static constexpr const char* UpgradeClose = "BuildingUpgradeMenu/BuildingInfoPanel/HeaderBar/CloseButton/btn_Close";
    static constexpr const char* TaskGoto =
        "TasksOperationsMenu/Body/List/Events/Rows/TaskRow(Clone)/Actions/GotoButton";

    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ReadGuidance();
    }
    static Ref<PinnedTaskDataProvider> Pinned() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<PinnedTaskDataProvider>();
    }
    static Ref<RuntimeEntity> Selected() { return Services().GetProvider<IEntitySelectionService>()->SelectedEntity(); }
    static std::string Where() { return StateOf("base").Str() + " / " + StateOf("global").Str(); }
};

// The first task asks for the headquarters' upgrade, and the pinned task shows only over the base: from the galaxy map
// and from a sector the tasks menu's go-to button opens that upgrade, with the headquarters selected on the way.
TEST_F(GoToLinks, ATasksGoToInTheTasksMenuOpensTheHeadquartersUpgradeFromTheGalaxyMapAndFromASector) {
    EnterBase();
    ASSERT_TRUE(AwaitWidget(PinnedGoto)) << Log();
    ASSERT_EQ(Pinned()->Task()->TemplateName(), "tsk_live_00_headquarters");
    const auto headquarters =
        Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingByType(BuildingType::Headquarters);
    ASSERT_TRUE(headquarters);

    struct Origin {
        const char* ModeButton;
        const char* Screen;
    };
    for (const Origin& origin : {Origin{"MainHudBottom/Modes/NavButton_Galaxy", "GalaxyDefault"},
                                 Origin{"MainHudBottom/Modes/NavButton_Sector", "DefaultSectorOverview"}}) {
        SCOPED_TRACE(origin.Screen);
        Tap(origin.ModeButton);
        ASSERT_TRUE(Await([&] { return IsIn("base", origin.Screen); })) << Where() << Log();
        ReadGuidance();
        Tap("TasksOperationsHUD/Background");
        Tap("TasksOperationsMenu/Body/Landing/TasksTile");
        Tap(TaskGoto);
        ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Where() << Log();
        EXPECT_EQ(Selected(), headquarters);
        EXPECT_TRUE(IsIn("global", "Closed")) << Where();
        ASSERT_TRUE(AwaitWidget(UpgradeClose)) << Log();
        Step(30);
        SaveScreenshot(Format("goto_upgrade_from_{0}", origin.Screen));

        Tap(UpgradeClose);
        ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Where();
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Where();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Each task of the live chain has a Go that leads, from the base, to a screen where its objective is done: the
// building to upgrade or build, the shipyard's training, the operations, the cantina's commanders, the alliances, and
// for mining an asteroid of the home sector, selected, so that a fleet can be sent to it.
TEST_F(GoToLinks, EachLiveTasksGoLeadsFromTheBaseToWhereItsObjectiveIsDone) {
    EnterBase();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto home = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    ASSERT_TRUE(home);
    const auto building = [&](BuildingType type) {
        return [=] { return Selected() == base->GetBuildingByType(type); };
    };
    struct Case {
        const char* Task;
        const char* Base;
        const char* Global;
        std::function<bool()> Holds;
    };
    const Case cases[] = {
        {"tsk_live_00_headquarters", "UpgradeBuilding", "Closed", building(BuildingType::Headquarters)},
        {"tsk_live_01_shipyard", "UpgradeBuilding", "Closed", building(BuildingType::Shipyard)},
        {"tsk_live_03_operation", "DefaultBase", "Tasks And Ops Lists",
         [] { return CanSee("TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Actions/StartButton"); }},
        {"tsk_live_04_research_lab", "UpgradeBuilding", "Closed",
         [] { return CanSee("BuildingUpgradeMenu/BuildingInfoPanel/HeaderBar/CloseButton/btn_Close"); }},
        {"tsk_live_05_train", "TrainUnitsMenu", "Closed", building(BuildingType::Shipyard)},
        {"tsk_live_06_mine", "PoiInspectionView", "Closed",
         [&] {
             return Selected() && EntityUtil::IsMinableSpaceNode(Selected(), Services()) &&
                    EntityUtil::AreSpaceNodesInSameSector(Selected(), home);
         }},
        {"tsk_live_08_cantina", "UpgradeBuilding", "Closed", building(BuildingType::Cantina)},
        {"tsk_live_09_commander", "CommanderList", "Closed", building(BuildingType::Cantina)},
        {"tsk_live_11_alliance", "DefaultBase", "Alliance Landing", [] { return true; }},
        {"tsk_live_12_headquarters", "UpgradeBuilding", "Closed", building(BuildingType::Headquarters)},
    };
    const auto flows = Services().GetProvider<INavigationFlowService>();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Task);
        const auto card = Make<TaskCardModel>("Task", "Task", Services());
        card->SetTemplateName(each.Task);
        ASSERT_TRUE(Await([&] { return !card->GotoLink().IsNullOrEmpty(); })) << "a Go that leads nowhere";
        flows->Goto(card->GotoLink());
        EXPECT_TRUE(Await([&] { return IsIn("base", each.Base) && IsIn("global", each.Global) && each.Holds(); }))
            << card->GotoLink().Str() << ": " << Where() << Log();
        Step(30);
        SaveScreenshot(Format("goto_{0}", each.Task));
        // Back to the base as the player goes, a screen at a time.
        for (int back = 0; back < 4 && !(IsIn("base", "DefaultBase") && IsIn("global", "Closed")); ++back) {
            Services().GetProvider<INavigationService>()->HandleNavigationRequest(
                IsIn("global", "Closed") ? "back" : "global_menu_close");
            (void)Await([] { return IsIn("base", "DefaultBase") && IsIn("global", "Closed"); });
        }
        // From the sector, the HUD's way home.
        if (!IsIn("base", "DefaultBase")) Tap("MainHudBottom/Modes/NavButton_Base");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && IsIn("global", "Closed"); })) << Where() << Log();
        card->Dispose();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A link into the sector that shows, followed on its overview, goes down to the sector's map without entering the
// sector again, and walks on from there: the mining Go selects an asteroid of the home sector.
TEST_F(GoToLinks, ASectorsLinkFollowedOnItsOwnOverviewGoesDownToItsMapAndOnToTheNode) {
    EnterBase();
    const auto sector = Services().GetProvider<IPlayerBaseUtilityService>()->GetBaseSectorNodeEntity();
    const auto home = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    ASSERT_TRUE(sector && home) << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview"); })) << Where() << Log();
    ReadGuidance();
    Services().GetProvider<INavigationFlowService>()->Goto(
        BraskGotoLinkUtils::GetGotoMineableAsteroidLink(sector->UniqueId().Id()));
    EXPECT_TRUE(Await([&] {
        return IsIn("base", "PoiInspectionView") && Selected() &&
               EntityUtil::IsMinableSpaceNode(Selected(), Services()) &&
               EntityUtil::AreSpaceNodesInSameSector(Selected(), home);
    })) << Where()
        << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A base link to the requirements of a building type walks through a free slot that takes the type and its build
// menu, and opens the requirements of that building.
TEST_F(GoToLinks, ABaseLinkToABuildingTypesRequirementsOpensThemForThatBuilding) {
    EnterBase();
    Services().GetProvider<INavigationFlowService>()->Goto(
        "goto://base/DefaultBase/PurchaseBuildingRequirements/buildingType=Credits");
    const auto credits =
        Services().GetProvider<ILocalPlayerService>()->PlayerFactionConfig()->GetBuildingDefinitionByType(
            BuildingType::Credits);
    ASSERT_TRUE(credits);
    EXPECT_TRUE(Await([&] {
        const auto panel = Services().TryGetServiceProvider<IPurchaseBuildingRequirementsDataProvider>();
        return IsIn("base", "PurchaseBuildingRequirements") && panel && panel->BuildingDefinition() == credits;
    })) << Where()
        << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The global links that no shipped text carries: the coalition menu, the home sector's events opened on their
// leaderboard and on their reward track, and the tasks and operations without a list named, which open on their
// landing; each from the base and back.
TEST_F(GoToLinks, TheCoalitionAndSectorEventLinksOpenTheirMenusOnTheTabTheyName) {
    EnterBase();
    const auto sector = Services().GetProvider<IPlayerBaseUtilityService>()->GetBaseSectorNodeEntity();
    ASSERT_TRUE(sector) << Log();
    const String sectorId = sector->UniqueId().Id();
    const auto events = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<SectorEventsDataProvider>();
    };
    const auto shown = [](const char* panel) {
        return [panel] { return Services().GetProvider<IUIPanelService>()->IsPanelDisplayedAndNotAnimating(panel); };
    };
    const auto tab = [] {
        const auto model = Model<TabGroupModel>("SectorEvent.SelectedTab");
        return model ? model->AsString() : String("(none)");
    };
    struct Case {
        String Link;
        const char* Global;
        std::function<bool()> Holds;
    };
    const Case cases[] = {
        {BraskGotoLinkUtils::GetCoalitionsLink(), "Coalition Tree", shown("CoalitionMenu")},
        {BraskGotoLinkUtils::GetSectorConflictLeaderboardLink(sectorId), "Sector Events",
         [&] { return shown("SectorEventsMenu")() && events()->Sector == sectorId && tab() == "LeaderboardTab"; }},
        {BraskGotoLinkUtils::GetSectorRewardTrackLink(sectorId), "Sector Events",
         [&] { return shown("SectorEventsMenu")() && events()->Sector == sectorId && tab() == "RewardsTab"; }},
        {BraskGotoLinkUtils::GetGlobalTransitionLink("open_tasks_and_ops"), "Tasks And Ops Lists",
         [] { return CanSee("TasksOperationsMenu/Body/Landing/TasksTile"); }},
    };
    const auto flows = Services().GetProvider<INavigationFlowService>();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Link.Str());
        flows->Goto(each.Link);
        ASSERT_TRUE(Await([&] { return IsIn("global", each.Global) && !flows->IsInFlow(); })) << Where() << Log();
        EXPECT_TRUE(Await(each.Holds)) << tab() << Log();
        EXPECT_TRUE(IsIn("base", "DefaultBase")) << Where();
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << Where() << Log();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// An interstitial of the promotion engine that leads to the player's home planet: shown as the base comes, its button
// enters the home sector, goes down from the overview to the map and inspects the planet.
TEST_F(GoToLinks, AnInterstitialsLinkToThePlayersHomePlanetInspectsItFromTheBase) {
    const auto shipped = Tessel::Settings::Current();
    const Path content = m_folder.Root() / "tessel";
    std::filesystem::copy(shipped.ContentFolder, content);
    auto settings = shipped;
    settings.ContentFolder = content;
    Tessel::Settings::Set(settings);
    const std::shared_ptr<void> restore(nullptr, [shipped](void*) { Tessel::Settings::Set(shipped); });

    EnterBase();
    const auto planet = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    const auto sector = Services().GetProvider<IPlayerBaseUtilityService>()->GetBaseSectorNodeEntity();
    ASSERT_TRUE(planet && sector) << Log();
    // The engine reads its promotions whenever it is asked, so the link can name the planet of this player.
    Json promotions = ParseJson(ReadTextFile(content / "promotions.json"));
    promotions["triggers"]["interstitials"] = SupplyWeekInterstitials(
        "home_week", BraskGotoLinkUtils::GetGotoSpaceNodeLink(sector->UniqueId().Id(), planet->UniqueId().Id()).Str());
    WriteFile(content / "promotions.json", PrintJson(promotions));
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << Where() << Log();

    // Promotions are for players whose headquarters stand at level 2; the engine is asked again once they do.
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    const auto interstitials = Services().GetProvider<InterstitialService>();
    ASSERT_TRUE(Await([&] { return interstitials->ShouldShowInterstitial(); })) << Log();

    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("global", "Interstitial"); })) << Where() << Log();
    ASSERT_TRUE(IsIn("base", "DefaultBase")) << Where();
    // The menu opens only on an active interstitial, which it takes off the active list as it shows it.
    const auto available = Model<PrimitiveModel>("Interstitial.Available");
    ASSERT_TRUE(available) << Log();
    EXPECT_TRUE(available->AsBool());
    EXPECT_FALSE(interstitials->ShouldShowInterstitial()) << "the only active one is shown";
    Tap("InterstitialMenu/Card/Buttons/GotoButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << Where() << Log();
    EXPECT_EQ(Selected(), planet);
    EXPECT_TRUE(IsIn("global", "Closed")) << Where();
    ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel/ResidentsButton")) << Log();
    SaveScreenshot("goto_home_planet_from_base");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The offer wall's link, which an interstitial may carry: while the engine grants no offer it leads nowhere; once it
// grants one, the link opens the offers with the offer's store item, and the interstitial that led there is noted as
// the offer's source. Without an interstitial id the link opens the offers alike.
TEST_F(GoToLinks, TheOfferWallLinkOpensTheOffersOnlyWhileAnOfferIsActiveAndNotesTheInterstitialThatLedThere) {
    const auto shipped = Tessel::Settings::Current();
    const Path content = m_folder.Root() / "tessel";
    std::filesystem::copy(shipped.ContentFolder, content);
    auto settings = shipped;
    settings.ContentFolder = content;
    Tessel::Settings::Set(settings);
    const std::shared_ptr<void> restore(nullptr, [shipped](void*) { Tessel::Settings::Set(shipped); });
    const String storeItem = "offer_quartermaster_crate";
    Json promotions = ParseJson(ReadTextFile(content / "promotions.json"));
    promotions["triggers"]["interstitials"] = Json::array({{
        {"actionid", "crate_week"},
        {"type", "message"},
        {"subtype", "FREEFORM"},
        {"braskItems",
         Json::array(
             {{{"interstitialItem",
                {{"items",
                  Json::array({{{"title", "txt_promo_supply_week_title"},
                                {"subTitle", "txt_promo_supply_week_body"},
                                {"buttonText", "txt_promo_supply_week_button"},
                                {"url", BraskGotoLinkUtils::GetGoToOfferWall(storeItem, "crate_week").Str()}}})}}}}})},
    }});
    WriteFile(content / "promotions.json", PrintJson(promotions));
    EnterBase();
    const auto flows = Services().GetProvider<INavigationFlowService>();
    const auto offers = Services().GetProvider<OfferService>();
    ASSERT_EQ(offers->ActiveOfferCount(), 0);
    flows->Goto(BraskGotoLinkUtils::GetGoToOfferWall(storeItem));
    ASSERT_TRUE(Await([&] { return !flows->IsInFlow(); })) << Where() << Log();
    Step(10);
    EXPECT_TRUE(IsIn("global", "Closed")) << "no offer, no offers menu: " << Where();

    // Offers and promotions are for players whose headquarters stand at level 2.
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << Where() << Log();
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    const auto interstitials = Services().GetProvider<InterstitialService>();
    ASSERT_TRUE(Await([&] { return interstitials->ShouldShowInterstitial() && offers->IsStoreItemActive(storeItem); }))
        << Log();
    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("global", "Interstitial"); })) << Where() << Log();
    Tap("InterstitialMenu/Card/Buttons/GotoButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Offers Menu"); })) << Where() << Log();
    const auto container =
        Services().GetProvider<INavigationService>()->PropertyBlock()->GetProperty("StoreItemContainer");
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->AsObject() == Value(Services().GetProvider<StoreService>()->FindByStoreItemName(storeItem)));
    Ref<BaseInterstitial> source;
    EXPECT_TRUE(TelemetryUtil::TryConsumeInterstitialForOffer(storeItem, source));
    EXPECT_EQ(source, interstitials->GetInterstitialById("crate_week"));
    ASSERT_TRUE(AwaitWidget("OffersMenu/Card/Offer/Buttons/BuyButton")) << Log();
    SaveScreenshot("goto_offer_wall");

    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << Where() << Log();
    flows->Goto(BraskGotoLinkUtils::GetGoToOfferWall(storeItem));
    EXPECT_TRUE(Await([] { return IsIn("global", "Offers Menu"); })) << Where() << Log();
    EXPECT_FALSE(TelemetryUtil::TryConsumeInterstitialForOffer(storeItem, source)) << "no interstitial led there";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
