/*
 * Checks the services that keep accounts for the game: item stacks and which were seen, capacity,
 * commanders, player history, HUD requirements, timers and name rules. A test hands entities or
 * definitions to a service, then reads its totals or what the callbacks recorded. Several services
 * are built before the data or the other services they use, so the tests also require them to look
 * these up when asked. Where a test subscribes, the order of calls matters, since only what
 * follows the subscription is recorded.
 */
#include <gmock/gmock.h>

#include "components/common.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/presentation.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "components/messages/unit_stacks.h"
#include "core/files.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/game_services_fixture.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/game/world/local_intelligence_service.h"
#include "support/game/player_requests_stand_in.h"

namespace Brask {
namespace {

using testing::ElementsAre;

// Pairs an item's id with an amount, for the costs and rewards below.
Ref<ItemWithAmountData> Amount(const char* item, int64_t amount) {
    auto entry = Make<ItemWithAmountData>();
    entry->Item = item;
    entry->Amount = amount;
    return entry;
}

// Gives each test its own InventoryService. Stack both creates the entity and hands it to the
// service, so a stack counts as soon as it returns.
class InventoryTest : public GameServicesFixture {
protected:
    /// A stack of `count` of the item in the inventory, as the item processor hands it over.
    Ref<RuntimeEntity> Stack(const char* item, int64_t count, const char* inventory = "inv") {
        // An item that the test has already defined keeps its type, and any other becomes a plain
        // resource. Modifications, crates and materials therefore have to be defined before they
        // are stacked.
        if (!Definitions->TryGetDefinition(item)) Define<ItemDefinitionData>(item)->ItemType = ItemType::Resource;
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId(inventory));
        stack->Count = count;
        const auto entity = Entities()->CreateEntity(String(item), {stack});
        m_inventory->AddItem(entity);
        return entity;
    }

