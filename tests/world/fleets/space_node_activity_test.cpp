/*
 * Checks which ship models appear at a space node as its stationed fleets and battle state change.
 * Each push of the entity "node" reaches a PatrolController and a CombatVisualsController, which
 * choose the strongest fitting unit for each slot, ask the unit loader for its models and hand one
 * to the slot. Patrol slots show ships in peace and combat slots during a battle. The slots draw
 * copies from a pool, and the loader can hold its answers back to test what happens when they come
 * late.
 */
#include "world/fleets/space_node_activity.h"

#include <gmock/gmock.h>

#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/unit_stacks.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "processors/processor_fixture.h"
#include "services/game/world/unit_visual_settings.h"
#include "world/shelf_unit_loader.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class SpaceNodeActivityTest : public ProcessorFixture {
protected:
    // Loader is declared last but has a default initializer, which runs before this body, so it is
    // ready to be registered.
    SpaceNodeActivityTest() { Services->Register<IUnitLoader>(Loader); }

    /// A unit of those classes whose sector models are named after it, small and large, patrol and combat.
    void DefineUnit(const String& name, std::vector<ShipClass> classes, bool withSmall = true) {
        auto unit = Make<UnitDefinitionData>();
        unit->Unit = Make<UnitData>();
        unit->Unit->Classes = std::move(classes);
        // The definition and the visual settings go under the same name, so the unit listed at a
        // node leads to both its ship classes and its models.
        Define(name, {unit});
        auto settings = Make<UnitVisualSettings>();
        const auto model = [&](const char* kind) {
            auto object = SceneObject::Create(fmt::format("{}_{}", name, kind));
            object->SetActive(false);
            return object;
        };
        // Without small models both of these stay null, which makes the unit incomplete for patrol
        // and combat alike.
        if (withSmall) settings->SectorPatrolPrefabSm = model("patrol_sm");
        settings->SectorPatrolPrefabLg = model("patrol_lg");
        if (withSmall) settings->SectorCombatPrefabSm = model("combat_sm");
        settings->SectorCombatPrefabLg = model("combat_lg");
        Loader->Settings.Set(name, settings);
    }

    // Builds the node's stationed fleets, one aggregate per faction with its units in the order
    // given. The id is fixed, so a second call changes the same entity and the controllers set up
    // on it react.
    Ref<RuntimeEntity> Node(bool battle, std::vector<std::tuple<const char*, const char*, double>> units) {
        auto stationed = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, unit, strength] : units) {
            // This has to be a reference: a new entry is null, and the aggregate made below is
            // stored into the map through it.
            auto& aggregate = stationed->StationedFleetsFactionAggregates.GetOrAdd(faction);
            if (!aggregate) {
                aggregate = Make<StationedFleetsFactionAggregateData>();
                aggregate->Faction = faction;
            }
            aggregate->Units.push_back(With<UnitSummaryData>([&](auto& d) {
                d.Unit = unit;
                d.Strength = strength;
            }));
        }
        return Push("node", {With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; }), stationed});
    }

    // Builds a slot as its own object under the parent, with a child named "Node" to hold the
    // shown copy.
    template <class Slot>
    Ref<Slot> AddSlot(const Ref<SceneObject>& parent, const char* name) {
        const auto object = SceneObject::Create(name, parent);
        auto slot = object->AddComponent<Slot>();
        slot->Node = SceneObject::Create("Node", object);
        return slot;
    }

    /// The name of the template that the slot shows, or "" for none.
    static String Shown(const Ref<SpaceNodeWithPrefab>& slot) {
        // A cleared slot can still return its hidden copy, so the copy must also be active to
        // count as shown.
        const auto instance = slot->Instance();
        return instance && instance->ActiveSelf() ? slot->GetBasePrefab()->Name() : String();
    }

    Ref<ShelfUnitLoader> Loader = Make<ShelfUnitLoader>();
};

