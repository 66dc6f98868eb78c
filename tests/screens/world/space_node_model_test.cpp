/*
 * Checks the models that show a space node: its fleets by faction, ownership and capital titles,
 * flags, rallies, conflict points and occupation. A test adds entities with the records that a
 * node carries, gets a model through SharedNode or makes one itself, and changes the records;
 * Entities()->Update() then brings the changes to the model. Several tests take a record away
 * afterwards, because losing it resets some keys and leaves others as they were. The local
 * player's side is the Insurgency, which decides what counts as allied and what as opposing.
 */
#include "screens/shared/world/space_node_model.h"

#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/times.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/scene_data.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/framework_data.h"
#include "screens/shared/world/space_node_fleet_summary_model.h"
#include "screens/shared/world/space_node_occupation_model.h"
#include "screens/world/entity_specific_ui_service.h"
#include "screens/world/world_fixture.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

// Builds the nested fleet records from the inside out: Fleets makes one faction's entry, and
// Stationed puts such entries under their factions' names in the record that a node carries.
class SpaceNodeModels : public WorldModels {
protected:
    // One unit record is made for each name, and the name is not looked up here, so a test may
    // give a unit that has no definition. The player count is separate from the units: a side may
    // list ships and still have 0 players.
    static Ref<StationedFleetsFactionAggregateData> Fleets(int64_t players, std::vector<String> units,
                                                           double strength = 0) {
        auto aggregate = Make<StationedFleetsFactionAggregateData>();
        aggregate->PlayerCount = players;
        for (auto& name : units) {
            auto unit = aggregate->Units.emplace_back(Make<UnitSummaryData>());
            unit->Unit = name;
        }
        aggregate->FleetStrength = Make<FleetStrengthData>();
        // The whole strength goes under a single damage type, so the sum over the types is the
        // number that was given.
        aggregate->FleetStrength->DamageStrengths = {{DamageType{}, strength}};
        return aggregate;
    }
    static Ref<StationedFleetsAggregateData> Stationed(
        std::initializer_list<std::pair<const char*, Ref<StationedFleetsFactionAggregateData>>> factions) {
        auto data = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, aggregate] : factions)
            data->StationedFleetsFactionAggregates.Add(faction, aggregate);
        return data;
    }
    template <class T>
    Ref<T> SharedNode(const String& id) {
        // m_proxy keeps only the latest proxy, so a second call gives up the former one; the
        // returned reference is what the test goes on with.
        m_proxy = m_shared->GetEntityModelProxy<T>("SpaceNode", EntityId(id));
        return m_proxy->ReferencedModel().CastTo<T>();
    }
};

TEST_F(SpaceNodeModels, AFleetSummaryTellsShipKindsAndRoundsStrengthToEven) {
    struct Case {
        int64_t players;
        std::vector<String> units;
        double strength;
        bool hasUnits, capitalBattle, capitalMining, nonCapitalBattle, nonCapitalMining, battleShips;
        int64_t shown;
    };
    // A capital ship that mines is a miner first: it does not make its side armed.
    auto hauler = Make<EntityTemplate>("capital_hauler");
    hauler->AddData<UnitDefinitionData>()->Unit = Make<UnitData>();
    hauler->Current<UnitDefinitionData>()->Unit->Classes = {ShipClass::CapitalShip, ShipClass::Miner};
    m_database->AddDefinition("capital_hauler", hauler);
    // Halves go to the even neighbour: 2.5 shows 2 and 3.5 shows 4. The first case lists a ship
    // but 0 players, so it has no units and yet a capital battle ship. In the second, unknown_unit
    // has no definition and sets no flag. In the last, the hauler counts as a capital miner, so
    // with the other miner beside it the side has no battle ship.
    const std::vector<Case> cases{
        {0, {"ship_dominion_capitalship"}, 2.5, false, true, false, false, false, true, 2},
        {2, {"ship_dominion_miner", "unknown_unit"}, 3.5, true, false, false, false, true, false, 4},
        {1, {"ship_dominion_starfighter", "ship_dominion_miner"}, 0, true, false, false, true, true, true, 0},
        {1, {"capital_hauler", "ship_dominion_miner"}, 0, true, false, true, false, true, false, 0},
    };
    for (const auto& c : cases) {
        const auto node =
            AddEntity("node", "pln_castellan", {Stationed({{"Dominion", Fleets(c.players, c.units, c.strength)}})});
        // The name given to the summary is the faction whose entry it reads.
        auto summary = Make<SpaceNodeFleetSummaryModel>(*m_services, "Dominion");
        summary->SetValue(RuntimeEntityRef(node));
        EXPECT_EQ(summary->HasUnits(), c.hasUnits);
        EXPECT_EQ(Flag(*summary, "HasCapitalBattleShip"), c.capitalBattle);
        EXPECT_EQ(Flag(*summary, "HasCapitalMiningShip"), c.capitalMining);
        EXPECT_EQ(Flag(*summary, "HasNonCapitalBattleShip"), c.nonCapitalBattle);
        EXPECT_EQ(Flag(*summary, "HasNonCapitalMiningShip"), c.nonCapitalMining);
        // Set when either battle flag is set: true in the first and third case, false where there
        // are only miners.
        EXPECT_EQ(Flag(*summary, "HasBattleShips"), c.battleShips);
        EXPECT_EQ(summary->TryGetModel<LongModel>("FleetStrength")->AsLong(), c.shown);
        // The cases share the id "node", so the model and then the entity must be gone before the
        // next round adds its own.
        summary->Dispose();
        Entities()->QueueDestroy(EntityId("node"));
        Entities()->Update();
    }
}

