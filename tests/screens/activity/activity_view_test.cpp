/*
 * Checks the activity view from its unit lists and strength sums up to the whole screen. The first
 * group feeds status data straight into the models and helpers and compares the results with
 * tables of cases. The second opens the data provider on a selected node, changes entities in the
 * store or raises actions, and reads the outcome back by data key. The order matters there: the
 * node is selected before the provider is initialized, and a test that disposes the provider
 * itself must also clear the fixture's reference.
 */
#include "components/definitions/items.h"
#include "components/instances/combat_state.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/activity_view_unit_data.h"
#include "components/runtime/player_data.h"
#include "screens/activity/activity_fixture.h"
#include "screens/activity/activity_view_data_provider.h"
#include "screens/activity/activity_view_factions.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/fleet/fleet_hud_providers.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

// Works with three kinds of unit: "drone_a", "drone_b" which merges into it, and "lancer" of
// another faction. Tests that name "ghost" rely on it having no definition.
class ActivityViewUnits : public ActivityFixture {
protected:
    ActivityViewUnits() {
        DefineUnit("drone_a");
        DefineUnit("drone_b", "drone_a");
        DefineUnit("lancer", {}, "Dominion");
    }
    // The `false` makes a panel that is not empty; an empty one creates no unit models. `limit`
    // keeps the list to units of the faction "None".
    Ref<ActivityViewUnitsModel> Model(bool limit = true) {
        return Make<ActivityViewUnitsModel>(String("Units"), *m_services, String("None"), false, limit);
    }
    // Writes the list as one line in its own order, so a comparison covers the number of models,
    // their order and their values at once.
    static std::string Shown(ActivityViewUnitsModel& units) {
        std::string text;
        for (int i = 0; i < units.Count(); ++i) {
            const auto unit = units.Item(i).As<ActivityViewUnitModel>();
            // The three ratios are amounts of health at 100 a ship, not shares of one: five unhurt
            // ships give 500/0/0. The middle one takes damaged and critical ships together, and
            // the last one the destroyed.
            text += fmt::format("{}:{} {}/{}/{} ", unit->Unit(), unit->UnitCount(), unit->HealthHighRatio(),
                                unit->HealthMedRatio(), unit->HealthLowRatio());
        }
        return text;
    }
};

TEST_F(ActivityViewUnits, UnitsMergeIntoTheirKindAndShowTheirHealthBands) {
    struct Case {
        std::vector<Units> units;
        std::string shown;
    };
    // In the first case 3 of 10 ships are lost, a share of 0.3, and the missing health is also
    // 0.3, so the losses explain all the damage. The two merging cases differ only in order: the
    // model takes the name of the kind that came first, so the same five ships show as "drone_a"
    // or as "drone_b".
    const std::vector<Case> cases{
        // 7 of 10 left at 70 %: the destroyed share is not below the damage taken, so nobody is damaged.
        {{{"drone_a", 10, 7, 0.7}}, "drone_a:7 700/0/300 "},
        // All 10 left at 50 %: half critical, half damaged.
        {{{"drone_a", 10, 10, 0.5}}, "drone_a:10 0/1000/0 "},
        // A kind that merges into the first one's is summed into it.
        {{{"drone_a", 3, 3, 1}, {"drone_b", 2, 2, 1}}, "drone_a:5 500/0/0 "},
        {{{"drone_b", 3, 3, 1}, {"drone_a", 2, 2, 1}}, "drone_b:5 500/0/0 "},
        // Another faction's unit and an unknown one have no model; one without active ships is left out.
        {{{"lancer", 4, 4, 1}, {"ghost", 1, 1, 1}, {"drone_a", 4, 0, 0}}, ""},
    };
    for (const auto& c : cases) {
        // Each case needs a new model, because a kind listed once stays in the list with no ships
        // and would turn up in the next case's text.
        const auto units = Model();
        units->UpdateFromFactionUnitStatus(Status("None", 1, 0, c.units).Get());
        EXPECT_EQ(Shown(*units), c.shown);
        units->Dispose();
    }
}