// Tests the class filter alone, without nodes or loading. Each slot type brings its own filter and
// rule, and ShipMatchesFilter applies them to a unit's classes.
TEST_F(SpaceNodeActivityTest, SlotsTakeUnitsByTheirShipClasses) {
    using enum ShipClass;
    // Cargo moves a capital ship from the plain capital slot to the capital mining one, so no unit
    // here fits both. For star fighters one fitting class is enough: Starfighter with Frigate
    // passes, and so does Bomber alone. A unit with no classes fits nowhere.
    const struct {
        std::vector<ShipClass> classes;
        bool capitalMining, capital, starFighter, mining;
    } cases[] = {
        {{CapitalShip, Cargo}, true, false, false, false},
        {{CapitalShip}, false, true, false, false},
        {{Starfighter, Frigate}, false, false, true, false},
        {{Bomber}, false, false, true, false},
        {{Miner}, false, false, false, true},
        {{}, false, false, false, false},
    };
    const auto test = [](const SpaceNodeWithPrefab& slot, const std::vector<ShipClass>& classes) {
        UnitDefinitionData definition;
        definition.Unit = Make<UnitData>();
        definition.Unit->Classes = classes;
        return SpaceNodeActivityController::ShipMatchesFilter(definition, slot.ShipClassFilter(), slot.Rule());
    };
    const auto root = SceneObject::Create("slots");
    const auto capitalMining = AddSlot<PatrolCapitalMiningShipNode>(root, "a");
    const auto capital = AddSlot<PatrolCapitalShipNode>(root, "b");
    const auto starFighter = AddSlot<PatrolStarFighterNode>(root, "c");
    const auto mining = AddSlot<PatrolMiningNode>(root, "d");
    const auto plain = AddSlot<SpaceNodeWithPrefab>(root, "e");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(test(*capitalMining, c.classes), c.capitalMining) << i;
        EXPECT_EQ(test(*capital, c.classes), c.capital) << i;
        EXPECT_EQ(test(*starFighter, c.classes), c.starFighter) << i;
        EXPECT_EQ(test(*mining, c.classes), c.mining) << i;
        // The base slot type takes no unit at all; only the derived types have a filter that lets
        // ships in.
        EXPECT_FALSE(test(*plain, c.classes)) << i;
    }
}

TEST_F(SpaceNodeActivityTest, PatrolsGiveWayToCombatShipsDuringABattle) {
    DefineUnit("hauler", {ShipClass::CapitalShip, ShipClass::Cargo});
    DefineUnit("cruiser_a", {ShipClass::CapitalShip});
    DefineUnit("cruiser_b", {ShipClass::CapitalShip});
    DefineUnit("wasp", {ShipClass::Starfighter});
    DefineUnit("ghost", {ShipClass::Starfighter});
    // The strengths set up three choices: the two cruisers tie at 50, the hauler has 0, and
    // ghost's huge value counts as unset, so wasp wins its slot with 10.
    const std::vector<std::tuple<const char*, const char*, double>> units = {{"Dominion", "cruiser_a", 50},
                                                                             {"Dominion", "hauler", 0},
                                                                             {"Insurgency", "cruiser_b", 50},
                                                                             {"Insurgency", "wasp", 10},
                                                                             {"Insurgency", "ghost", 1.7e308}};
    const auto node = Node(false, units);

    const auto object = SceneObject::Create("poi_planet");
    const auto patrol = object->AddComponent<PatrolController>();
    patrol->CapitalMiningNode = AddSlot<PatrolCapitalMiningShipNode>(object, "CapitalMining");
    patrol->CapitalNode = AddSlot<PatrolCapitalShipNode>(object, "Capital");
    patrol->StarFighterNode = AddSlot<PatrolStarFighterNode>(object, "StarFighter");
    const auto combat = object->AddComponent<CombatVisualsController>();
    // Only the combat side uses large models, so the suffix of a shown name, "_sm" or "_lg", also
    // tells which controller's setting was used.
    combat->UseLargeShipPrefabs = true;
    combat->CapitalNodeDominion = AddSlot<PatrolCapitalShipNode>(object, "CapitalDom");
    combat->CapitalNodeCommonwealth = AddSlot<PatrolCapitalShipNode>(object, "CapitalCmw");
    combat->StarFighterNodeCommonwealth = AddSlot<PatrolStarFighterNode>(object, "FighterCmw");
    combat->StarFighterCombatEffectNode = SceneObject::Create("Dogfight", object);
    EntityComponent::Setup(*object, node, *Services);
    StepFrames();

    // The patrol has one capital slot for both factions, so the tied cruisers compete and the
    // Dominion's, listed first, is shown.
    EXPECT_EQ(Shown(patrol->CapitalNode), "cruiser_a_patrol_sm") << "the first of equal strength";
    EXPECT_EQ(Shown(patrol->CapitalMiningNode), "") << "strength 0 is never chosen";
    EXPECT_EQ(Shown(patrol->StarFighterNode), "wasp_patrol_sm") << "an unset strength is none";
    EXPECT_EQ(Shown(combat->CapitalNodeDominion), "");
    EXPECT_FALSE(combat->StarFighterCombatEffectNode->ActiveSelf());

    Node(true, units);
    EXPECT_EQ(Shown(patrol->CapitalNode), "");
    EXPECT_EQ(Shown(patrol->StarFighterNode), "");
    // Combat slots are split by side, so both cruisers appear now. The Commonwealth slots take the
    // units of the "Insurgency" faction.
    EXPECT_EQ(Shown(combat->CapitalNodeDominion), "cruiser_a_combat_lg");
    EXPECT_EQ(Shown(combat->CapitalNodeCommonwealth), "cruiser_b_combat_lg");
    EXPECT_EQ(Shown(combat->StarFighterNodeCommonwealth), "wasp_combat_lg");
    EXPECT_TRUE(combat->StarFighterCombatEffectNode->ActiveSelf());

    // The battle ends: the pooled copy comes back to the same slot rather than a new one.
    const auto patrolCopy = patrol->CapitalNode->Instance();
    Node(false, units);
    EXPECT_EQ(Shown(combat->CapitalNodeDominion), "");
    EXPECT_FALSE(combat->StarFighterCombatEffectNode->ActiveSelf());
    EXPECT_EQ(Shown(patrol->CapitalNode), "cruiser_a_patrol_sm");
    EXPECT_EQ(patrol->CapitalNode->Instance(), patrolCopy);

    Remove<StationedFleetsAggregateData>(node);
    EXPECT_EQ(Shown(patrol->CapitalNode), "") << "no stationed fleets, no patrol";
}