TEST_F(SpaceNodeModels, LosingTheFactionsEntryClearsItsCountsAndTitles) {
    auto fleets = Fleets(3, {}, 12);
    fleets->TitleHoldersCounts = {{GovernorshipTypeEnum::Sector, 2}};
    fleets->PveFleetSpawnDetails = Make<PVEFleetSpawnDetailsData>();
    fleets->PveFleetSpawnDetails->Level = 7;
    fleets->PveFleetSpawnDetails->NpcFactionTemplate = "factionconfig_None";
    const auto node = AddEntity("node", "pln_castellan", {Stationed({{"Insurgency", fleets}})});
    auto summary = Make<SpaceNodeFleetSummaryModel>(*m_services, "Insurgency");
    summary->SetValue(RuntimeEntityRef(node));
    // Joins the values into one text: players, sector titles and faction titles run together, then
    // strength, fleet flag, level and name between slashes. "320/12/True/7/..." is 3 players, 2
    // sector titles, 0 faction titles and a strength of 12.
    const auto shown = [&] {
        return Text(*summary, "PlayerCount") + Text(*Child(*summary, "TitleHolderCounts"), "Sector") +
               Text(*Child(*summary, "TitleHolderCounts"), "Faction") + "/" + Text(*summary, "FleetStrength") + "/" +
               Text(*summary, "IsPVEFleet") + "/" + Text(*Child(*summary, "PVEFleet"), "Level") + "/" +
               Text(*Child(*summary, "PVEFleet/DisplayData"), "Name");
    };
    EXPECT_EQ(shown(), "320/12/True/7/txt_faction_none_name");
    // The aggregate gone: no fleets, but the titles and the computer fleet stay as they were last told.
    node->RemoveData<StationedFleetsAggregateData>();
    Entities()->Update();
    // Only the first digit and the strength fall to 0; the 2 titles, the flag and the level stay.
    EXPECT_EQ(shown(), "020/0/True/7/txt_faction_none_name");
    // The faction's entry gone: its titles and the computer-fleet flag go too, the fleet's look stays.
    node->AddOrOverride(Stationed({{"Dominion", Fleets(1, {})}}));
    Entities()->Update();
    // The record is back but has only a Dominion entry, so for this summary the titles fall to 0
    // and the flag to False. The level 7 and the name are still those of the entry that went.
    EXPECT_EQ(shown(), "000/0/False/7/txt_faction_none_name");
    summary->Dispose();
}

TEST_F(SpaceNodeModels, APlanetShowsCombatSidesOwnershipAndItsSector) {
    // No battle flag, but units of both playable factions: that is combat too.
    auto faction = Make<FactionData>();
    // The owner is the Dominion and the local player is not of it, so the planet is owned by a
    // faction but not by the player's.
    faction->Faction = "Dominion";
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    const auto node = AddEntity(
        "prime", "pln_aurelon_prime",
        {NodeIn("sec_aurelon"), faction, Stationed({{"Dominion", Fleets(1, {})}, {"Insurgency", Fleets(2, {})}})});
    const auto planet = SharedNode<PlanetSpaceNodeModel>("prime");
    EXPECT_TRUE(Flag(*planet, "CombatExists"));
    EXPECT_TRUE(Flag(*planet, "IsFactionOwned"));
    EXPECT_FALSE(Flag(*planet, "IsPlayerFactionOwned"));
    EXPECT_TRUE(Flag(*planet, "IsCapital"));
    // The local player is of "Insurgency": its summary is the allied one and also the "Commonwealth" one.
    EXPECT_EQ(Child(*planet, "Allied/FleetSummary"), Child(*planet, "Commonwealth/FleetSummary"));
    EXPECT_EQ(Child(*planet, "Opposing/FleetSummary"), Child(*planet, "Dominion/FleetSummary"));
    EXPECT_EQ(Child(*planet, "NeutralFaction/Neutral/FleetSummary"), Child(*planet, "Neutral/FleetSummary"));
    EXPECT_EQ(Text(*Child(*planet, "Sector"), "Id"), "sec_aurelon");
    // The capital of a faction's capital sector carries the faction leader's title of the owner.
    EXPECT_EQ(Child(*planet, "Title")->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(),
              "txt_title_regent");

    // One side leaves, in the same change that the other side's summary must already see.
    node->Modify<StationedFleetsAggregateData>()->StationedFleetsFactionAggregates.Remove("Insurgency");
    Entities()->Update();
    EXPECT_FALSE(Flag(*planet, "CombatExists"));

    // Without its summary the node clears what it shows but keeps the combat flag.
    node->Modify<StationedFleetsAggregateData>()->StationedFleetsFactionAggregates.Add("Insurgency", Fleets(1, {}));
    Entities()->Update();
    EXPECT_TRUE(Flag(*planet, "CombatExists"));
    // Only the summary goes; the fleets of both sides and the owner's record stay on the node. The
    // ownership flag must fall all the same, as the node shows no owner without its summary.
    node->RemoveData<SpaceNodeSummaryData>();
    Entities()->Update();
    EXPECT_TRUE(Flag(*planet, "CombatExists"));
    EXPECT_FALSE(Flag(*planet, "IsFactionOwned") || Flag(*planet, "IsCapital"));
    EXPECT_EQ(Text(*Child(*planet, "Sector"), "Id"), EntityModel::NULL_ENTITY);
    EXPECT_FALSE(RaiseAction(planet, SpaceNodeModel::GOTO_ACTION));
}

