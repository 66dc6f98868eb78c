/*
 * Checks the model of one rally and the tooltip that sums up its fleets. The rally tests put a
 * summary into the entity store, fetch the shared model, change the summary in place and then call
 * MarkModified and Update, after which the model's named children must show the new values. The
 * tooltip tests make the tooltip directly, hand it fleets through SetEntity or SetEntities and,
 * where the server is involved, open it and answer the pending request. A tooltip made this way is
 * disposed by the test itself.
 */
#include "screens/shared/alliance/rally_model.h"

#include "components/definitions/constants.h"
#include "network/http/http_request_service.h"
#include "screens/events/rally_fixture.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "server_api/requests/rally_requests_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/definition_packages.h"
#include "support/game/service_stand_ins.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

// The model is fetched once and then follows the phases. Arrival keeps HasDeparted set, so the
// last two flags do not exclude each other.
TEST_F(RallyModels, ThePhaseSetsTheThreeFlags) {
    struct Case {
        RallyPhase phase;
        bool gathering, departed, arrived;
    };
    const Case cases[] = {{RallyPhase::Gathering, true, false, false},
                          {RallyPhase::Launched, false, true, false},
                          {RallyPhase::Arrived, false, true, true}};
    auto summary = RallyOf("p1");
    AddEntity("r1", "", {summary});
    const auto rally = SharedRally("r1");
    for (const auto& c : cases) {
        summary->Phase = c.phase;
        // Changing the summary alone tells nobody: the entity is marked with the changed data, and
        // Update then passes the change on to the model.
        Entities()->GetEntity(EntityId("r1"))->MarkModified(summary);
        Entities()->Update();
        EXPECT_EQ(Flag(*rally, "IsGathering"), c.gathering) << EnumName(c.phase);
        EXPECT_EQ(Flag(*rally, "HasDeparted"), c.departed) << EnumName(c.phase);
        EXPECT_EQ(Flag(*rally, "HasArrived"), c.arrived) << EnumName(c.phase);
    }
}

TEST_F(RallyModels, OnlyTheLocalPlayerLeadsTheirOwnRally) {
    // Set before the rallies are added, so that the models compare their leader with this id from
    // the start.
    m_player->SetLocalPlayerId(EntityId("me"));
    const auto summary = RallyOf("me");
    AddEntity("mine", "", {summary});
    AddEntity("theirs", "", {RallyOf("p2")});
    EXPECT_TRUE(Flag(*SharedRally("mine"), "IsLocalPlayerLeader"));
    EXPECT_FALSE(Flag(*SharedRally("theirs"), "IsLocalPlayerLeader"));
    // Leadership passed to another player is followed.
    summary->PlayerId = RuntimeEntityRef(EntityId("p3"));
    Entities()->GetEntity(EntityId("mine"))->MarkModified(summary);
    Entities()->Update();
    EXPECT_FALSE(Flag(*SharedRally("mine"), "IsLocalPlayerLeader"));
}

TEST_F(RallyModels, AFactionRallyCountsItsSlotsFromTheTotalsAndCannotBeJoinedWhenFull) {
    auto summary = RallyOf("p1", RallyType::Faction);
    summary->MaxSlotCount = 10;
    // The slots count fleets, not players: 7 arrived and 3 on their way fill all 10, so joining is
    // invalid.
    summary->ArrivedFleetsInfo = Totals(7, 4);
    summary->EnrouteFleetsInfo = Totals(3, 2);
    AddEntity("r1", "", {summary});
    const auto rally = SharedRally("r1");
    EXPECT_TRUE(rally->IsFactionRally());
    EXPECT_EQ(Number(*rally, "UsedSlots"), 10);
    EXPECT_EQ(Number(*rally, "MaxSlots"), 10);
    EXPECT_EQ(Number(*Child(*rally, "ArrivedFleetTotals"), "PlayerCount"), 4);
    EXPECT_EQ(rally->TryGetOwnActionContext(RallyModel::JOIN_ACTION)->Context(), ActionContextValue::Invalid);
    // A faction rally never passes fleets to its tooltip.
    EXPECT_TRUE(Child(*rally, "FleetTooltip").CastTo<RallyFleetDetailsTooltipModel>()->Fleets().empty());

    // Without the arrived totals the count falls to 0, although 3 fleets are still on their way,
    // and joining becomes valid again.
    summary->ArrivedFleetsInfo = nullptr;
    Entities()->GetEntity(EntityId("r1"))->MarkModified(summary);
    Entities()->Update();
    EXPECT_EQ(Number(*rally, "UsedSlots"), 0);
    EXPECT_EQ(rally->TryGetOwnActionContext(RallyModel::JOIN_ACTION)->Context(), ActionContextValue::Valid);
}