// A unit must have both the small and the large model, even though a slot shows only one of them.
TEST_F(SpaceNodeActivityTest, UnitWithoutBothTemplatesLeavesTheSlotAsItWas) {
    DefineUnit("cruiser", {ShipClass::CapitalShip});
    DefineUnit("frigate", {ShipClass::CapitalShip}, false);
    const auto node = Node(false, {{"Dominion", "cruiser", 5}});
    const auto object = SceneObject::Create("poi_planet");
    const auto patrol = object->AddComponent<PatrolController>();
    patrol->UseLargeShipPrefabs = true;
    patrol->CapitalNode = AddSlot<PatrolCapitalShipNode>(object, "Capital");
    EntityComponent::Setup(*object, node, *Services);
    StepFrames();
    EXPECT_EQ(Shown(patrol->CapitalNode), "cruiser_patrol_lg");

    // With 9 against 5 the frigate is the best unit, and the large model used here does exist for
    // it. The missing small one is enough to turn it down, and the cruiser stays in view.
    Node(false, {{"Dominion", "cruiser", 5}, {"Dominion", "frigate", 9}});
    EXPECT_EQ(Shown(patrol->CapitalNode), "cruiser_patrol_lg") << "the frigate has no small template";
}

// Units load in their own time: an answer that comes after the slot was emptied, or after another unit became its
// best, shows nothing of the unit it was for.
TEST_F(SpaceNodeActivityTest, ALateUnitAnswerShowsNoShipsThatAreNoLongerThere) {
    DefineUnit("wasp", {ShipClass::Starfighter});
    DefineUnit("hornet", {ShipClass::Starfighter});
    // The node starts empty, so nothing is shown or loading when the first part begins.
    const auto node = Node(false, {});
    const auto object = SceneObject::Create("poi_planet");
    const auto patrol = object->AddComponent<PatrolController>();
    patrol->StarFighterNode = AddSlot<PatrolStarFighterNode>(object, "StarFighter");
    const auto combat = object->AddComponent<CombatVisualsController>();
    combat->StarFighterNodeDominion = AddSlot<PatrolStarFighterNode>(object, "FighterDom");
    EntityComponent::Setup(*object, node, *Services);
    StepFrames();

    // A fleet arrives and turns for home before its ships have loaded.
    Loader->Hold = true;
    Node(false, {{"Dominion", "wasp", 5}});
    Node(false, {});
    Loader->Release();
    EXPECT_EQ(Shown(patrol->StarFighterNode), "") << "the fleet has left";

    // A stronger fleet arrives while the first one's ships load.
    Loader->Hold = true;
    Node(false, {{"Dominion", "wasp", 5}});
    // Both units have been asked for by now. The answer for wasp must not fill the slot, as hornet
    // is the best with 9 against 5.
    Node(false, {{"Dominion", "wasp", 5}, {"Dominion", "hornet", 9}});
    Loader->Release();
    EXPECT_EQ(Shown(patrol->StarFighterNode), "hornet_patrol_sm");

    // A battle starts while the patrol's ships load: they stay away, and the combat ships come.
    Node(false, {});
    Loader->Hold = true;
    Node(false, {{"Dominion", "wasp", 5}});
    Node(true, {{"Dominion", "wasp", 5}});
    Loader->Release();
    EXPECT_EQ(Shown(patrol->StarFighterNode), "");
    // The same unit is wanted by both controllers, and the battle state decides which one may show
    // it. The small model appears because UseLargeShipPrefabs was left unset.
    EXPECT_EQ(Shown(combat->StarFighterNodeDominion), "wasp_combat_sm");
}