// A null status counts as one without units. The count drops to 0, but the health bands keep their
// last values, so 700/0/300 says nothing about ships still present.
TEST_F(ActivityViewUnits, AKindThatLeavesKeepsItsModelAtNoShips) {
    const auto units = Model();
    EXPECT_EQ(Shown(*units), "");
    units->UpdateFromFactionUnitStatus(Status("None", 1, 0, {{"drone_a", 10, 7, 0.7}}).Get());
    units->UpdateFromFactionUnitStatus(nullptr);
    EXPECT_EQ(Shown(*units), "drone_a:0 700/0/300 ");
    // Without the faction limit, every unit is listed; a model never filled shows its even thirds.
    const auto all = Model(false);
    // Asking for a unit creates its model without any status, which is why the default ratios can
    // be seen here. "lancer" belongs to another faction than the model's and gets one only because
    // the limit is off.
    const auto fresh = all->GetModelForUnit("lancer");
    ASSERT_TRUE(fresh);
    EXPECT_FLOAT_EQ(fresh->HealthHighRatio(), ActivityViewUnitModel::DEFAULT_RATIO);
    EXPECT_FALSE(Make<ActivityViewUnitsModel>(String("Units"), *m_services, String("None"), true, true)
                     ->GetModelForUnit("drone_a"))
        << "an empty panel makes no units";
}

// The ratio is the faction's strength divided by the strength of both: 300 / (300 + 100) = 0.75. A
// faction without a status counts as 0 against the other, and the even 0.5 for two zero strengths
// avoids a division by zero.
TEST_F(ActivityViewUnits, TheWinningRatioComparesBothFactionsStrength) {
    struct Case {
        std::vector<Ref<FactionUnitStatusData>> statuses;
        float dominion;
    };
    const std::vector<Case> cases{
        {{Status("Dominion", 1, 300), Status("Insurgency", 1, 100)}, 0.75f},
        {{Status("Dominion", 1, 300)}, 1.0f},
        {{Status("Insurgency", 1, 100)}, 0.0f},
        // Two sides without any strength stand even.
        {{Status("Dominion", 1, 0), Status("Insurgency", 1, 0)}, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ActivityViewUtils::GetWinningRatio(Detail(c.statuses).Get(), "Dominion"), c.dominion);
    }
    // No detail at all gives 0, unlike two sides of no strength, which give 0.5.
    EXPECT_EQ(ActivityViewUtils::GetWinningRatio(nullptr, "Dominion"), 0);
}

// The match is on a part of the name and stops at the first hit: "drone" is in both drones but
// gives the 7 of "drone_a", while "_b" skips to the 4 of "drone_b". No match gives 0.
TEST_F(ActivityViewUnits, AUnitCountIsTheActiveShipsOfTheFirstUnitWhoseNameHoldsTheTemplate) {
    const auto status = Status("Dominion", 1, 0, {{"drone_a", 10, 7, 1}, {"drone_b", 5, 4, 1}, {"lancer", 3, 2, 1}});
    const std::vector<std::pair<const char*, int>> cases{
        {"drone_b", 4}, {"lancer", 2}, {"drone", 7}, {"_b", 4}, {"frigate", 0}};
    for (const auto& [name, count] : cases) {
        EXPECT_EQ(ActivityViewUtils::CountOfUnitWithTemplate(name, *status), count) << name;
    }
}