// Each time, place and total of the rally's row comes from its own field of the summary.
TEST_F(RallyModels, ARallyShowsEachTimePlaceAndTotalFromItsOwnField) {
    auto summary = RallyOf("p1", RallyType::Faction);
    // Wraps a plain number of milliseconds in the nullable time type that the summary's fields
    // take.
    const auto at = [](int64_t milliseconds) {
        auto time = Make<NullableDateLongData>();
        time->MilliTime = milliseconds;
        return time;
    };
    // Every time and id in this summary is different, so a model that reads its neighbour's field
    // shows a wrong value instead of passing by chance.
    summary->AutomaticDepartureTime = at(1000);
    summary->ActualDepartureTime = at(2000);
    summary->DestinationArrivalTime = at(3000);
    summary->GatheringNodeId = RuntimeEntityRef(EntityId("node_gather"));
    summary->GatheringSectorId = RuntimeEntityRef(EntityId("sector_gather"));
    summary->DestinationNodeId = RuntimeEntityRef(EntityId("node_target"));
    summary->DestinationSectorId = RuntimeEntityRef(EntityId("sector_target"));
    summary->GatheringNodeTemplate = "pln_castellan";
    summary->DestinationNodeTemplate = "pln_aurelon_prime";
    // The four numbers differ too, so mixing up fleets with players, or arrived with en route,
    // would be noticed.
    summary->ArrivedFleetsInfo = Totals(7, 4);
    summary->EnrouteFleetsInfo = Totals(3, 2);
    AddEntity("r1", "", {summary});
    const auto rally = SharedRally("r1");
    const std::pair<const char*, int64_t> numbers[] = {{"ScheduledDepartureTime", 1000},
                                                       {"ActualDepartureTime", 2000},
                                                       {"ArrivalTime", 3000},
                                                       {"ArrivedFleetTotals.PlayerCount", 4},
                                                       {"EnrouteFleetTotals.PlayerCount", 2}};
    for (const auto& [key, value] : numbers) {
        // A dotted key leads into a child model: "ArrivedFleetTotals.PlayerCount" is the
        // PlayerCount inside ArrivedFleetTotals. Keys without a dot go through the same path.
        EXPECT_EQ(rally->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsLong(), value) << key;
    }
    const std::pair<const char*, const char*> places[] = {{"GatheringSpaceNode", "node_gather"},
                                                          {"GatheringSector", "sector_gather"},
                                                          {"DestinationSpaceNode", "node_target"},
                                                          {"DestinationSector", "sector_target"}};
    for (const auto& [key, id] : places) {
        const auto place = rally->TryGetModel<ProxyModel>(key)->TryCastReferencedModel<EntityListenerModel>();
        // A place without a listener model compares as an empty string, so the check fails with
        // its key instead of stopping the run.
        EXPECT_EQ(place ? place->EntityRef().EntityId().Id() : String(), String(id)) << key;
    }
    // The row names both nodes by their templates, also where the client holds no entity of them.
    const auto named = [&](const char* key) {
        return rally->TryGetModel<StringModel>(*UIDataKey::CreateDataKey(Format("{0}.Name", key).View()))->AsString();
    };
    // The name is a text key built around the template's id: "pln_castellan" appears as
    // "txt_pln_castellan_name".
    EXPECT_EQ(named("GatheringSpaceNodeDisplayData"), "txt_pln_castellan_name");
    EXPECT_EQ(named("DestinationSpaceNodeDisplayData"), "txt_pln_aurelon_prime_name");
}