    const EntityId Inv{"inv"};
    Ref<InventoryService> m_inventory = Make<InventoryService>(*Services);
};

// A cost is a list of amounts held against the counts of one inventory. The edge cases are an
// empty cost, an amount of 0 and an inventory the service knows nothing of.
TEST_F(InventoryTest, CostsAreCheckedAgainstTheStacks) {
    const EntityId unknown("nobody");
    // Without a cost there is nothing to look up, so even an unknown inventory passes. A single
    // entry in the cost makes it fail, although its amount is 0.
    EXPECT_TRUE(m_inventory->HasItem(unknown, nullptr));
    EXPECT_TRUE(m_inventory->HasItems(unknown, {}));
    EXPECT_FALSE(m_inventory->HasItems(unknown, {Amount("ore", 0)}));
    Stack("ore", 10);
    Stack("gas", 4);
    EXPECT_TRUE(m_inventory->HasItem(Inv, Amount("crystal", 0))) << "nothing of it is needed";

    struct Case {
        ItemAmounts cost;
        int64_t multiples;
    };
    // 10 ore pay for 3 three times. 4 gas do not pay for 5, and the scarcest item decides, so the
    // pair gives 0. An amount of 0 sets no limit, hence the largest value, while an empty cost
    // gives 0.
    const std::vector<Case> cases = {
        {{Amount("ore", 3)}, 3}, {{Amount("ore", 3), Amount("gas", 5)}, 0}, {{Amount("ore", 0)}, INT64_MAX}, {{}, 0}};
    for (const auto& [cost, multiples] : cases) {
        EXPECT_EQ(m_inventory->GetNumMultiplesOfItems(Inv, cost), multiples);
        // The empty cost is the exception spelled out here: it can be paid although its number of
        // multiples is 0.
        EXPECT_EQ(m_inventory->HasItems(Inv, cost), multiples > 0 || cost.empty());
    }
    // Entries for command points are added up, 2 + 5 = 7, and the ore is left out.
    EXPECT_EQ(m_inventory->GetCommandPointCostFromItemCost(
                  {Amount("command_points", 2), Amount("ore", 9), Amount("command_points", 5)}),
              7);
}

TEST_F(InventoryTest, ARemovedStackIsGoneBeforeItsSubscribersHear) {
    const auto ore = Stack("ore", 10);
    std::vector<int64_t> heard;
    // The stack went in before this, so its arrival is not recorded. A call with a stack is noted
    // as 1000. A call without one notes the count at that moment, which shows whether the stack
    // was taken out before the callback ran.
    m_inventory->SubscribeToItemAddOrRemove(Inv, "ore", [&](const Ref<RuntimeEntity>& stack) {
        heard.push_back(stack ? 1000 : m_inventory->GetItemCount(Inv, "ore"));
    });
    // The entity is changed first and the service told afterwards; the service then passes the
    // changed stack on.
    ore->Modify<ItemStackData>()->Count = 12;
    m_inventory->ItemModified(ore);
    m_inventory->RemoveItem(ore);
    EXPECT_THAT(heard, ElementsAre(1000, 0));
    EXPECT_TRUE(m_inventory->GetItemsInInventory(Inv).empty());

    const auto gas = Stack("gas", 1, "other");
    m_inventory->RemoveItem(gas);
    EXPECT_TRUE(m_inventory->GetItemsInInventory(EntityId("other")).empty());
    EXPECT_FALSE(m_inventory->HasItems(EntityId("other"), {Amount("gas", 0)})) << "no entry is left for it";
}

TEST_F(InventoryTest, ModificationsCountByTypeCratesByWhatTheyWouldGrantAndMaterialsGoBySubClass) {
    // Returns the definition so that more can be filled in, as is done for the sub-class of keel.
    const auto mod = [&](const char* name, UnitModificationType type) {
        auto item = Define<ItemDefinitionData>(name);
        item->ItemType = ItemType::UnitModification;
        item->UnitModification = Make<UnitModificationData>();
        item->UnitModification->Type = type;
        return item;
    };
    mod("plating", UnitModificationType::Hull);
    mod("keel", UnitModificationType::Hull)->UnitModification->SubClass = "heavy";
    mod("cannon", UnitModificationType::Armament);
    std::vector<bool> hullsHeard;
    // Listens by item type and not by kind of modification, so the cannon is heard along with the
    // hulls: three stacks added, one removed.
    m_inventory->SubscribeToItemTypeAddOrRemove(
        Inv, ItemType::UnitModification, [&](const Ref<RuntimeEntity>& stack) { hullsHeard.push_back(bool(stack)); });
    const auto plating = Stack("plating", 2);
    Stack("keel", 3);
    Stack("cannon", 4);
    Stack("ore", 50);
    // 2 plating and 3 keel are hulls; the 4 cannon are armament and stay out.
    EXPECT_EQ(m_inventory->GetNumberOfModificationsInInventoryForType(Inv, UnitModificationType::Hull), 5);
    EXPECT_EQ(m_inventory->GetNumberOfModificationsInInventoryForType(Inv, UnitModificationType::Auxiliary), 0);
    m_inventory->RemoveItem(plating);
    EXPECT_EQ(m_inventory->GetNumberOfModificationsInInventoryForType(Inv, UnitModificationType::Hull), 3);
    EXPECT_THAT(hullsHeard, ElementsAre(true, true, true, false)) << "the ore is no modification";

    Define<RewardDefinitionData>("r_hundred")->Rewards = {Amount("ore", 100)};
    const auto crate = [&](const char* name, ConsumableType type) {
        auto item = Define<ItemDefinitionData>(name);
        item->ItemType = ItemType::Consumable;
        item->Consumable = Make<ConsumableData>();
        item->Consumable->Type = type;
        item->Consumable->Reward = "r_hundred";
    };
    crate("small_crate", ConsumableType::Reward);
    crate("large_crate", ConsumableType::Reward);
    crate("booster", ConsumableType::Buff);
    Stack("small_crate", 2);
    Stack("large_crate", 3);
    Stack("booster", 7);
    // 2 + 3 crates of 100 ore each make 500. The 7 boosters name the same reward but are of type
    // Buff and do not count, nor do the 50 ore held as a stack.
    EXPECT_EQ(m_inventory->GetNumItemsOwnedInRewardConsumables(Inv, "ore"), 500);
    EXPECT_EQ(m_inventory->GetNumItemsOwnedInRewardConsumables(Inv, "gas"), 0);
    EXPECT_EQ(m_inventory->GetNumItemsOwnedInRewardConsumables(EntityId("nobody"), "ore"), 0);

    // Below, dust gets a null sub-class and grit an empty one, two values that the lookup has to
    // keep apart.
    const auto material = [&](const char* name, String subClass) {
        auto item = Define<ItemDefinitionData>(name);
        item->ItemType = ItemType::Material;
        item->MaterialInfo = Make<MaterialInfoData>();
        item->MaterialInfo->SubClass = std::move(subClass);
        Stack(name, 1);
    };
    material("alloy", "metal");
    material("dust", String());
    material("grit", "");
    const auto names = [](const EntityList& stacks) {
        std::vector<String> found;
        for (const auto& stack : stacks) found.push_back(stack->TemplateName());
        return found;
    };
    EXPECT_THAT(names(m_inventory->GetMaterialsInInventory(Inv, "metal")), ElementsAre("alloy"));
    EXPECT_THAT(names(m_inventory->GetMaterialsInInventory(Inv, String())), ElementsAre("dust"))
        << "no sub-class asks for the materials of none, not for those of an empty one";
    // Plating was removed above, so keel and cannon are the two that are left.
    EXPECT_EQ(m_inventory->GetModsInInventory(Inv, "").size(), 2u) << "an empty sub-class asks for every mod";
    EXPECT_THAT(names(m_inventory->GetModsInInventory(Inv, "heavy")), ElementsAre("keel"));
}

/// A universe clock that stands still.
class StillTime final : public ITimeProvider {
public:
    // The 999 milliseconds at the end make rounding visible: the time sent further down has to be
    // cut to whole seconds, not rounded up.
    int64_t NowMillis() const override { return 1'700'000'123'999; }
};

/// Keeps what the inventory sends as seen.
class SeenMarks final : public PlayerRequestsStandIn {
public:
    void UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>& metaInfo) override { Sent.push_back(metaInfo); }