// The capital planet of a faction's capital sector is the faction's capital; that of any other sector, the sector's.
TEST_F(SpaceNodeModels, ACapitalIsTheFactionsInACapitalSectorAndTheSectorsElsewhere) {
    const struct {
        const char* Sector;
        const char* Planet;
        bool IsCapital;
        const char* Title;
    } cases[] = {
        {"sec_aurelon", "pln_aurelon_prime", true, "txt_title_regent"},
        {"sec_velmora", "pln_velmora", true, "txt_title_prefect"},
        {"sec_velmora", "pln_ossel", false, ""},
    };
    auto faction = Make<FactionData>();
    faction->Faction = "Dominion";
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Planet);
        if (!Entities()->GetEntity(EntityId(each.Sector)))
            AddEntity(each.Sector, each.Sector, {Make<SectorSummaryData>()});
        AddEntity(each.Planet, each.Planet, {NodeIn(each.Sector), faction});
        const auto planet = SharedNode<PlanetSpaceNodeModel>(each.Planet);
        EXPECT_EQ(Flag(*planet, "IsCapital"), each.IsCapital);
        if (each.IsCapital) {
            EXPECT_EQ(Child(*planet, "Title")->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(),
                      each.Title);
        }
    }

    // A capital that no faction owns carries the title of the local player's faction.
    AddEntity("unowned", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    // Its id differs from its template here, so the capital's title cannot come from the id. It is
    // "txt_title_first_speaker", where the Dominion as owner gave "txt_title_regent" for the same
    // planet and sector.
    const auto unowned = SharedNode<PlanetSpaceNodeModel>("unowned");
    EXPECT_FALSE(Flag(*unowned, "IsFactionOwned"));
    EXPECT_EQ(Child(*unowned, "Title")->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(),
              "txt_title_first_speaker");
}

TEST_F(SpaceNodeModels, ANodeIsCulledOnlyWhileTheWorldViewHidesItAndNeverWithoutItsSummary) {
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    const auto node = AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    const auto planet = SharedNode<PlanetSpaceNodeModel>("prime");
    EXPECT_FALSE(Flag(*planet, "IsCulled")) << "a node that the view never judged";
    // The last step leaves the flag at true, so that the loss of the summary below has something
    // to clear.
    for (const bool visible : {false, true, false}) {
        node->AddOrModify<CullingData>()->IsVisible = visible;
        Entities()->Update();
        EXPECT_EQ(Flag(*planet, "IsCulled"), !visible);
    }
    // The view's record stays on the node and still says hidden, yet without a summary the flag
    // must be false.
    node->RemoveData<SpaceNodeSummaryData>();
    Entities()->Update();
    EXPECT_FALSE(Flag(*planet, "IsCulled"));
}

// What the node carries shows in its flags; without its summary the node is neither selected nor has fleets of the
// alliance or coalition, but stays mineable as it last was.
TEST_F(SpaceNodeModels, ANodesFlagsFollowWhatItCarries) {
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    const auto node = AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    const auto planet = SharedNode<PlanetSpaceNodeModel>("prime");
    const auto flags = [&] {
        return fmt::format("{} {} {} {}", Flag(*planet, "IsSelected"), Flag(*planet, "IsMineable"),
                           Flag(*planet, "HasAllianceFleets"), Flag(*planet, "HasCoalitionFleets"));
    };
    EXPECT_EQ(flags(), "false false false false");
    node->AddOrModify<SelectedInstanceData>();
    // An empty mining record is enough: its presence makes the node mineable, not its contents.
    node->AddOrModify<MiningActivityDetailData>();
    // One player record serves both fleet flags. CoalitionPresent is the only value set in it, so
    // the alliance flag must stay false.
    node->AddOrModify<StationedFleetsPlayerDetailedData>()->FleetAllianceSummary = Make<FleetAllianceSummaryData>();
    node->Current<StationedFleetsPlayerDetailedData>()->FleetAllianceSummary->CoalitionPresent = true;
    Entities()->Update();
    EXPECT_EQ(flags(), "true true false true");
    node->RemoveData<SpaceNodeSummaryData>();
    Entities()->Update();
    // The selection and fleet records are still on the node; only the summary is gone. Mineable
    // alone keeps its value.
    EXPECT_EQ(flags(), "false true false false");
}