TEST_F(RallyModels, AnAllianceRallyListsEveryFleetButSumsOnlyThoseInTheStoreAndFollowsTheirChanges) {
    // Only f1 is in the store while the rally names f1 and f2. The slots, the list and the tooltip
    // therefore hold 2 fleets, while the size is 3 ships and the strength 3 times 10.
    AddFleet("f1", 3, "r1");
    auto summary = RallyOf("p1");
    summary->FleetIds = {RuntimeEntityRef(EntityId("f1")), RuntimeEntityRef(EntityId("f2"))};
    AddEntity("r1", "", {summary});
    const auto rally = SharedRally("r1");
    EXPECT_EQ(Number(*rally, "UsedSlots"), 2);
    EXPECT_EQ(Child(*rally, "Fleets")->Cast<ListModelCollection>()->Count(), 2);
    EXPECT_EQ(Number(*rally, "Size"), 3);
    EXPECT_EQ(Number(*Child(*rally, "FleetTooltip"), "Strength"), 30);
    EXPECT_EQ(Child(*rally, "FleetTooltip").CastTo<RallyFleetDetailsTooltipModel>()->Fleets().size(), 2u);

    // The rally keeps following its fleets through its own updates, also a fleet that arrives late.
    for (int i = 0; i < 3; ++i) {
        // Nothing in the summary changes here. Repeated updates must neither lose the fleets that
        // the rally follows nor count one of them twice.
        Entities()->GetEntity(EntityId("r1"))->MarkModified(summary);
        Entities()->Update();
    }
    // With f2 the size is 3 + 4 = 7 and the strength 30 + 40 = 70. The sums are read right after
    // the fleet is added, without a further Update by the test.
    AddFleet("f2", 4, "r1");
    EXPECT_EQ(Number(*rally, "Size"), 7);
    EXPECT_EQ(Number(*Child(*rally, "FleetTooltip"), "Strength"), 70);
    EXPECT_TRUE(Child(*rally, "BuffSet"));
}

TEST_F(RallyModels, JoiningARallyAgainstAComputerFleetCostsWhatAPriorityTargetCosts) {
    auto summary = RallyOf("p1");
    AddEntity("r1", "", {summary});
    const auto rally = SharedRally("r1");
    // Looks the model up again at each call, so every check reads the present cost.
    const auto cost = [&] { return rally->TryGetModel<LongModel>("JoinRallyCost")->Get(); };
    EXPECT_EQ(cost(), 1);
    summary->DestinationHasPveFleet = true;
    Entities()->GetEntity(EntityId("r1"))->MarkModified(summary);
    Entities()->Update();
    EXPECT_EQ(cost(), 3);
    // Asked again, the cost follows the summary that the rally carries now.
    summary->DestinationHasPveFleet = false;
    // Called directly, without MarkModified and Update, so the new cost can only come from reading
    // the summary at this moment.
    rally->UpdateRallyCostModel();
    EXPECT_EQ(cost(), 1);
}

TEST_F(RallyModels, ALeadersRalliesAreNumberedInListOrderAndOthersDoNotCount) {
    const std::vector<String> ids{"r1", "r2", "r3", "r4"};
    // Holds all four proxies, so that the models exist side by side and can be renumbered
    // together; SharedRally would keep only the latest.
    std::vector<Ref<ProxyModel>> proxies;
    for (const auto& id : ids) {
        AddEntity(id, "", {RallyOf(id == "r2" ? "p2" : "p1")});
        proxies.push_back(m_shared->GetEntityModelProxy<RallyModel>(id, EntityId(id)));
    }
    // Each model was made after the list changed for its rally, and is numbered from the rallies held then.
    const int atCreation[] = {1, 1, 2, 3};
    // The rally of p2 is the first of its own leader, so r2 is 1 and does not move r3, which is
    // the second of p1.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(proxies[i]->ReferencedModel().CastTo<RallyModel>()->Number(), atCreation[i]) << ids[i];
    }
    std::vector<String> order;
    // The test does not assume how the list is sorted. It takes the order from the event itself,
    // and clearing first leaves only the latest list.
    m_rallies->OnRallyListUpdated.Add([&](const EntityList& list) {
        order.clear();
        for (const auto& rally : list) order.push_back(rally->UniqueId().Id());
    });
    // A rally of a third leader changes the list, which raises the event and has the models
    // numbered anew.
    AddEntity("other", "", {RallyOf("p3")});
    int ofLeader = 0;
    Map<String, int> expected;
    for (const auto& id : order) {
        // Counts only the rallies of p1 in the order received: a list of r4, r2, r1, other, r3
        // would give r4 1, r1 2 and r3 3.
        if (id == "r1" || id == "r3" || id == "r4") expected.Set(id, ++ofLeader);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const int number = proxies[i]->ReferencedModel().CastTo<RallyModel>()->Number();
        EXPECT_EQ(number, ids[i] == "r2" ? 1 : expected.At(ids[i])) << ids[i];
    }
}