    std::vector<Ref<ItemMetaInfoSummaryData>> Sent;
};

TEST_F(InventoryTest, TheFirstMetaInfoIsKeptSilentlyAndLaterOnesAreChangesThatAreHeard) {
    // Makes the record of when an item was seen. With 0 seconds the record carries no property,
    // which stands for an item that was not seen.
    const auto seenAt = [](const char* item, int64_t seconds) {
        auto seen = Make<ItemMetaInfoPropertyData>();
        seen->PropertyType = ItemMetaInfoPropertyType::TimeSeen;
        seen->ValueAsLong = seconds;
        auto record = Make<ItemMetaInfoData>();
        record->ItemId = item;
        if (seconds) record->Properties.Add(seen->PropertyType, seen);
        return record;
    };
    // Each call makes a new summary object, keyed by item id. That matters because pushing the
    // object already held is not a change.
    const auto summary = [](std::vector<Ref<ItemMetaInfoData>> records) {
        auto data = Make<InventoryMetaInfoSummaryData>();
        data->Summary = Make<ItemMetaInfoSummaryData>();
        for (auto& record : records) data->Summary->MetaInfo.Add(record->ItemId, record);
        return data;
    };
    std::vector<std::pair<String, bool>> heard;
    // Kept in a variable because the same callback is handed over again to unsubscribe.
    const OnMetaInfoChanged hear = [&](const String& item, const Ref<ItemMetaInfoData>& record) {
        heard.emplace_back(item, !record->Properties.IsEmpty());
    };
    m_inventory->SubscribeToMetaInfoChanges(hear);
    const auto ore = Stack("ore", 1);
    const auto gas = Stack("gas", 1);
    // This entity gets an id of its own, while the ore and gas above were stacked in inv. The
    // check for a viewed item goes by the id passed to it and the stack's item, so those stacks
    // still serve.
    const auto inventory = Entities()->CreateEntity(DataList{summary({seenAt("ore", 10)})});
    // The inventory's entity is named by its own id, which is what its stacks name.
    const EntityId id = inventory->UniqueId();
    // Makes a stack that names this inventory, without adding it to the service.
    const auto stackIn = [&](const char* item) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(id);
        return Entities()->CreateEntity(String(item), {stack});
    };
    // The first summary is taken in without a callback, yet it counts: ore is viewed from here on.
    m_inventory->InitializeMetaInfo(inventory);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(m_inventory->HasInventoryItemBeenViewed(id, ore));
    m_inventory->MetaInfoUpdated(inventory);
    EXPECT_TRUE(heard.empty()) << "the summary held is the one pushed";

    // Two records differ from the summary held: gas is new and ore has lost its property. Both are
    // heard, in the order of the new summary.
    inventory->AddOrOverride(summary({seenAt("gas", 20), seenAt("ore", 0)}));
    m_inventory->MetaInfoUpdated(inventory);
    EXPECT_THAT(heard, ElementsAre(std::pair<String, bool>("gas", true), std::pair<String, bool>("ore", false)));
    // A screen that no longer shows what expires lets go, and hears no more.
    m_inventory->UnsubscribeToMetaInfoChanges(hear);
    // The time for gas changes again, to 30, so a callback still subscribed would have something
    // to hear.
    inventory->AddOrOverride(summary({seenAt("gas", 30), seenAt("ore", 0)}));
    m_inventory->MetaInfoUpdated(inventory);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(m_inventory->HasInventoryItemBeenViewed(id, gas));
    EXPECT_FALSE(m_inventory->HasInventoryItemBeenViewed(id, ore)) << "a record without properties is dropped";
    EXPECT_FALSE(m_inventory->HasInventoryItemBeenViewed(Inv, gas)) << "another inventory has no summary";

    // The inventory service was built before these two were registered; they only have to be there
    // by the time an item is marked as viewed.
    const auto marks = Make<SeenMarks>();
    Services->Register<IPlayerRequestService>(marks);
    Services->Register<ITimeProvider>(Make<StillTime>());
    // The inventory is read from the stack, and what is sent is a summary of this one item with
    // its time in seconds.
    m_inventory->SetInventoryItemAsViewed(stackIn("ore"));
    ASSERT_EQ(marks->Sent.size(), 1u);
    ASSERT_EQ(marks->Sent[0]->MetaInfo.size(), 1u);
    const auto sent = marks->Sent[0]->MetaInfo.GetOrDefault("ore");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->ItemTemplateType, "ItemStack");
    ASSERT_EQ(sent->Properties.size(), 1u);
    EXPECT_EQ(sent->Properties.GetOrDefault(ItemMetaInfoPropertyType::TimeSeen)->ValueAsLong, 1'700'000'123);
    EXPECT_TRUE(m_inventory->HasInventoryItemBeenViewed(id, ore)) << "what was sent counts as seen at once";

    m_inventory->RemoveMetaInfo(inventory);
    EXPECT_FALSE(m_inventory->GetItemMetaInfoSummaryData(id));
}