// Health is counted in hull, which is 10 a ship by definition: 7 active ships give 70 healthy and
// the 3 lost ones 30 destroyed. The maximum is taken from the status instead, 100 * 10 = 1000,
// without the 500 of the undefined "ghost".
TEST_F(ActivityViewUnits, HealthAndStrengthSumTheHullOfEachHealthState) {
    UnitHealthAndStrength parsed;
    auto status = Status("None", 1, 120.9, {{"drone_a", 10, 7, 0.7}, {"ghost", 5, 5, 1}});
    parsed.Parse(*status, *m_database);
    EXPECT_EQ(parsed.FleetHealth.GetOrDefault(HealthState::Healthy), 70) << "7 ships of hull 10; the ghost is left out";
    EXPECT_EQ(parsed.FleetHealth.GetOrDefault(HealthState::Destroyed), 30);
    EXPECT_DOUBLE_EQ(parsed.MaxHealth, 1000);
    // The strength of 120.9 is printed without its fraction, and health states with nothing in
    // them are still listed with 0.
    EXPECT_EQ(parsed.GetDescription(true, "None"),
              "None\nStrengths\n     Blaster : 120\nHealth\n     Critical : 0\n     Damaged : 0\n     Destroyed : 30\n"
              "     Healthy : 70\n");
    // The first call fixes the text, so another alignment or faction name has no effect on this
    // object afterwards.
    EXPECT_EQ(parsed.GetDescription(false, "Dominion"), parsed.GetDescription(true, "None")) << "the text is kept";

    // Not left aligned, the space goes after each value.
    UnitHealthAndStrength right;
    // A second object is needed, since the first would return its left-aligned text again.
    right.Parse(*status, *m_database);
    EXPECT_EQ(right.GetDescription(false, "None"),
              "None\nStrengths\nBlaster : 120     \nHealth\nCritical : 0     \nDamaged : 0     \nDestroyed : 30     \n"
              "Healthy : 70     \n");
}

// Opens the whole screen on a node in the sector "sec_velmora". The player starts with an empty
// set of commanders, and the view service is registered before any provider looks for it.
class ActivityViewSides : public ActivityFixture {
protected:
    ActivityViewSides() {
        AddEntity("me", "", {Make<LocalPlayerCommandersData>()});
        m_services->Register<IActivityViewService>(m_view);
        AddEntity("sec_velmora", "sec_velmora", {});
        m_view->Sector = EntityId("sec_velmora");
    }
    // Disposes the provider for the tests that leave it open. A test that has already disposed it
    // sets the reference to null, or it would be disposed twice.
    ~ActivityViewSides() override {
        if (m_provider) m_provider->Dispose();
    }
    // The provider takes its node from the selection, so the selection comes first. Call it once a
    // test: a second call would replace the first provider without disposing it.
    Ref<ActivityViewDataProvider> Open(const Ref<RuntimeEntity>& node) {
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);
        m_provider = Make<ActivityViewDataProvider>();
        m_provider->Initialize(*m_services);
        return m_provider;
    }
    String At(std::string_view key) const {
        const auto model = m_provider->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key));
        return model ? model->AsString() : String("<none>");
    }

    // Kept by its concrete type so that tests can read and set its fields, while the provider sees
    // it through the interface.
    Ref<ActivityViewServiceStandIn> m_view = Make<ActivityViewServiceStandIn>();
    Ref<ActivityViewDataProvider> m_provider;
};