TEST_F(SpaceNodeModels, EachKindAddsItsKeysAfterThoseOfItsBase) {
    // Takes the model over: it reads the names and then disposes it, so each call must be given a
    // newly made model.
    const auto keysOf = [&](const Ref<ModelBase>& model) {
        String keys;
        for (const auto& child : model->GetAllModels(false)) keys += child->Name() + " ";
        model->Dispose();
        return keys;
    };
    // The order counts as well as the names. The text ends in a space because keysOf puts one
    // after each name, and the keys of a derived class are joined on directly behind it.
    const String node =
        "IsEmpty Name DisplayData Image Id Template PlayerFleets CombatExists IsSelected Dominion Commonwealth Neutral "
        "PVEFleet Allied Opposing NeutralFaction AllianceMembersCount HasAllianceFleets HasCoalitionFleets Sector "
        "IsPlayerBaseAllowed IsCulled Rallies IsMineable IsRemoteDeploymentAllowed IsBeachhead "
        "ShowConflictPointsPerRound ConflictPointsPerRound ConflictPointsTotal ShowConflictPointsPerTotal ";
    EXPECT_EQ(keysOf(Make<SpaceNodeModel>(*m_services, "Node", nullptr)), node);
    EXPECT_EQ(keysOf(Make<AsteroidSpaceNodeModel>(*m_services, "Node", nullptr)), node + "Mining ");
    EXPECT_EQ(
        keysOf(Make<PlanetSpaceNodeModel>(*m_services, "Node", nullptr)),
        node +
            "IsFactionOwned IsPlayerFactionOwned OccupationStatus ConflictPointRate IsHome Governor IsCapital Title "
            "IsRemoteDeployment ");
}

TEST_F(SpaceNodeModels, RelocatingTheBaseRefreshesTheHomeFlagsAndTellsThePlanet) {
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("prime"));
    const auto me = AddEntity("me", "", {base});
    AddEntity("sec_aurelon", "sec_aurelon", {});
    AddEntity("sec_velmora", "sec_velmora", {});
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    // farrow lies in sec_velmora: moving the base there must reach both the planet that loses it
    // and the sector that gains it.
    AddEntity("farrow", "pln_castellan", {NodeIn("sec_velmora")});
    const auto prime = SharedNode<PlanetSpaceNodeModel>("prime");
    const auto velmora = m_shared->GetEntityModelProxy<SectorModel>("Sector", EntityId("sec_velmora"));
    int told = 0;
    prime->PlayerBaseRelocatedCallback.Add([&] { ++told; });
    EXPECT_TRUE(prime->IsPlayerHome());
    EXPECT_FALSE(Flag(*velmora, "IsHome"));

    me->Modify<PlayerBaseUpdateData>()->HomePOI = RuntimeEntityRef(EntityId("farrow"));
    Entities()->Update();
    EXPECT_FALSE(prime->IsPlayerHome());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(Flag(*velmora, "IsHome"));
    // The same base again is no move.
    me->Modify<PlayerBaseUpdateData>();
    Entities()->Update();
    // Still 1: the record was touched, but HomePOI is the one already known.
    EXPECT_EQ(told, 1);

    // A remote deployment that moves to the planet: the planet refreshes first, then tells.
    int deployedWhenTold = 0;
    // A notice that comes after the planet has refreshed adds 1, one that comes before adds 100. A
    // sum of 1 thus means one notice at the right time; 100 would mean too early and 2 would mean
    // told twice.
    prime->RemoteDeploymentMovedCallback.Add([&] { deployedWhenTold += prime->IsRemoteDeployment() ? 1 : 100; });
    EXPECT_FALSE(prime->IsRemoteDeployment());
    auto deployment = Make<RemoteDeploymentUpdateData>();
    deployment->RemoteDeployment = Make<RemoteDeploymentData>();
    deployment->RemoteDeployment->Sector = RuntimeEntityRef(EntityId("sec_aurelon"));
    deployment->RemoteDeployment->SpaceNode = RuntimeEntityRef(EntityId("prime"));
    Entities()->UpdateEntityData(*me, {deployment});
    Entities()->Update();
    EXPECT_TRUE(prime->IsRemoteDeployment());
    EXPECT_EQ(deployedWhenTold, 1);
    // An update without a RemoteDeployment in it stands for no deployment, so it must switch the
    // flag off.
    deployment = Make<RemoteDeploymentUpdateData>();
    Entities()->UpdateEntityData(*me, {deployment});
    Entities()->Update();
    EXPECT_FALSE(prime->IsRemoteDeployment()) << "the deployment was withdrawn";
}