// The services here share a player id, p1: commanders are listed under it as owner, and the
// history is read from the entity that carries it.
TEST_F(GameServicesFixture, TheSmallGameServicesKeepCommandersHistoryAndTheHudsRequirementsOfTheirSession) {
    CommanderService commanders;
    const EntityId owner("p1");
    EXPECT_FALSE(commanders.GetCommanders(owner)) << "an owner never added has no list, not an empty one";
    const auto commander = Entities()->CreateEntity();
    // The list keeps duplicates, and removing takes out one of them: added twice and removed once,
    // the commander is still there once.
    commanders.Add(owner, commander);
    commanders.Add(owner, commander);
    commanders.Remove(owner, commander);
    EXPECT_EQ(commanders.GetCommanders(owner)->size(), 1u);

    const auto player = Make<LocalPlayerService>(*Services);
    Services->Register<ILocalPlayerService>(player);
    player->SetLocalPlayerId(owner);
    // Built before the player's entity exists. The entity is found by the local player's id when a
    // question is asked, so the one created further down is seen.
    const PlayerEventHistoryService history(*Services);
    EXPECT_EQ(history.GetPlayerHistoryEventCount(PlayerHistoryEvent::Tutorial, "intro"), 0) << "no player yet";
    auto events = Make<PlayerEventHistoryData>();
    auto tutorials = Make<PlayerHistoryEventContentsData>();
    tutorials->Entries = {{"intro", 2}, {"broken", -3}};
    events->Events.Add(PlayerHistoryEvent::Tutorial, tutorials);
    Entities()->CreateEntity(owner, nullptr, {events});
    EXPECT_TRUE(history.HasPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, "intro"));
    // The count comes back as stored, even below 0, but having the event takes a count above 0.
    EXPECT_EQ(history.GetPlayerHistoryEventCount(PlayerHistoryEvent::Tutorial, "broken"), -3);
    EXPECT_FALSE(history.HasPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, "broken"));
    EXPECT_FALSE(history.HasPlayerHistoryEvent(PlayerHistoryEvent::ConflictWin, "intro"));

    HudElementConfigService live;
    FTUEHudElementConfigService offline;
    // Both are initialised before any template exists. They read templates of different names, so
    // filling the one for FTUE gives the live service nothing.
    live.Initialize(*Services);
    offline.Initialize(*Services);
    const auto firstSession = Make<HudElementRequirementsData>();
    Define<HudElementConfigDefinitionData>("HudElementConfig_FTUE")->GalaxyButton = firstSession;
    EXPECT_EQ(offline.GalaxyButtonRequirements(), firstSession);
    // This miss must not be remembered, because the last check expects the same service to find
    // its template once it is defined.
    EXPECT_FALSE(live.GalaxyButtonRequirements()) << "the live game's template is not loaded yet";
    const auto game = Make<HudElementRequirementsData>();
    Define<HudElementConfigDefinitionData>("HudElementConfig")->PostVideoElements = game;
    EXPECT_EQ(live.PostVideoElementRequirements(), game) << "asked for again once it is there";
}