TEST_F(ActivityViewSides, TheCombatSectionFollowsTheNodesRound) {
    const auto node = AddEntity(
        "node", "pln_castellan",
        {NodeIn("sec_velmora"), Round(3, 9000), Detail({Status("Insurgency", 2, 100), Status("Dominion", 1, 300)})});
    Open(node);
    EXPECT_EQ(m_view->Provider, m_provider) << "the screen registers with the visit";
    EXPECT_EQ(At("CanSendFleet"), String("True")) << "a sector that no faction is kept from";
    // Two values are joined in one check: "True" for the running round and 9000 for its end.
    EXPECT_EQ(At("ActivityView.Combat.Exists") + At("ActivityView.Combat.NextRoundTime"), String("True9000"));
    EXPECT_EQ(At("ActivityView.Combat.Round"), String("txt_activity_view_combat_round"))
        << "the text comes from the localization, which has none for it here";
    // The player's side has 100 against 300, so the title says losing.
    EXPECT_EQ(At("ActivityView.Combat.Title"), String("txt_activity_view_combat_losing"));
    // Reads "2" for the left and "1" for the right, the player counts of the two statuses.
    EXPECT_EQ(At("ActivityView.Left.PlayerCount") + At("ActivityView.Right.PlayerCount"), String("21"));
    EXPECT_EQ(At("ActivityView.Right.WinningRatio"), String("0.5")) << "only a faction without status shows 0";

    // Even strength wins; a round without details keeps the title; the end of combat keeps the last round's texts.
    Update("node", {Detail({Status("Insurgency", 2, 300), Status("Dominion", 1, 300)})});
    EXPECT_EQ(At("ActivityView.Combat.Title"), String("txt_activity_view_combat_winning"));
    // The new round arrives and the details leave in the same update, so the section has a round
    // but no strengths to compare.
    Update("node", {Round(4)}, {DataTypeMap<FleetActivityDetailData>::TypeId()});
    EXPECT_EQ(At("ActivityView.Combat.Title"), String("txt_activity_view_combat_winning"));
    EXPECT_EQ(At("ActivityView.Left.PlayerCount") + At("ActivityView.Left.WinningRatio"), String("00"))
        << "no status: no players, and a ratio of 0 from now on";
    Update("node", {}, {DataTypeMap<CombatRoundSummaryData>::TypeId()});
    // The 5000 is the default end of round 4, still shown although no round exists. `Exists` is
    // what tells whether the time means anything.
    EXPECT_EQ(At("ActivityView.Combat.Exists") + At("ActivityView.Combat.NextRoundTime"), String("False5000"));
}

// The node and the told state carry different numbers throughout, so a count shows which of the
// two a side was read from: 1 and later 9 ships on the node, 4 in the told state.
TEST_F(ActivityViewSides, NarrationHoldsTheSidesOnTheToldStates) {
    const auto node =
        AddEntity("node", "pln_castellan",
                  {NodeIn("sec_velmora"), Detail({Status("Insurgency", 2, 100, {{"drone_a", 1, 1, 1}})})});
    DefineUnit("drone_a", {}, "Insurgency");
    Open(node);
    // Narration is switched on before the first told state is handed over; from then until it is
    // switched off, the sides follow `UpdateCombatState`.
    m_provider->SetNarrationActive(true);
    auto told = Make<CombatState>();
    auto insurgents = Make<FactionCombatState>();
    auto drones = Make<UnitTypeCombatState>();
    drones->ActiveCount = 4;
    drones->OriginalCount = 6;
    drones->MaxHealth = 600;
    drones->CurrentHealth = 400;
    drones->ActiveStrength = Make<FleetStrength>();
    // The told state is keyed twice, by unit name within a faction and by faction name within the
    // state. Both must match the names used on the node.
    insurgents->Units().Set(String("drone_a"), drones);
    told->FactionCombatStates.Set(String("Insurgency"), insurgents);
    m_provider->UpdateCombatState(told);
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("4"));

    // While the round is told, the node's changes reach the combat section but not the sides.
    Update("node", {Round(2), Detail({Status("Insurgency", 5, 100, {{"drone_a", 9, 9, 1}})})});
    EXPECT_EQ(At("ActivityView.Combat.Exists"), String("True"));
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("4"));
    // The next told round counts the players that the node has then, and the ships of the told state.
    m_provider->UpdateCombatState(told);
    // "45" is 4 ships from the told state and 5 players from the node, since the told state here
    // carries no player count.
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count") + At("ActivityView.Left.PlayerCount"), String("45"));
    m_provider->SetNarrationActive(false);
    // Ending the narration refreshes the sides at once, without a change to the node: 9 ships and
    // 5 players.
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count") + At("ActivityView.Left.PlayerCount"), String("95"));
    // Back on the node, the told state is let go: a filter shown again is taken from the node.
    const auto left =
        m_provider->TryGetModel<ActivityViewFactionInfoModel>(*UIDataKey::CreateDataKey("ActivityView.Left"));
    ASSERT_TRUE(left);
    // A new filter makes the side read its units again. If the told state were still held, 4 would
    // come back instead of 9.
    left->SetFilter(Make<ActivityViewFleetFilter>());
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("9"));
}