// A battle at a planet of a sector at war shows the points that it is worth, a side of them only while it is above
// 0; in a sector at peace the points stay hidden and keep what they were.
TEST_F(SpaceNodeModels, ABattleInASectorAtWarShowsThePointsThatItIsWorth) {
    auto interval = Make<ScheduledIntervalData>();
    interval->UniverseTimeStartDate = Make<NullableDateLongData>();
    interval->UniverseTimeStartDate->MilliTime = -1;
    interval->UniverseTimeEndDate = Make<NullableDateLongData>();
    interval->UniverseTimeEndDate->MilliTime = 1'000'000;
    auto atWar = Make<SectorSummaryData>();
    atWar->ConflictSummary = Make<ConflictSummaryData>();
    atWar->ConflictSummary->Active = true;
    atWar->ConflictSummary->DefendingFaction = "Dominion";
    atWar->ConflictSummary->ConflictSchedule = Make<ConflictDetailScheduleData>();
    atWar->ConflictSummary->ConflictSchedule->ScheduledInterval = interval;
    const auto sector = AddEntity("sec_aurelon", "sec_aurelon", {atWar});
    auto summary = NodeIn("sec_aurelon");
    summary->BattleActive = true;
    const auto node = AddEntity("prime", "pln_aurelon_prime", {summary, Make<FleetsBattleSummaryData>()});
    const auto planet = SharedNode<PlanetSpaceNodeModel>("prime");
    // Reads per round first and total second, each as its flag and its number: "true 5 true 40" is
    // 5 points per round and 40 in all, both shown.
    const auto shown = [&] {
        return fmt::format("{} {} {} {}", Flag(*planet, "ShowConflictPointsPerRound"),
                           Text(*planet, "ConflictPointsPerRound").Str(), Flag(*planet, "ShowConflictPointsPerTotal"),
                           Text(*planet, "ConflictPointsTotal").Str());
    };
    // In the second case neither 0 nor -3 is above 0, so both flags are off, but the numbers
    // behind them still follow the battle.
    const struct {
        int64_t PerRound, Total;
        const char* Shown;
    } cases[] = {{5, 40, "true 5 true 40"}, {0, -3, "false 0 false -3"}};
    for (const auto& each : cases) {
        auto battle = Make<FleetsBattleSummaryData>();
        battle->ConflictPointsPerRound = each.PerRound;
        battle->ConflictPointsTotal = each.Total;
        Entities()->UpdateEntityData(*node, {battle});
        Entities()->Update();
        EXPECT_EQ(shown(), each.Shown);
    }

    // Sector and battle change before the same Update. The 7 points must not appear: with the
    // sector at peace the node keeps the 0 and -3 of the last case.
    Entities()->UpdateEntityData(*sector, {Make<SectorSummaryData>()});
    auto battle = Make<FleetsBattleSummaryData>();
    battle->ConflictPointsPerRound = 7;
    Entities()->UpdateEntityData(*node, {battle});
    Entities()->Update();
    EXPECT_EQ(shown(), "false 0 false -3") << "a sector at peace";
}

// The local player's fleets at the node are each a "Fleet", the rallies gathering there each named by their id, and
// the alliance's fleets are counted.
TEST_F(SpaceNodeModels, ANodeListsThePlayersFleetsAndTheRalliesGatheringThere) {
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    const auto fleet = AddEntity("fleet1", "", {});
    auto fleets = Make<SpaceNodeFleetsListData>();
    fleets->StationedLocalPlayerFleets.Add(fleet);
    fleets->StationedLocalPlayerAllianceFleetsCount = 3;
    const auto node = AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon"), fleets});
    for (const char* id : {"r1", "r2"}) {
        auto rally = Make<RallySummaryData>();
        // id is a plain character pointer, so it is wrapped in a string_view to compare the text
        // and not the address. r1 gathers at the planet, r2 at another node.
        rally->GatheringNodeId = RuntimeEntityRef(EntityId(std::string_view(id) == "r1" ? "prime" : "elsewhere"));
        AddEntity(id, "", {rally});
    }
    const auto planet = SharedNode<PlanetSpaceNodeModel>("prime");
    // The rallies are read again as the node changes.
    node->Modify<SpaceNodeSummaryData>();
    Entities()->Update();
    // Writes each item as its own name and the id of the model behind it. A fleet is named "Fleet"
    // and a rally by its id, so the two lists read "Fleet=fleet1 " and "r1=r1 ".
    const auto names = [&](const char* list) {
        String all;
        for (const auto& item : Child(*planet, list).CastTo<ListModelCollection>()->GetIndexedModels())
            all += item->Name() + "=" + Text(*item.CastTo<ProxyModel>()->ReferencedModel(), "Id") + " ";
        return all;
    };
    EXPECT_EQ(names("PlayerFleets"), "Fleet=fleet1 ");
    EXPECT_EQ(names("Rallies"), "r1=r1 ");
    EXPECT_EQ(planet->TryGetModel<IntModel>("AllianceMembersCount")->AsInt(), 3);
}