// The answer takes two steps: the other faction's damage type points to a ship class, and that
// class points to the one that beats it.
TEST_F(GameServicesFixture, TheCombatRecommendationIsWhatBeatsTheFirstOtherFactionsStrongestShips) {
    const auto status = [](const char* faction, DamageType damage, double strength = 100) {
        auto each = Make<FactionUnitStatusData>();
        each->Faction = faction;
        each->FleetStrength = Make<FleetStrengthData>();
        each->FleetStrength->DamageStrengths.Add(damage, strength);
        return each;
    };
    auto activity = Make<FleetActivityDetailData>();
    // Pirates have the highest strength, 500, but stand last, and neither answer below comes from
    // them. The first faction in the list that is not one's own decides.
    activity->FactionUnitStatus = {status("Dominion", DamageType::HeavyBeam), status("Insurgency", DamageType::Torpedo),
                                   status("Pirates", DamageType::Blaster, 500)};
    const auto location = Entities()->CreateEntity(DataList{activity});
    const LocalIntelligenceService intelligence;
    // From Dominion's side the first other faction is Insurgency with its torpedoes; from
    // Insurgency's side it is Dominion with its heavy beams.
    EXPECT_EQ(intelligence.GetCombatRecommendation(*location, "Dominion"), ShipClass::Starfighter)
        << "starfighters beat the bombers that torpedoes make";
    EXPECT_EQ(intelligence.GetCombatRecommendation(*location, "Insurgency"), ShipClass::Bomber)
        << "bombers beat the capital ships that heavy beams make";
}

// Totals and use are kept for each pair of inventory and type, and a listener gets both numbers
// when its own type changes.
TEST(CapacityServiceTest, TotalsAndUseAreLedgeredAndHeardByType) {
    CapacityService capacity;
    const EntityId inv("inv");
    std::vector<std::pair<int64_t, int64_t>> heard;
    capacity.AddCapacityListener(inv, "units", [&](int64_t total, int64_t used) { heard.emplace_back(total, used); });
    // Nothing has been added yet, so the total is 0, which has room for 0 but not for 1.
    EXPECT_TRUE(capacity.HasCapacity(inv, "units", 0));
    EXPECT_FALSE(capacity.HasCapacity(inv, "units", 1));
    // Releasing what was not consumed changes nothing. Use does not fall to -5, as the first pair
    // heard, 50 and 0, confirms.
    capacity.ReleaseCapacity(inv, "units", 5);
    EXPECT_TRUE(heard.empty()) << "nothing was consumed yet";

    capacity.AddCapacity(inv, "units", 50);
    capacity.ConsumeCapacity(inv, "units", 12);
    // Ships are another type, so the listener for units stays silent.
    capacity.ConsumeCapacity(inv, "ships", 3);
    EXPECT_EQ(heard, (std::vector<std::pair<int64_t, int64_t>>{{50, 0}, {50, 12}}));
    // 50 - 12 = 38. Ships have no total, and consuming them is not refused, so 0 - 3 leaves -3. A
    // caller that must stay within the total has to ask HasCapacity first.
    EXPECT_EQ(capacity.GetAvailableCapacity(inv, "units"), 38);
    EXPECT_EQ(capacity.GetAvailableCapacity(inv, "ships"), -3);

    // The listener and the use go together: the units added next are not heard, and their use is
    // back at 0.
    capacity.RemoveCapacityForInventory(inv);
    capacity.AddCapacity(inv, "units", 1);
    EXPECT_EQ(heard.size(), 2u) << "the listeners went with the inventory";
    EXPECT_EQ(capacity.GetUsedCapacity(inv, "units"), 0);
}