TEST_F(ActivityViewSides, SendingRalliesAndTheShipListFollowTheirRules) {
    // The restriction is set on the sector's definition before the screen opens and names the
    // player's own faction.
    m_database->TryGetDefinition("sec_velmora")->Current<SectorDefinitionData>()->RestrictedFaction = "Insurgency";
    const auto node = AddEntity("node", "pln_castellan", {NodeIn("sec_velmora")});
    Open(node);
    EXPECT_EQ(At("CanSendFleet"), String("False")) << "the player's faction may not send to this sector";
    EXPECT_EQ(m_actions->GetActionContext("CreateRally")->Context(), ActionContextValue::Invalid)
        << "no alliance, no rally";
    // The action goes through the provider to the view service, and the provider's own model has
    // to follow, so both are checked after showing and after hiding.
    EXPECT_TRUE(m_provider->HandleDataAction(*UIDataKey::CreateDataKey("ActivityView"), "ShowShipList"));
    EXPECT_TRUE(m_view->ShipList);
    EXPECT_EQ(At("ActivityView.ShipListIsShown"), String("True")) << "the ship list panel follows";
    EXPECT_TRUE(m_provider->HandleDataAction(*UIDataKey::CreateDataKey("ActivityView"), "HideShipList"));
    EXPECT_FALSE(m_view->ShipList);
    EXPECT_EQ(At("ActivityView.ShipListIsShown"), String("False"));
    for (const char* action : {"SelectCommander", "CloseDetails"}) {
        EXPECT_TRUE(m_provider->HandleDataAction(*UIDataKey::CreateDataKey("ActivityView"), action))
            << action << " is handled even without the commanders' screen";
    }
    // A new rally is sent from here: no rally chosen before stays chosen.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    // Stands for a rally picked earlier, which the new rally must not inherit.
    navigation->PropertyBlock()->SetProperty("SelectedRally", String("rally_7"));
    m_actions->TriggerAction("CreateRally");
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("send_rally"));
    // The property is still there but holds an empty text. `ClearSelectedRallyDataProvider`,
    // tested further down, removes the property itself.
    EXPECT_EQ(navigation->PropertyBlock()->GetProperty("SelectedRally")->AsString(), "");
    m_provider->Dispose();
    EXPECT_FALSE(m_view->Provider) << "the screen clears itself from the visit";
    // Cleared because the provider is already disposed, and the fixture's destructor would dispose
    // it again.
    m_provider = nullptr;
}