// Drives a slot directly, without a node entity or loader. ApplyPrefab takes a copy from the pool
// and ClearPrefab hides it, but the slot remembers it until another template is applied.
TEST_F(SpaceNodeActivityTest, ASlotShowsOnePooledCopyOfItsTemplateAndLetsGoOfItForAnother) {
    const auto fighter = Engine::SceneObject::Create("Fighter");
    const auto cruiser = Engine::SceneObject::Create("Cruiser");
    const auto slot = Engine::SceneObject::Create("Slot");
    slot->SetActive(false);
    const auto node = Engine::SceneObject::Create("Node", slot);
    const auto prefabSlot = slot->AddComponent<NodeWithPrefab>();
    prefabSlot->Node = node;

    prefabSlot->ApplyPrefab(fighter);
    EXPECT_TRUE(slot->ActiveSelf()) << "showing a template activates the slot";
    const auto first = prefabSlot->Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTransform()->Parent(), node->GetTransform());
    EXPECT_EQ(prefabSlot->GetBasePrefab(), fighter);

    prefabSlot->ClearPrefab();
    EXPECT_FALSE(first->ActiveSelf()) << "hidden and back in its pool";
    EXPECT_TRUE(slot->ActiveSelf());
    prefabSlot->ApplyPrefab(fighter);
    EXPECT_EQ(prefabSlot->Instance(), first) << "the same template shows the same copy again";
    EXPECT_TRUE(first->ActiveSelf());

    prefabSlot->ClearPrefab();
    // Changing the template makes the slot let go of the fighter's copy for good: the object lives
    // on, hidden, but is no longer the slot's instance.
    prefabSlot->ApplyPrefab(cruiser);
    EXPECT_EQ(prefabSlot->GetBasePrefab(), cruiser);
    EXPECT_NE(prefabSlot->Instance(), first);
    EXPECT_TRUE(first) << "the old copy stays where it is";
    EXPECT_FALSE(first->ActiveSelf());
    const auto other = Engine::SceneObject::Create("Other");
    const auto otherNode = Engine::SceneObject::Create("Node", other);
    const auto otherSlot = other->AddComponent<NodeWithPrefab>();
    otherSlot->Node = otherNode;
    // A second slot asking for the same template shows whether the pool would hand out that old
    // copy.
    otherSlot->ApplyPrefab(fighter);
    EXPECT_NE(otherSlot->Instance(), first) << "a copy let go of is no longer offered by the pool";

    // Taken before Disable, so that the copy can still be checked afterwards. Unlike ClearPrefab,
    // which leaves the slot's object active, Disable hides the object as well as the copy.
    const auto shown = prefabSlot->Instance();
    prefabSlot->Disable();
    EXPECT_FALSE(slot->ActiveSelf());
    EXPECT_FALSE(shown->ActiveSelf());
}

}  // namespace
}  // namespace Brask