// A text is a row of numbers, each followed by a small letter for its unit, and the parts are
// added up: 1d,12h is 24 + 12 = 36 hours. A capital D, a unit without a number or an empty text
// gives a zero span and no error.
TEST(SchedulingServiceTest, DurationTextsOfTheConfiguration) {
    struct Case {
        const char* text;
        TimeSpan span;
    };
    const std::vector<Case> cases = {{"15m", TimeSpan::FromMinutes(15)},
                                     {"2h30m", TimeSpan::FromMinutes(150)},
                                     {"1d,12h", TimeSpan::FromHours(36)},
                                     {"10s", TimeSpan::FromSeconds(10)},
                                     {"1D", TimeSpan()},
                                     {"h", TimeSpan()},
                                     {"", TimeSpan()}};
    for (const auto& [text, span] : cases) EXPECT_EQ(SchedulingService::ParseDateTimeFromConfig(text), span) << text;
}

// The scheduler's initialiser runs before the constructor's body, so the scheduler is built while
// no local player service is registered. It can look for that service only later, as Initialize
// does.
class SchedulingTest : public GameServicesFixture {
protected:
    SchedulingTest() { Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services)); }

    Ref<SchedulingService> m_scheduler = Make<SchedulingService>(*Services);
};

TEST_F(SchedulingTest, TimersFireOnceDueAndAPastOneAtOnce) {
    std::vector<String> fired;
    const auto timer = [&](const char* key, int64_t afterMs) {
        // The expiry is counted from the present, so -5 gives a time already past.
        auto made = Make<SchedulingTimer>(key, SchedulingService::GetExpiryTime(afterMs));
        made->OnExpired.Add([&fired](const Ref<SchedulingTimer>& expired) { fired.push_back(expired->TimerKey); });
        return made;
    };
    // A timer that is already due fires inside ActivateTimer and is not kept. Its handler
    // therefore has to be added before it is activated.
    m_scheduler->ActivateTimer(timer("past", -5));
    EXPECT_THAT(fired, ElementsAre("past"));
    EXPECT_FALSE(m_scheduler->GetTimerByKey("past"));

    m_scheduler->ActivateTimer(timer("a", 2000));
    // Two timers due after the same delay fire in the order in which they were activated.
    m_scheduler->ActivateTimer(timer("b", 2000));
    // 1.5 seconds fall short of the 2 that a and b wait for; the next step brings the sum to 2.5.
    StepSeconds(1.5);
    EXPECT_EQ(fired.size(), 1u);
    StepSeconds(1.0);
    EXPECT_THAT(fired, ElementsAre("past", "a", "b"));
    const auto early = timer("early", 60'000);
    m_scheduler->ActivateTimer(early);
    m_scheduler->ExpireTimer(early);
    EXPECT_THAT(fired, ElementsAre("past", "a", "b", "early")) << "expired at once, long before it was due";

    int repeats = 0;
    // An interval of 0 runs nothing, or the count below would be higher than 3. The interval of
    // 1000 milliseconds fits three times into 3.5 seconds.
    m_scheduler->RepeatEvery("never", 0, [&](const auto&) { ++repeats; });
    m_scheduler->RepeatEvery("often", 1000, [&](const auto&) { ++repeats; });
    StepSeconds(3.5);
    EXPECT_EQ(repeats, 3);
}

TEST_F(SchedulingTest, TheFirstStartIsWrittenOnceAndAnotherPlayersArrivalDropsTheTimers) {
    // The fixture's scheduler wrote this time when it was built. The test has not stepped the
    // clock since, so it still equals Now.
    const auto firstStart = SchedulingService::GetTimeByKey(SchedulingService::FIRST_STARTUP_KEY);
    ASSERT_TRUE(firstStart);
    EXPECT_EQ(*firstStart, SchedulingService::Now());
    StepSeconds(2);
    Make<SchedulingService>(*Services);
    EXPECT_EQ(SchedulingService::GetTimeByKey(SchedulingService::FIRST_STARTUP_KEY), firstStart) << "a later start";

    const auto players = Services->GetProvider<ILocalPlayerService>();
    players->SetLocalPlayerId(EntityId("p1"));
    // The first call settles on p1. Timers are dropped only when a later call finds another player
    // than the one before, as it does with p2.
    m_scheduler->Initialize();
    m_scheduler->ActivateTimer(Make<SchedulingTimer>("offers", SchedulingService::GetExpiryTime(60000)));
    m_scheduler->Initialize();
    EXPECT_TRUE(m_scheduler->GetTimerByKey("offers")) << "the same player keeps them";
    players->SetLocalPlayerId(EntityId("p2"));
    m_scheduler->Initialize();
    EXPECT_TRUE(m_scheduler->ActiveTimers().empty());
}

// The key ties the steps together: the timer is saved and loaded without a scheduler, and deleting
// through the loaded object removes what the first one saved.
TEST_F(SchedulingTest, ASavedTimerComesBackUntilDeleted) {
    auto saved = Make<SchedulingTimer>("reminder", 123456);
    saved->Save();
    const auto loaded = SchedulingTimer::Load("reminder");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ExpiryTime, 123456);
    EXPECT_TRUE(loaded->Persisted());
    loaded->Delete();
    EXPECT_FALSE(SchedulingTimer::Load("reminder"));
}