// The activity view and the computer fleet's panel both offer a faction rally with the count of the player's faction
// rally items: every stack of an item whose use starts one, and no other consumable.
TEST_F(ActivityViewSides, BothRallyOffersCountThePlayersFactionRallyItems) {
    m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    // Ties the player to the inventory "bag". The stacks below name the same id, which is how they
    // count as the player's.
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {[] {
                                     auto internals = Make<PlayerInternalUpdateData>();
                                     internals->Inventory = RuntimeEntityRef(EntityId("bag"));
                                     return internals;
                                 }()});
    const auto define = [&](const char* name, FunctionalConsumableType use) {
        auto item = Make<EntityTemplate>(name);
        // The chained assignment leaves `consumable` pointing at the object that the item now
        // holds, so the lines below fill the item's own data.
        auto consumable = item->AddOrModify<ItemDefinitionData>()->Consumable = Make<ConsumableData>();
        consumable->Type = ConsumableType::Functional;
        consumable->Function = Make<FunctionalConsumableData>();
        consumable->Function->Type = use;
        m_database->AddDefinition(name, item);
    };
    define("con_rally", FunctionalConsumableType::FactionRally);
    define("con_avatar", FunctionalConsumableType::AvatarChange);
    const auto inventory = m_services->GetProvider<IInventoryService>();
    // The numbers tell possible mistakes apart: the right sum is 2 + 3 = 5, counting stacks would
    // give 2, and counting all consumables would give 12.
    for (const auto& [id, item, count] : {std::tuple("rally_a", "con_rally", 2), std::tuple("rally_b", "con_rally", 3),
                                          std::tuple("avatar", "con_avatar", 7)}) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("bag"));
        stack->Count = count;
        inventory->AddItem(AddEntity(id, item, {stack}));
    }
    const auto node = AddEntity("node", "pln_castellan", {NodeIn("sec_velmora")});
    EXPECT_EQ(Open(node)->TryGetModel<LongModel>("FactionRallyConsumableCount")->Get(), 5);
    const auto panel = Make<PVEInspectionDataProvider>();
    panel->Initialize(*m_services);
    EXPECT_EQ(panel->TryGetModel<LongModel>("FactionRallyConsumableCount")->Get(), 5);
    // This panel is local to the test, and the fixture disposes only `m_provider`.
    panel->Dispose();
}

// Where the rally screens end, the rally chosen there is forgotten, so that it does not follow a later fleet.
TEST_F(ActivityViewSides, TheRallyChosenBeforeIsForgottenWhereTheRallyScreensEnd) {
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    navigation->PropertyBlock()->SetProperty("SelectedRally", String("rally_7"));
    const auto panel = Make<ClearSelectedRallyDataProvider>();
    panel->Initialize(*m_services);
    // Initializing the provider is enough to remove the property; the check runs before it is
    // disposed.
    EXPECT_FALSE(navigation->PropertyBlock()->GetProperty("SelectedRally"));
    panel->Dispose();
}