// "Goto" on a node asks first, naming the node and its sector; on a sector, naming the sector.
TEST_F(SpaceNodeModels, GoingToANodeOrASectorAsksFirstNamingWhere) {
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    AddTexts(*m_services, {{"txt_sec_velmora_name", "Velmora"},
                           {"txt_pln_velmora_name", "Velmora Prime"},
                           {"txt_governance_goto_planet_confirm_title", "Go to {0} in {1}?"},
                           {"txt_governance_goto_planet_confirm_body", "The fleet view moves to {0} of {1}."},
                           {"txt_governance_goto_sector_confirm_title", "Go to {0}?"}});
    AddEntity("sec_velmora", "sec_velmora", {Make<SectorSummaryData>()});
    AddEntity("velmora", "pln_velmora", {NodeIn("sec_velmora")});
    const auto planet = SharedNode<PlanetSpaceNodeModel>("velmora");
    EXPECT_TRUE(RaiseAction(planet, SpaceNodeModel::GOTO_ACTION));
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_EQ(popups->Front().Title.Text, "Go to Velmora Prime in Velmora?");
    EXPECT_EQ(popups->Front().Message.Text, "The fleet view moves to Velmora Prime of Velmora.");
    // Clears the planet's popup, so that the count of 1 below can only be the sector's.
    popups->Reset();

    EXPECT_TRUE(RaiseAction(Child(*planet, "Sector"), SectorModel::GOTO_ACTION));
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_EQ(popups->Front().Title.Text, "Go to Velmora?");
}

// The model that shows a node is of the class for its kind of node, and the plain node's for any other entity.
TEST_F(SpaceNodeModels, ANodeIsShownByTheModelOfItsKind) {
    // The last case gives a sector's template, which is no node, and must still get a usable model
    // of the plain class.
    const struct {
        const char* Template;
        String Class;
    } cases[] = {{"pln_aurelon_prime", TypeName<PlanetSpaceNodeModel>()},
                 {"poi_asteroid_ferralloy", TypeName<AsteroidSpaceNodeModel>()},
                 {"sec_aurelon", TypeName<SpaceNodeModel>()}};
    for (const auto& each : cases) {
        const auto entity = AddEntity(each.Template, each.Template, {NodeIn("sec_aurelon")});
        const auto proxy = CreateEntityModellBasedOnNodeType(*m_services, "SpaceNode", entity->UniqueId(), entity);
        EXPECT_EQ(proxy->Name(), "SpaceNode");
        // Bound to a reference so that typeid gives the class of the object itself and not the
        // type of the reference that holds it.
        const auto& shown = *proxy->ReferencedModel();
        EXPECT_EQ(TypeName(typeid(shown)), each.Class) << each.Template;
        proxy->Dispose();
    }

    // A widget that shows a node has that model published under the node's id.
    const auto providers = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    const auto service = Make<EntitySpecificUiDataProviderService>(*m_services);
    // Adding the id publishes the node's model under "poi_asteroid_ferralloy.SpaceNode"; the typed
    // lookup also checks that it is of the asteroid class. The entity is the one that the loop
    // above added.
    service->AddEntityId(EntityId("poi_asteroid_ferralloy"));
    EXPECT_TRUE(
        providers->TryGetModel<AsteroidSpaceNodeModel>(*UIDataKey::CreateDataKey("poi_asteroid_ferralloy.SpaceNode")));
    service->RemoveEntityId(EntityId("poi_asteroid_ferralloy"));
}

TEST_F(SpaceNodeModels, APlaceholderHasNoSides) {
    const auto empty = SharedNode<PlanetSpaceNodeModel>("");
    EXPECT_TRUE(empty->IsPlaceholder());
    // The collections exist but hold nothing, so a reader must be ready for a side without a
    // FleetSummary.
    for (auto key : {"Allied", "Opposing", "NeutralFaction"}) {
        EXPECT_EQ(empty->TryGetModel<NamedModelCollection>(key)->Count(), 0) << key;
    }
    EXPECT_EQ(Text(*Child(*empty, "Sector"), "Id"), EntityModel::NULL_ENTITY);
}