TEST_F(GameServicesFixture, NamesFollowTheDefinitionsOrTheDefaultRules) {
    NameValidationService names(Services->GetProvider<ISharedConstantsService>());
    struct Case {
        const char* name;
        bool player;
        bool alliance;
    };
    // 3 characters are enough for a player and 2 are not; 13 are too many, and é is refused. The
    // alliance names with small letters fail, and so does AB1, where AB_1, one character longer,
    // passes.
    const std::vector<Case> defaults = {
        {"abc", true, false},  {"ab", false, false}, {"Abc_12", true, false},         {"AB1", true, false},
        {"ab12", true, false}, {"AB_1", true, true}, {"thirteen_char", false, false}, {"héllo", false, false}};
    for (const auto& [name, player, alliance] : defaults) {
        EXPECT_EQ(names.IsPlayerNameValid(name), player) << name;
        EXPECT_EQ(names.IsAllianceNameValid(name), alliance) << name;
    }

    auto limits = Make<NameLimitationsSettingsData>();
    limits->PlayerNameRegexPattern = "^[a-z]+$";
    limits->PlayerNameMinLength = 2;
    limits->PlayerNameMaxLength = 4;
    limits->AllianceNameRegexPattern = "^[A-Z]+$";
    limits->AllianceNameMinLength = 2;
    limits->AllianceNameMaxLength = 3;
    // The service was built before these settings were defined, yet they replace the default rules
    // from the next call on.
    Define<ConstantsData>("shared_constants")->NameLimitationsSettings = limits;
    // ab was refused by the defaults and passes now, at the new minimum of 2. abcde is over the
    // maximum of 4, and Ab has a fitting length but breaks the pattern.
    EXPECT_TRUE(names.IsPlayerNameValid("ab"));
    EXPECT_FALSE(names.IsPlayerNameValid("abcde"));
    EXPECT_FALSE(names.IsPlayerNameValid("Ab"));
    // ABC is exactly at the maximum of 3. AB1 is as long and fails because of its digit.
    EXPECT_TRUE(names.IsAllianceNameValid("ABC"));
    EXPECT_FALSE(names.IsAllianceNameValid("AB1"));
}

}  // namespace
}  // namespace Brask