// Follows one view through a series of changes, so each step depends on the ones before: both
// fleets at the node, then Bo's gone, then Ada's gone too.
TEST_F(ActivityViewSides, TheFilterListsTheCommandersAtTheNode) {
    const auto node = AddEntity("node", "pln_castellan", {NodeIn("sec_velmora")});
    m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);
    DefineUnit("drone_a", {}, "Insurgency");
    // A fleet's model lists its ships as items.
    auto item = m_database->TryGetDefinition("drone_a")->AddData<ItemDefinitionData>();
    item->ItemType = ItemType::Ship;
    item->SizeInfo = Make<ItemSizeInfoData>();
    // Adds a commander with a fleet of unhurt ships at the node. The strength is 10 * (ships - 1),
    // so 2 ships give 10 and 3 give 20; it does not grow in step with the hull, and the two sums
    // cannot be mistaken for each other.
    const auto commander = [&](const char* id, const char* name, const char* fleet, int ships) {
        auto summary = Make<CommanderSummaryData>();
        summary->CommanderProperties = Make<CommanderPropertiesData>();
        summary->CommanderProperties->Name = name;
        summary->CommanderProperties->FleetId = RuntimeEntityRef(EntityId(fleet));
        summary->CommanderProperties->Status = CommanderStatus::FLEET;
        auto stationed = Make<FleetStationedData>();
        stationed->Node = RuntimeEntityRef(EntityId("node"));
        auto stacks = Make<FleetUnitStacksData>();
        auto& stack = stacks->Stacks.emplace_back(Make<UnitStackData>());
        stack->Type = "drone_a";
        stack->ActiveCount = stack->OriginalCount = ships;
        stack->MaxHealth = stack->CurrentHealth = 100.0 * ships;
        auto fleetSummary = Make<FleetSummaryData>();
        fleetSummary->Strength = Make<FleetStrengthData>();
        fleetSummary->Strength->DamageStrengths = {{DamageType::Blaster, 10.0 * (ships - 1)}};
        AddEntity(fleet, "", {stationed, stacks, fleetSummary});
        return AddEntity(id, "", {summary});
    };
    auto commanders = Make<LocalPlayerCommandersData>();
    commanders->DeployedCommanders = {commander("a", "Ada", "fleet_a", 2), commander("b", "Bo", "fleet_b", 3)};
    commanders->AllCommanders = commanders->DeployedCommanders;
    Update("me", {commanders});
    Open(node);
    const auto options =
        m_provider->TryGetModel<SelectionListModel>(*UIDataKey::CreateDataKey("ActivityView.Left.Filter.Options"));
    ASSERT_TRUE(options);
    std::string listed;
    for (int i = 0; i < options->Count(); ++i) {
        const auto option = options->Item(i).As<StringModel>();
        // The star marks texts that still need localization. The commanders' names are shown as
        // they are.
        listed += option->AsString().Str() + (option->DoesStringRequireLocalization() ? "* " : " ");
    }
    EXPECT_EQ(listed, "txt_fleet_filter_all* txt_fleet_filter_my_ships* Ada Bo ");
    // Two commanders present and none absent.
    EXPECT_EQ(At("ActivityView.Commanders.Present.Count") + At("ActivityView.Commanders.Absent.Count"), String("20"));

    // The player's ships are the fleets of all the player's commanders here: their stacks of one kind in one count,
    // their strengths and their health added up (strengths 10 and 20, hull 10 a ship).
    EXPECT_TRUE(RaiseAction(options, "Set", {Value(1)}));
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("5"));
    EXPECT_EQ(At("ActivityView.Left.FleetStrength.Total"), String("30"));
    EXPECT_EQ(At("ActivityView.Left.Health.Healthy"), String("50"));

    // Bo's filter is found by its fleet after a rebuild, until that fleet leaves the node.
    const auto filter =
        m_provider->TryGetModel<ActivityViewDataFilter>(*UIDataKey::CreateDataKey("ActivityView.Left.Filter"));
    EXPECT_TRUE(RaiseAction(options, "Set", {Value(3)})) << "chosen from the list";
    EXPECT_EQ(At("ActivityView.Left.Filter.IsCommanderSelected"), String("True"));
    EXPECT_EQ(At("ActivityView.Left.Filter.SelectedCommander.Name"), String("Bo"));
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("3")) << "the side shows Bo's fleet alone";
    EXPECT_EQ(At("ActivityView.Left.FleetStrength.Total"), String("20"));
    EXPECT_EQ(At("ActivityView.Left.Health.Healthy"), String("30"));
    // Swaps the two, so Bo moves from index 3 to 2 behind the two fixed options. A filter
    // remembered by index would now show Ada.
    commanders->DeployedCommanders = {commanders->DeployedCommanders[1], commanders->DeployedCommanders[0]};
    Update("me", {commanders});
    EXPECT_EQ(filter->CurrentFilter()->FilterName, String("Bo"));
    EXPECT_EQ(options->SelectedIndex(), 2);

    // Bo is chosen on the commanders' screen; when Bo's fleet leaves, Bo goes elsewhere at once and is let go.
    m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    // The commanders' screen gets its services before it is initialized.
    m_services->Register<ICapacityService>(Make<CapacityService>());
    m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services));
    m_services->Register<ICommanderService>(Make<CommanderService>());
    const auto strip = Make<CommanderAndFleetsDataProvider>();
    strip->Initialize(*m_services);
    // Once it is among the data providers, the view's "SelectCommander" and "CloseDetails" act on
    // this screen's selection.
    m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(strip);
    const auto present =
        m_provider->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ActivityView.Commanders.Present"));
    // Looks for Bo's row by fleet id, so the test does not depend on the order of the present
    // commanders.
    int bo = 0;
    while (
        bo < present->Count() &&
        present->Item(bo).As<ProxyModel>()->TryCastReferencedModel<CommanderSlotModel>()->FleetRef().EntityId().Id() !=
            "fleet_b")
        ++bo;
    // Stops the test if no row was found, as `bo` would then equal the count and the key below
    // would point past the list.
    ASSERT_LT(bo, present->Count());
    EXPECT_TRUE(m_provider->HandleDataAction(
        *UIDataKey::CreateDataKey(fmt::format("ActivityView.Commanders.Present[{}]", bo)), "SelectCommander"));
    const auto chosen = strip->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("PlayerCommanders.HasSelection"));
    EXPECT_TRUE(chosen->AsBool());
    // Its details closed, the commander is chosen no more; chosen again for what follows.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    const auto bosRow = *UIDataKey::CreateDataKey(fmt::format("ActivityView.Commanders.Present[{}]", bo));
    EXPECT_TRUE(m_provider->HandleDataAction(bosRow, "CloseDetails"));
    EXPECT_FALSE(chosen->AsBool());
    // The navigation was registered anew just before, so its list holds only what closing the
    // details asked for.
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("global_menu_close"));
    EXPECT_TRUE(m_provider->HandleDataAction(bosRow, "SelectCommander"));
    ASSERT_TRUE(chosen->AsBool());
    auto elsewhere = Make<FleetStationedData>();
    elsewhere->Node = RuntimeEntityRef(EntityId("other"));
    // Only the fleet changes here, not the player's data. The lists and the chosen commander react
    // to that alone, while the filter is checked after the update of "me" that follows.
    Update("fleet_b", {elsewhere});
    EXPECT_EQ(At("ActivityView.Commanders.Present.Count") + At("ActivityView.Commanders.Absent.Count"), String("11"));
    EXPECT_FALSE(chosen->AsBool());
    Update("me", {commanders});
    EXPECT_EQ(options->SelectedIndex(), 0);
    EXPECT_EQ(At("ActivityView.Left.Filter.IsCommanderSelected"), String("False"));
    // The name outlives the selection, so `IsCommanderSelected` has to be read before the name is
    // used.
    EXPECT_EQ(At("ActivityView.Left.Filter.SelectedCommander.Name"), String("Bo")) << "the last commander stays";

    // The player's own ships stay chosen while any of them is at the node.
    filter->SetFilter(1);
    Update("me", {commanders});
    EXPECT_EQ(options->SelectedIndex(), 1);
    // Only Ada's 2 ships are left of the 5, as Bo's fleet is no longer at the node.
    EXPECT_EQ(At("ActivityView.Left.Units[0].Count"), String("2")) << "the fleets of the player's commanders here";
    EXPECT_EQ(options->Count(), 3) << "all, the player's ships and Ada";
    Update("fleet_a", {elsewhere});
    Update("me", {commanders});
    EXPECT_EQ(options->SelectedIndex(), 0);
    // With no fleet of the player here, the option for the player's ships goes as well, and only
    // the one for all fleets remains.
    EXPECT_EQ(options->Count(), 1);

    // A commander chosen while the view is open is let go as it closes.
    EXPECT_TRUE(m_provider->HandleDataAction(*UIDataKey::CreateDataKey("ActivityView.Commanders.Absent[0]"),
                                             "SelectCommander"));
    EXPECT_TRUE(chosen->AsBool());
    // The commanders' screen must still be registered at this point, because closing the view lets
    // go of the commander chosen on it.
    m_provider->Dispose();
    m_provider = nullptr;
    EXPECT_FALSE(chosen->AsBool());
    // Taken off the list of providers before it is disposed, so that the list does not hold a
    // disposed one.
    m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(strip);
    strip->Dispose();
}

}  // namespace
}  // namespace Brask