TEST_F(RallyModels, ActionsAskTheServerAndNavigateAndDoNothingWithoutARally) {
    AddEntity("r1", "", {RallyOf("p1")});
    const auto rally = SharedRally("r1");
    EXPECT_TRUE(RaiseAction(rally, RallyModel::JOIN_ACTION));
    // Joining does not ask the server yet: it leaves the rally's id in the navigation's property
    // block and opens the next screen. The property is read before another action runs, so it is
    // the join's own.
    EXPECT_EQ(m_block->GetProperty("SelectedRally")->AsString(), "r1");
    EXPECT_TRUE(RaiseAction(rally, RallyModel::VIEW_DETAILS_ACTION));
    EXPECT_TRUE(RaiseAction(rally, RallyModel::START_RALLY_ACTION));
    EXPECT_TRUE(RaiseAction(rally, RallyModel::DISBAND_ACTION));
    // Four actions lead to just two requests, the launch and the cancel; joining and viewing the
    // details only navigate.
    EXPECT_EQ(m_requests->Requests, (std::vector<String>{"launch r1", "cancel r1"}));
    EXPECT_EQ(m_navigation->Requests,
              (std::vector<String>{"open_global_send_fleet", "view_rally_details", "global_menu_close"}));

    // A model without an entity refuses the action, and the count of requests stays at the two
    // made above.
    const auto empty = m_shared->GetEmptyEntityModelProxy<RallyModel>("Empty")->ReferencedModel();
    EXPECT_FALSE(RaiseAction(empty, RallyModel::DISBAND_ACTION));
    EXPECT_EQ(m_requests->Requests.size(), 2u);
}

