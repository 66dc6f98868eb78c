#include "components/messages/player_base.h"
#include "devserver/dev_server.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "screens/base/buildings/build_menu_providers.h"
#include "screens/base/buildings/building_model.h"
#include "services/game/player/player_base_utility_service.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/action_context.h"
#include "ui/binding/models/list_model_collection.h"
#include "ui/binding/ui_data_key.h"
#include "ui/binding/ui_data_provider.h"
#include "world/player_base/building_views.h"

namespace Brask {
namespace {

/// A new player of the Dominion builds, upgrades and rushes in their base, against the dev server.
class BaseBuildings : public GameScenario {
protected:
    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(Await([] { return View("bld_dominion_headquarters_0") != nullptr; })) << Log();
    }
    static Ref<BuildingController> View(const std::string& name) {
        const auto object = Engine::SceneObject::Find(name);
        const auto view = object ? object->GetComponent<BuildingController>() : nullptr;
        return view && view->IsInitialized() ? view : nullptr;
    }
    static Ref<PlayerBaseUtilityService> Base() { return Services().GetProvider<IPlayerBaseUtilityService>(); }
    static Ref<PlayerBaseNavState> Root() {
        return Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    }
    /// The model that a widget bound to the key would show.
    template <class T = ModelBase>
    static Ref<T> Model(std::string_view key) {
        const auto found = Services().GetProvider<IUIDataProvidingService>()->FindModel(*UIDataKey::CreateDataKey(key),
                                                                                        ModelQuery::For<ModelBase>());
        return found ? found->Cast<T>() : nullptr;
    }
    static bool Flag(std::string_view key) {
        const auto model = Model<PrimitiveModel>(key);
        return model && model->AsBool();
    }
    /// The position in the HUD's list of the first entry that can be finished for free, or -1.
    static int RushableTimer() {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto free = items->Item(i)->TryGetModel<PrimitiveModel>("FreeRush");
            if (free && free->AsBool()) return i;
        }
        return -1;
    }
    /// Whether the HUD lists a construction that runs.
    static bool TimersShowABusyConstruction() {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        if (!items) return false;
        for (const auto& item : items->GetIndexedModels()) {
            const auto type = item->TryGetModel<PrimitiveModel>("TemplateType");
            const auto busy = item->TryGetModel<PrimitiveModel>("InProgress");
            if (type && type->AsString() == "BuildingConstruction" && busy && busy->AsBool()) return true;
        }
        return false;
    }
};

TEST_F(BaseBuildings, AFreeSlotIsBuiltFromTheBuildMenuAndRushedToLevelOne) {
    EnterBase();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card")) << Log();
    const auto entry = Model<PurchasableBuildingModel>("PurchasableBuildings.Building[0]");
    ASSERT_TRUE(entry) << Log();
    const String building = entry->BuildingTemplate();
    Step(30);
    SaveScreenshot("base_build_menu");
    ASSERT_EQ(entry->TryGetOwnActionContext("Purchase")->Context(), ActionContextValue::Valid)
        << "affordable " << entry->TryGetModel<PrimitiveModel>("CanAfford")->AsBool() << ", room "
        << entry->TryGetModel<PrimitiveModel>("HasCapacityFor")->AsBool() << ", met "
        << entry->TryGetModel<PrimitiveModel>("RequirementMet")->AsBool();
    Tap("BuildingCost/ActionButton/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(8) != nullptr; })) << Log();
    EXPECT_EQ(Base()->GetBuildingInSlot(8)->TemplateName(), building);
    EXPECT_TRUE(Await([] { return TimersShowABusyConstruction(); })) << "the timer entry turns busy" << Log();
    Step(30);
    SaveScreenshot("base_building_under_construction");

    // The queue list finishes a construction that is free to finish.
    ASSERT_TRUE(Await([] { return RushableTimer() >= 0; })) << Log();
    ASSERT_TRUE(Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(
        *UIDataKey::CreateDataKey(fmt::format("GeneralTimers.Items[{}]", RushableTimer())), "Rush"));
    ASSERT_TRUE(Await([] {
        const auto standing = Base()->GetBuildingInSlot(8);
        return standing && Base()->GetBuildingLevel(standing) == 1 && !Base()->BuildingIsUpgrading(standing);
    })) << "the building stands at level 1"
        << Log();
    EXPECT_TRUE(Await([] { return !TimersShowABusyConstruction(); })) << Log();
}

TEST_F(BaseBuildings, AnUpgradeRunsOnWhileItsMenuIsClosedAndReopened) {
    EnterBase();
    const auto entities = Services().EntityManager();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    Tap("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    Step(30);
    SaveScreenshot("base_upgrade_menu");
    Tap("Build/VisibilityContainer/btn_Primary_pfb");
    // Closed while the request is out; the model and its processor go with the panel.
    Tap("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto headquarters = Base()->GetBuildingInSlot(0);
    ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(headquarters); })) << Log();
    Step(3);
    const size_t processors = entities->Processors().size();

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    Tap("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    EXPECT_TRUE(Await([] { return Flag("BuildingUpgrade.IsUpgrading"); })) << Log();
    const auto timer = Model<BoundedTimerModel>("BuildingUpgrade.Timer");
    ASSERT_TRUE(timer);
    EXPECT_GT(timer->EndTimestamp(), 0);
    EXPECT_GT(timer->Duration(), 0);
    Step(30);
    SaveScreenshot("base_upgrade_menu_reopened");
    Tap("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    Step(3);
    EXPECT_EQ(entities->Processors().size(), processors) << "the screens let go of their processors";

    // A paid rush asks first, then the server finishes the upgrade.
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    Tap("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(AwaitWidget("Rush/VisibilityContainer/btn_Boost_pfb")) << Log();
    Tap("Rush/VisibilityContainer/btn_Boost_pfb");
    // The spend question: "yes" is its first option.
    const char* yes = "Options/Option0";
    ASSERT_TRUE(AwaitWidget(yes)) << Log();
    Step(30);
    SaveScreenshot("base_rush_prompt");
    Tap(yes);
    EXPECT_TRUE(Await([&] { return Base()->GetBuildingLevel(headquarters) == 2; })) << Log();
}

}  // namespace
}  // namespace Brask