TEST_F(SpaceNodeModels, PercentagesAlwaysAddUpTo100) {
    struct Case {
        float ally, opposing, total;
        int allyShown, opposingShown;
    };
    // The rows follow one rule: the opposing share is rounded, halves to even, and the ally gets
    // the rest up to 100. For 125 and 875 of 1000, 87.5 becomes 88 and leaves 12; for 135 and 865,
    // 86.5 becomes 86 and leaves 14. Points that nobody holds thus go to the ally: 30 and 20 of
    // 100 show as 80 and 20. A total of 0 gives 100 and 0.
    for (const auto& c : {Case{1, 2, 3, 33, 67},
                          {2, 1, 3, 67, 33},
                          {125, 875, 1000, 12, 88},
                          {135, 865, 1000, 14, 86},
                          {50, 50, 100, 50, 50},
                          {0, 0, 100, 100, 0},
                          {30, 20, 100, 80, 20},
                          {5, 5, 0, 100, 0}}) {
        EXPECT_EQ(SpaceNodeOccupationModel::ConvertToPercentages(c.ally, c.opposing, c.total),
                  std::pair(c.allyShown, c.opposingShown))
            << c.ally << "/" << c.opposing << "/" << c.total;
    }
}

TEST_F(SpaceNodeModels, OccupationFollowsThePointsAndTheSectorsConflict) {
    auto conflict = Make<SectorSummaryData>();
    conflict->ConflictSummary = Make<ConflictSummaryData>();
    conflict->ConflictSummary->Active = true;
    const auto sector = AddEntity("sec_aurelon", "sec_aurelon", {conflict});
    auto summary = NodeIn("sec_aurelon");
    for (auto [faction, points] : {std::pair{"Insurgency", 300}, {"Dominion", 200}}) {
        auto entry = summary->OccupationPoints.emplace_back(Make<OccupationPointsData>());
        entry->Faction = faction;
        entry->Points = points;
    }
    auto owner = Make<FactionData>();
    owner->Faction = "Insurgency";
    const auto node = AddEntity("prime", "pln_aurelon_prime", {summary, owner});
    auto occupation = Make<SpaceNodeOccupationModel>(*m_services, "OccupationStatus");
    occupation->SetSpaceNodeEntity(node);
    EXPECT_TRUE(Flag(*occupation, "Enabled"));
    EXPECT_EQ(Text(*Child(*occupation, "Ally"), "Percentage") + Text(*Child(*occupation, "Opposing"), "Percentage"),
              "80%20%");
    // 300 points make a ratio of 0.3, so the whole is 1000 points. The ratio counts only the
    // ally's own points, while the 80% above also takes in the 500 that nobody holds.
    EXPECT_FLOAT_EQ(occupation->AllyRatio(), 0.3f);

    // Once the conflict is over, the owner's side holds the node whole, while the percentages stay.
    sector->Modify<SectorSummaryData>()->ConflictSummary->Active = false;
    Entities()->Update();
    EXPECT_FALSE(Flag(*occupation, "Enabled"));
    EXPECT_FLOAT_EQ(occupation->AllyRatio(), 1.0f);
    EXPECT_FLOAT_EQ(occupation->OpposingRatio(), 0.0f);
    // A ratio of 1 stands beside 80%: the two are not kept in step once the conflict is over, so
    // neither can be worked out from the other.
    EXPECT_EQ(occupation->AllyPercentage(), 80);

    // Taken before Dispose, so that the child can still be read afterwards. A model that still
    // listened would switch it on again when the conflict restarts below.
    const auto enabled = occupation->TryGetModel<BoolModel>("Enabled");
    occupation->Dispose();
    sector->Modify<SectorSummaryData>()->ConflictSummary->Active = true;
    Entities()->Update();
    EXPECT_FALSE(enabled->AsBool());
}

// Outside a conflict the owner's side holds a node whole, also as the node's points change, whether the owner is the
// local player's side (the Insurgency) or the other; a node of nobody keeps the shares of its points. A node that goes
// lets go of the model, which keeps what it showed.
TEST_F(SpaceNodeModels, OutsideAConflictTheOwnersSideHoldsTheNodeWholeAtEveryChange) {
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    // Ally and Opposing are the ratios at binding; AllyOnceGaining is the ally's ratio after its
    // points rise from 300 to 500. With an owner the ratios are 1 and 0 whatever the points say;
    // for "None" they are 300, 200 and then 500 of 1000.
    const struct {
        const char* Owner;
        float Ally, Opposing, AllyOnceGaining;
    } cases[] = {{"Insurgency", 1, 0, 1}, {"Dominion", 0, 1, 0}, {"None", 0.3f, 0.2f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Owner);
        auto summary = NodeIn("sec_aurelon");
        for (auto [faction, points] : {std::pair{"Insurgency", 300}, {"Dominion", 200}}) {
            auto entry = summary->OccupationPoints.emplace_back(Make<OccupationPointsData>());
            entry->Faction = faction;
            entry->Points = points;
        }
        auto owner = Make<FactionData>();
        owner->Faction = c.Owner;
        const String id = fmt::format("prime-{}", c.Owner);
        const auto node = AddEntity(id, "pln_aurelon_prime", {summary, owner});
        const auto occupation = Make<SpaceNodeOccupationModel>(*m_services, "OccupationStatus");
        occupation->SetSpaceNodeEntity(node);
        EXPECT_FALSE(Flag(*occupation, "Enabled"));
        EXPECT_FLOAT_EQ(occupation->AllyRatio(), c.Ally);
        EXPECT_FLOAT_EQ(occupation->OpposingRatio(), c.Opposing);
        // The front entry is the Insurgency's, as it was added first. Only the unowned node's
        // ratio moves, from 0.3 to 0.5; the owned ones stay at 1 or 0.
        node->Modify<SpaceNodeSummaryData>()->OccupationPoints.front()->Points = 500;
        Entities()->Update();
        EXPECT_FLOAT_EQ(occupation->AllyRatio(), c.AllyOnceGaining);
        EXPECT_FLOAT_EQ(occupation->OpposingRatio(), c.Opposing);

        Entities()->QueueDestroy(EntityId(id));
        Entities()->Update();
        // The sector is still in the world, so the model must have dropped its watch on it by
        // itself when the node went.
        EXPECT_FALSE(Entities()->IsWatched(EntityId(id)) || Entities()->IsWatched(EntityId("sec_aurelon")));
        EXPECT_FLOAT_EQ(Child(*occupation, "Ally")->TryGetModel<FloatModel>("Ratio")->Get(), c.AllyOnceGaining);
        occupation->Dispose();
    }
}