// The order of the rally details lists the standard subclass first and no other, which counts as last.
TEST_F(RallyModels, WithinAClassTheTooltipOrdersShipsByTierThenBySubclass) {
    // Both classes get a standard and a raider ship of tier one; only the starfighters also have
    // one of tier two, to set tier against subclass.
    LoadPackage(*m_database, PackDefinitions(R"(
ShipTierDefinition:
  tier_one: {level: 1}
  tier_two: {level: 2}
UnitSubClassDefinition:
  subclass_standard: {}
  subclass_raider: {}
ItemDefinition:
  fighter_two_standard: {item_type: ship, unit: {classes: [Starfighter], sub_class: subclass_standard, tier: tier_two}}
  fighter_one_raider: {item_type: ship, unit: {classes: [Starfighter], sub_class: subclass_raider, tier: tier_one}}
  fighter_one_standard: {item_type: ship, unit: {classes: [Starfighter], sub_class: subclass_standard, tier: tier_one}}
  capital_one_raider: {item_type: ship, unit: {classes: [CapitalShip], sub_class: subclass_raider, tier: tier_one}}
  capital_one_standard: {item_type: ship, unit: {classes: [CapitalShip], sub_class: subclass_standard, tier: tier_one}}
)"));
    // Gives the tooltip one ship of each type in the order passed in, and returns the template
    // names in the order it shows them. All the types of one call must belong to one class, as
    // only the first class row is read.
    const auto shipsInOrder = [&](std::vector<const char*> types) {
        auto stacks = Make<FleetUnitStacksData>();
        for (const char* type : types) {
            auto stack = Make<UnitStackData>();
            stack->Type = type;
            stack->ActiveCount = 1;
            stacks->Stacks.push_back(stack);
        }
        auto tooltip = Make<RallyFleetDetailsTooltipModel>(*m_services);
        tooltip->SetEntity(RuntimeEntityRef(EntityId("f1")), stacks);
        std::vector<String> order;
        EXPECT_EQ(tooltip->ShipClassList()->Count(), 1);
        const auto ships = tooltip->ShipClassList()->Item(0)->TryGetModel<ListModelCollection>("Ships");
        for (const auto& ship : ships->GetIndexedModels()) {
            order.push_back(ship->TryGetModel<UnitTemplateModel>("Unit")->UnitTemplateName());
        }
        tooltip->Dispose();
        return order;
    };
    // The tier decides first, so the tier two ship comes last despite its standard subclass.
    // Within tier one the standard ship goes before the raider, which has no place in the order.
    EXPECT_EQ(shipsInOrder({"fighter_two_standard", "fighter_one_raider", "fighter_one_standard"}),
              (std::vector<String>{"fighter_one_standard", "fighter_one_raider", "fighter_two_standard"}));
    // Both are of tier one, so they tie and keep the order in which they were given, although the
    // raider's subclass ranks last.
    EXPECT_EQ(shipsInOrder({"capital_one_raider", "capital_one_standard"}),
              (std::vector<String>{"capital_one_raider", "capital_one_standard"}))
        << "capital ships go by tier alone";
}

TEST_F(RallyModels, TheTooltipSumsShipsPerClassInTheRallyDetailsOrderAndRebuildsRatherThanAdds) {
    // The starfighter appears in two stacks, which must end up as one row of 2 + 2 = 4 ships.
    auto stacks = Make<FleetUnitStacksData>();
    for (const auto& [type, count] : std::vector<std::pair<String, int>>{{"ship_dominion_starfighter", 2},
                                                                         {"ship_dominion_bomber", 3},
                                                                         {"ship_unknown_to_the_definitions", 1},
                                                                         {"ship_dominion_starfighter", 2}}) {
        auto stack = Make<UnitStackData>();
        stack->Type = type;
        stack->ActiveCount = count;
        stacks->Stacks.push_back(stack);
    }
    auto tooltip = Make<RallyFleetDetailsTooltipModel>(*m_services);
    // The second pass sets the same fleet again. Rows that were added to instead of rebuilt would
    // show 8 starfighters.
    for (int pass = 0; pass < 2; ++pass) {
        tooltip->SetEntity(RuntimeEntityRef(EntityId("f1")), stacks);
        std::vector<std::pair<ShipClass, int>> rows;
        for (const auto& row : tooltip->ShipClassList()->GetIndexedModels()) {
            const auto shipClass = row.CastTo<RallyFleetDetailShipClassModel>();
            const auto ships = shipClass->TryGetModel<ListModelCollection>("Ships");
            // Each class here has ships of a single type; the check also guards the reading of the
            // first item below.
            ASSERT_EQ(ships->Count(), 1);
            rows.emplace_back(shipClass->GetShipClass(), Number(*ships->Item(0), "ShipCount"));
        }
        // An unknown type counts as a capital ship; the order puts capital ships before bombers and starfighters.
        EXPECT_EQ(rows, (std::vector<std::pair<ShipClass, int>>{
                            {ShipClass::CapitalShip, 1}, {ShipClass::Bomber, 3}, {ShipClass::Starfighter, 4}}));
    }
    // Setting the stacks does not end the loading state. That takes an answer from the server, and
    // this tooltip was never opened.
    EXPECT_TRUE(tooltip->IsLoading());
    // The same fleet set twice is still held once.
    EXPECT_EQ(tooltip->Fleets().size(), 1u);
    tooltip->Dispose();

    // The rally details' order must place every class that the fleet holds; one it lacks is a data error.
    const auto sorting = m_services->GetProvider<ISharedConstantsService>()->GetCreateFleetSorting();
    ASSERT_TRUE(sorting && sorting->SortingWhenRallyDetails);
    // Changes the sorting that the constants service handed out, so the tooltip made next finds no
    // place for bombers. It comes last because the complete order is needed above.
    sorting->SortingWhenRallyDetails->Order.Remove(ShipClass::Bomber);
    const auto unsorted = Make<RallyFleetDetailsTooltipModel>(*m_services);
    try {
        unsorted->SetEntity(RuntimeEntityRef(EntityId("f1")), stacks);
        // Reached only when nothing was thrown, so a missing error counts as a failure.
        ADD_FAILURE() << "sorted without a place for the bombers";
    } catch (const KeyNotFoundError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not find ShipClass with the name Bomber in the sorting method");
    }
    // The tooltip is disposed even though setting its fleet has thrown.
    unsorted->Dispose();
}

// Opened on a rally's row, the tooltip asks the server for the units of the rally's fleets and adds up the ships in
// service of each type.
TEST_F(RallyModels, TheOpenedTooltipAsksForItsFleetsUnitsAndAddsUpEachTypesShipsInService) {
    const auto http = m_services->Register<IHTTPRequestService>(Make<PendingRequests>());
    m_services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
    // The live game's rally requests, which ask the server.
    m_services->Register<IRallyRequestsService>(Make<RallyRequestsService>(*m_services));
    auto tooltip = Make<RallyFleetDetailsTooltipModel>(*m_services);
    // Two fleets are set without any stacks, so the ships checked below can only come from the
    // answer.
    tooltip->SetEntities({RuntimeEntityRef(EntityId("f1")), RuntimeEntityRef(EntityId("f2"))});
    tooltip->OnTooltipOpened();
    // Both fleets go into a single request. The test stops here if there is none, since the next
    // line reads the first one.
    ASSERT_EQ(http->Sent.size(), 1u);
    EXPECT_EQ(http->Sent[0].EndPoint, "/rally/getRallyFleetDetails");
    // The two starfighter entries add up to 2 + 5 = 7. The original count of 9 must not enter the
    // sum, as only ships in service are shown.
    http->Answer(200, R"({"FleetStacks": [
        {"Unit": "ship_dominion_starfighter", "TotalActiveCount": 2, "TotalOriginalCount": 9},
        {"Unit": "ship_dominion_bomber", "TotalActiveCount": 3},
        {"Unit": "ship_dominion_starfighter", "TotalActiveCount": 5}]})");
    std::vector<std::pair<ShipClass, int>> rows;
    for (const auto& row : tooltip->ShipClassList()->GetIndexedModels()) {
        const auto ships = row->TryGetModel<ListModelCollection>("Ships");
        ASSERT_EQ(ships->Count(), 1);
        rows.emplace_back(row.CastTo<RallyFleetDetailShipClassModel>()->GetShipClass(),
                          Number(*ships->Item(0), "ShipCount"));
    }
    // The bombers come first although the answer begins with starfighters: the rows follow the
    // class order, not the answer's.
    EXPECT_EQ(rows, (std::vector<std::pair<ShipClass, int>>{{ShipClass::Bomber, 3}, {ShipClass::Starfighter, 7}}));
    EXPECT_FALSE(tooltip->IsLoading());
    tooltip->Dispose();

    // A request that the server refuses stops the spinner and leaves the ships that the fleet's own stacks showed.
    auto stacks = Make<FleetUnitStacksData>();
    auto stack = Make<UnitStackData>();
    stack->Type = "ship_dominion_bomber";
    stack->ActiveCount = 4;
    stacks->Stacks.push_back(stack);
    auto refused = Make<RallyFleetDetailsTooltipModel>(*m_services);
    // The fleet's own stacks put 4 bombers on show before the request is even sent.
    refused->SetEntity(RuntimeEntityRef(EntityId("f1")), stacks);
    refused->OnTooltipOpened();
    // One request again and not two: the one answered earlier is no longer in the list.
    ASSERT_EQ(http->Sent.size(), 1u);
    http->Answer(500, "{}");
    EXPECT_FALSE(refused->IsLoading());
    // Stops the test if the refusal has emptied the list, before its first row is read.
    ASSERT_EQ(refused->ShipClassList()->Count(), 1);
    const auto ships = refused->ShipClassList()->Item(0)->TryGetModel<ListModelCollection>("Ships");
    ASSERT_EQ(ships->Count(), 1);
    EXPECT_EQ(Number(*ships->Item(0), "ShipCount"), 4);
    refused->Dispose();
}

}  // namespace
}  // namespace Brask