// The side that gains ground trends, with its strength; the rival's trend is the other side's. Where nobody gains,
// neither trends and the strengths stay. A node that cannot be occupied never watches its sector, and a model that
// moves to it stops watching the node and the sector that it showed before.
TEST_F(SpaceNodeModels, TheSideThatGainsTrendsAndANodeThatCannotBeOccupiedLeavesItsSectorAlone) {
    const auto trend = [](const char* faction, float intensity) {
        auto data = Make<OccupationPointsTrendData>();
        data->Faction = faction;
        data->Intensity = intensity;
        return data;
    };
    // One summary serves both sectors. sec_velmora thus has a conflict record to watch as well,
    // and the missing watch on it later is due to the rock alone.
    auto conflict = Make<SectorSummaryData>();
    conflict->ConflictSummary = Make<ConflictSummaryData>();
    AddEntity("sec_aurelon", "sec_aurelon", {conflict});
    AddEntity("sec_velmora", "sec_velmora", {conflict});
    auto summary = NodeIn("sec_aurelon");
    // The main trend is the Dominion's and the rival one is that of the player's side. The sides
    // are told apart by faction, not by the record they come in: the ally gets its 0.2 from the
    // rival trend.
    summary->OccupationPointsTrend = trend("Dominion", 0.7f);
    summary->RivalOccupationPointsTrend = trend("Insurgency", 0.2f);
    const auto node = AddEntity("prime", "pln_aurelon_prime", {summary});
    const auto occupation = Make<SpaceNodeOccupationModel>(*m_services, "OccupationStatus");
    occupation->SetSpaceNodeEntity(node);
    const auto side = [&](const char* name) {
        const auto model = Child(*occupation, name);
        return fmt::format("{} {}", Flag(*model, "Trending"), model->TryGetModel<FloatModel>("Intensity")->Get());
    };
    EXPECT_EQ(side("Ally"), "true 0.2") << "the local player is of the Insurgency";
    EXPECT_EQ(side("Opposing"), "true 0.7");
    auto still = NodeIn("sec_aurelon");
    // A trend for "None" with strength 0, and no rival trend: the flags fall, but the 0 is not
    // taken over, so the strengths stay at 0.2 and 0.7.
    still->OccupationPointsTrend = trend("None", 0.0f);
    Entities()->UpdateEntityData(*node, {still});
    Entities()->Update();
    EXPECT_EQ(side("Ally"), "false 0.2");
    EXPECT_EQ(side("Opposing"), "false 0.7");
    EXPECT_TRUE(Entities()->IsWatched(EntityId("sec_aurelon")));

    // The rock lies in another sector than the planet, so a watch that was kept and one that was
    // newly begun can be told apart.
    const auto rock = AddEntity("rock", "poi_asteroid_ferralloy", {NodeIn("sec_velmora")});
    occupation->SetSpaceNodeEntity(rock);
    EXPECT_FALSE(Flag(*occupation, "Enabled"));
    EXPECT_FALSE(Entities()->IsWatched(EntityId("sec_velmora"))) << "it cannot be occupied";
    EXPECT_FALSE(Entities()->IsWatched(EntityId("sec_aurelon")) || Entities()->IsWatched(EntityId("prime")));
    // The node itself is watched even when it cannot be occupied; Dispose then gives up this last
    // watch.
    EXPECT_TRUE(Entities()->IsWatched(EntityId("rock")));
    occupation->Dispose();
    EXPECT_FALSE(Entities()->IsWatched(EntityId("rock")));
}

}  // namespace
}  // namespace Brask
