/*
 * Exercises the requirements that gate a player's actions, meaning whether one holds, how far off
 * it is, where its link leads and when a watched one changes, and then the amounts, rewards and
 * cantina counts that follow the state of the base. A test defines rules under names, gives the
 * entities data such as buildings, a home or a history, and asks a service about those names.
 * Evaluating works out an answer on demand, while processing also starts a watch that is kept up
 * by events and has to be removed as often as it was begun. Status changes raised by watches are
 * collected as text in the order they come.
 */
#include <gtest/gtest.h>

#include "components/common.h"
#include "components/definitions/buildings.h"
#include "components/definitions/events.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/space_nodes.h"
#include "components/enums.h"
#include "components/messages/commanders.h"
#include "components/messages/inventory.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/messages/skills.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_id.h"
#include "foundation/event_dispatcher.h"
#include "processors/register_types.h"
#include "services/game/game_services_fixture.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/cantina_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/requirements/requirement_service.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using RuleType = PlayerRequirementRuleData::RuleTypeEnum;

// Starts a test inside the game with a vault definition but no vault built. Changes holds what
// events brought about, as "name true" or "name false"; the status that ProcessRequirement returns
// on its first call is not recorded there.
class RequirementsTest : public GameServicesFixture {
protected:
    RequirementsTest() {
        Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services));
        Services->Register<ICapacityService>(Make<CapacityService>());
        Services->Register<IInventoryService>(Make<InventoryService>(*Services));
        Define<BuildingDefinitionData>("vault")->BuildingType = BuildingType::Vault;
        // The listener is added here and not in EnterGame, so entering the game a second time
        // cannot record one event twice.
        Services->EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
            [this](const RequirementStatusChangeEvent& event) {
                Changes.push_back(fmt::format("{} {}", event.RequirementName, event.Status));
            });
        EnterGame();
    }

    // A test may call this again to model reentering the game, but has to dispose of both services
    // first. PlayerBase and Requirements then point to the new ones.
    void EnterGame() {
        RegisterProcessorTypes();
        PlayerBase = Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
        Requirements = Make<RequirementService>(*Services);
    }
    // The figure goes into both Level and Amount, so one helper serves rules about a level and
    // rules about a count. The definition holds the same rule that is returned, which lets a
    // caller set Negate on it afterwards.
    Ref<PlayerRequirementRuleData> RequireVault(const String& name, RuleType type, int figure) {
        const auto rule = Make<PlayerRequirementRuleData>();
        rule->RuleType = type;
        rule->BuildingType = BuildingType::Vault;
        rule->Level = rule->Amount = figure;
        Define<PlayerRequirementDefinitionData>(name)->Rules.push_back(rule);
        return rule;
    }
    // The id decides what happens: a known one gives that building a new level, a new one adds a
    // building. The Update at the end lets the watches hear of it before the helper returns.
    void PushVault(const String& id, int level) {
        const auto instance = Make<BuildingInstanceData>();
        instance->Level = level;
        Entities()->UpdateEntityData(EntityId(id), "vault", {instance});
        Entities()->Update();
    }

    Ref<PlayerBaseUtilityService> PlayerBase;
    Ref<RequirementService> Requirements;
    std::vector<std::string> Changes;
};

TEST_F(RequirementsTest, AnUpgradeRaisesOneEventEvenAfterReenteringTheGame) {
    RequireVault("level", RuleType::BuildingLevelRule, 2);
    // The name "undefined" has no definition and must not hold the outer requirement back, which
    // turns true below on the level alone.
    Define<PlayerRequirementDefinitionData>("nested")->Requirements = {"level", "undefined"};
    PushVault("a", 1);
    Requirements->ProcessRequirement("nested");
    // The first services have already watched "nested". If their listeners outlived them, the
    // upgrade below would be reported once by the old watch and once by the new one.
    Requirements->Dispose();
    PlayerBase->Dispose();
    EnterGame();

    EXPECT_FALSE(Requirements->ProcessRequirement("nested"));
    // Level 2 meets the rule and makes the one change. Level 3 leaves the status true, so it adds
    // nothing.
    PushVault("a", 2);
    PushVault("a", 3);
    // Only the requirement that was asked for is named. The nested "level" turns true as well but
    // raises no event of its own.
    EXPECT_EQ(Changes, std::vector<std::string>{"nested true"});
}

TEST_F(RequirementsTest, ANegatedCountFollowsBuildingsWhileWatched) {
    // The rule asks for at least 1 vault and Negate turns the answer round, so it holds while
    // there is none.
    RequireVault("none", RuleType::BuildingAmountRule, 1)->Negate = true;
    // Naming it twice counts as two watchers. The first removal therefore leaves it watched, and
    // only the second one ends the watch.
    EXPECT_TRUE(Requirements->ProcessRequirements({"none", "none"}));
    Requirements->RemoveProcessRequirement("none");
    PushVault("a", 1);
    // The destruction is only queued here. The Update after it takes the count from 1 back to 0
    // and the status back to true.
    Entities()->QueueDestroy(EntityId("a"));
    Entities()->Update();
    Requirements->RemoveProcessRequirement("none");
    // This vault would make the status false again, but nothing watches it any more, so Changes
    // ends with "none true".
    PushVault("b", 1);
    EXPECT_EQ(Changes, (std::vector<std::string>{"none false", "none true"}));
}

TEST_F(RequirementsTest, GivesDistancesAndLinks) {
    RequireVault("level", RuleType::BuildingLevelRule, 3);
    RequireVault("unknown kind", RuleType::PlayerLevelRule, 3);
    RequireVault("two", RuleType::BuildingAmountRule, 2);
    // Without a vault there is nothing to upgrade, so even a level rule leads to a building slot.
    // Once one stands, the same rule leads to its upgrade.
    EXPECT_EQ(Requirements->GetGotoLink("level"), BraskGotoLinkUtils::GetSlotRedirectLink(BuildingType::Vault));
    EXPECT_EQ(Requirements->GetGotoLink("two"), BraskGotoLinkUtils::GetSlotRedirectLink(BuildingType::Vault))
        << "a count is made up in a free slot";
    PushVault("a", 1);
    EXPECT_EQ(Requirements->GetGotoLink("level"), BraskGotoLinkUtils::GetUpgradeBuildingLink(BuildingType::Vault));
    EXPECT_EQ(Requirements->GetGotoLink("two"), BraskGotoLinkUtils::GetSlotRedirectLink(BuildingType::Vault))
        << "with one built too";
    // The link asked for is the one given, and a negated rule, whose link would lead the wrong way, gives none.
    RequireVault("no vault", RuleType::BuildingAmountRule, 1)->Negate = true;
    // Starts as a word that no link gives, so that an answer can be told from a callback that
    // never ran.
    String asked = "none";
    Requirements->RequestGotoLink("level", [&](const String& link) { asked = link; }, [] {});
    EXPECT_EQ(asked, BraskGotoLinkUtils::GetUpgradeBuildingLink(BuildingType::Vault));
    // Makes sure that the rule is unmet, with one vault standing. A met requirement also answers
    // with an empty link, and the check below would then prove nothing about negation.
    ASSERT_FALSE(Requirements->EvaluateRequirement("no vault"));
    Requirements->RequestGotoLink("no vault", [&](const String& link) { asked = link; }, [] {});
    EXPECT_EQ(asked, "");
    // Level 3 is asked and 1 is built, which is 2 short. The repeated name counts each time, 2 +
    // 2, and the undefined one adds 0.
    EXPECT_EQ(Requirements->Distance(std::vector<String>{"level", "level", "undefined"}), 4);
    // One rule that has no distance makes the whole sum -1, whatever the others would add. Callers
    // must not read a negative result as a number of steps.
    EXPECT_EQ(Requirements->Distance(std::vector<String>{"level", "unknown kind"}), -1);
    EXPECT_TRUE(Requirements->EvaluateRequirement("unknown kind"));

    // A requirement that contains itself has to end in an error, since following it would never
    // come to an end.
    Define<PlayerRequirementDefinitionData>("circle")->Requirements = {"circle"};
    EXPECT_THROW(Requirements->EvaluateRequirement("circle"), InvalidOperationError);
}

TEST_F(RequirementsTest, AWatchedStatusMovesOnlyWithTheEventsThatItsRulesCareAbout) {
    // With neither rules nor nested requirements there is nothing to fail, so it holds, at
    // distance 0 and without a link.
    Define<PlayerRequirementDefinitionData>("nothing");
    EXPECT_TRUE(Requirements->ProcessRequirement("nothing"));
    EXPECT_EQ(Requirements->Distance("nothing"), 0);
    EXPECT_EQ(Requirements->GetGotoLink("nothing"), "");

    auto items = Make<PlayerRequirementRuleData>();
    items->RuleType = RuleType::InventoryItemRule;
    items->InventoryItemRuleData = Make<InventoryItemRuleDataData>();
    items->InventoryItemRuleData->ItemName = "ore";
    items->InventoryItemRuleData->Amount = 2'000'000'000;
    Define<PlayerRequirementDefinitionData>("rich")->Rules.push_back(items);
    RequireVault("two vaults", RuleType::BuildingAmountRule, 2);
    // These two calls begin the watches. Both statuses are worked out now, while the player has
    // neither ore nor vaults.
    EXPECT_FALSE(Requirements->ProcessRequirement("rich"));
    EXPECT_FALSE(Requirements->ProcessRequirement("two vaults"));

    auto internals = Make<PlayerInternalUpdateData>();
    // The player's data and the stack below name the same inventory id, which is what ties the ore
    // to this player.
    internals->Inventory = RuntimeEntityRef(EntityId("inv"));
    Services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(
        Entities()->CreateEntity(DataList{internals})->UniqueId());
    Define<ItemDefinitionData>("ore")->ItemType = ItemType::Resource;
    auto stack = Make<ItemStackData>();
    stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
    // Above the largest 32-bit integer, 2'147'483'647. Cut to 32 bits, the count would come out as
    // -1'294'967'296 and the rule would fail.
    stack->Count = 3'000'000'000;
    Services->GetProvider<IInventoryService>().As<InventoryService>()->AddItem(
        Entities()->CreateEntity(String("ore"), {stack}));
    EXPECT_TRUE(Requirements->EvaluateRequirement("rich")) << "three billion is more than two";
    // A watched requirement answers with its kept status. It can lag behind a fresh evaluation, as
    // here, until an event that its rules care about arrives.
    EXPECT_FALSE(Requirements->ProcessRequirement("rich")) << "no event of its rules came";

    PushVault("a", 1);
    EXPECT_EQ(Requirements->Distance("two vaults"), 1);
    PushVault("b", 1);
    PushVault("c", 1);
    // Three built against two asked gives 0, not -1, which would read as having no distance.
    EXPECT_EQ(Requirements->Distance("two vaults"), 0);
    EXPECT_EQ(Changes, std::vector<std::string>{"two vaults true"}) << "once, as the second one came";
}

/// Answers every request for relocation targets with none.
class NoRelocationTargets final : public PlayerRequestsStandIn {
public:
    // Answers within the call itself, so a test can check the link in its next statement. The
    // callback gets a result object and not a null one.
    void GetRecommendedBaseRelocationTargetsAtTier(int, AnswerCallback<RecommendedRelocationTargetsResultData> answer,
                                                   RequestCallback) override {
        answer(Make<RecommendedRelocationTargetsResultData>());
    }
};

TEST_F(RequirementsTest, RulesWhoseDataIsMissingHoldOnlyWhereTheyAskForNothing) {
    // Each kind of rule keeps its figures in a data object of its own, so the caller's fill makes
    // and fills the one that fits the type.
    const auto define = [&](const char* name, RuleType type, auto fill) {
        auto rule = Make<PlayerRequirementRuleData>();
        rule->RuleType = type;
        fill(*rule);
        Define<PlayerRequirementDefinitionData>(name)->Rules.push_back(rule);
    };
    // Two requirements on either side of the boundary: a player without research state counts as
    // level 0, so level 0 holds and level 1 does not.
    for (int level : {0, 1}) {
        define(level ? "research 1" : "research 0", RuleType::ResearchNodeUnlockedRule, [level](auto& rule) {
            rule.ResearchNodeUnlockedRuleData = Make<ResearchNodeUnlockedRuleDataData>();
            rule.ResearchNodeUnlockedRuleData->ResearchTableAndNodeName = Make<ResearchTableAndNodeNameData>();
            rule.ResearchNodeUnlockedRuleData->ResearchTableAndNodeName->ResearchTableName = "engines";
            rule.ResearchNodeUnlockedRuleData->Level = level;
        });
    }
    // The rule has its data but names neither a sector nor a planet, so a player without a home
    // meets it too.
    define("anywhere", RuleType::PlayerHomeRule,
           [](auto& rule) { rule.PlayerHomeRuleData = Make<PlayerHomeRuleDataData>(); });
    define("home planet", RuleType::PlayerHomeRule, [](auto& rule) {
        rule.PlayerHomeRuleData = Make<PlayerHomeRuleDataData>();
        rule.PlayerHomeRuleData->Planet = "planet_a";
    });
    define("tier 3", RuleType::SectorTierRule, [](auto& rule) {
        rule.SectorTierRuleData = Make<SectorTierRuleDataData>();
        rule.SectorTierRuleData->MinimumSectorTierRequired = 3;
    });

    EXPECT_TRUE(Requirements->EvaluateRequirement("research 0")) << "no research state asks for level 0 only";
    EXPECT_FALSE(Requirements->EvaluateRequirement("research 1"));
    EXPECT_EQ(Requirements->GetGotoLink("research 1"),
              "goto://base/SelectedBuilding/buildingType=ResearchLab/ResearchTables");
    EXPECT_TRUE(Requirements->EvaluateRequirement("anywhere"));
    EXPECT_FALSE(Requirements->EvaluateRequirement("home planet"));
    EXPECT_EQ(Requirements->GetGotoLink("home planet"), "") << "no home to lead to";
    // Having no home sector passes, whereas a home sector whose tier is too low fails. The two
    // cases must not be merged.
    EXPECT_TRUE(Requirements->EvaluateRequirement("tier 3")) << "no home sector";

    // An account of one's own: signed in to the account backend.
    struct SignedIn final : SessionOnlyAuthService {
        // Reads the field at each call, so a test can sign the player in without registering
        // another service.
        bool IsLoggedIntoHubline() const override { return Hubline; }
        bool Hubline = false;
    };
    // Registered after the requirement service was made. The rule still follows it, so it has to
    // look the service up when asked and not keep an earlier one.
    const auto auth = Services->Register<IAuthService>(Make<SignedIn>());
    define("account", RuleType::PlayerKivoIDLoggedInRule, [](auto&) {});
    EXPECT_FALSE(Requirements->EvaluateRequirement("account"));
    auth->Hubline = true;
    EXPECT_TRUE(Requirements->EvaluateRequirement("account"));

    String link = "none";
    Requirements->RequestGotoLink("tier 3", [&](const String& answer) { link = answer; }, [] {});
    EXPECT_EQ(link, "") << "met: nothing to lead to";

    Services->Register<IPlayerRequestService>(Make<NoRelocationTargets>());
    // The rule is taken on its own here because the requirement is met, and the requirement
    // service would answer with an empty link before the rule was asked.
    const auto tierRule = CreateRequirementRules(*Services).At(RuleType::SectorTierRule);
    const auto& entry = *Requirements->GetPlayerRequirementDefinitionData("tier 3")->Rules.front();
    // The target is known only to the server, so the direct call has nothing to give. Only the
    // request with callbacks can lead somewhere.
    EXPECT_EQ(tierRule->GetGotoLink(entry), "");
    tierRule->RequestGotoLink(entry, [&](const String& answer) { link = answer; }, [] {});
    EXPECT_EQ(link, "goto://galaxy") << "the server knows no sector of that tier to move to";
}

// A watched research requirement is asked again as the player's research state changes, and not for other news.
TEST_F(RequirementsTest, AWatchedResearchRequirementIsAskedAgainAsTheResearchStateChanges) {
    auto rule = Make<PlayerRequirementRuleData>();
    rule->RuleType = RuleType::ResearchNodeUnlockedRule;
    rule->ResearchNodeUnlockedRuleData = Make<ResearchNodeUnlockedRuleDataData>();
    rule->ResearchNodeUnlockedRuleData->ResearchTableAndNodeName = Make<ResearchTableAndNodeNameData>();
    rule->ResearchNodeUnlockedRuleData->ResearchTableAndNodeName->ResearchTableName = "engines";
    rule->ResearchNodeUnlockedRuleData->ResearchTableAndNodeName->NodeName = "thrusters";
    rule->ResearchNodeUnlockedRuleData->Level = 2;
    Define<PlayerRequirementDefinitionData>("thrusters 2")->Rules.push_back(rule);
    Services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId("me"));
    auto tree = Make<SkillTreeInstanceData>();
    // Level 1 against the 2 that the rule asks for, so the watch begins as false.
    tree->Nodes.Set("thrusters", 1);
    auto state = Make<PlayerResearchStateData>();
    state->ResearchState.Set("engines", tree);
    const auto me = Entities()->CreateEntity(EntityId("me"), nullptr, {state});
    EXPECT_FALSE(Requirements->ProcessRequirement("thrusters 2"));

    // The player's state holds this same tree, so the new level is there at once, but changing it
    // in place raises no event.
    tree->Nodes.Set("thrusters", 2);
    // The research already suffices at this point. If a building event made the rule ask again,
    // the status would turn true here and Changes would not be empty.
    PushVault("a", 1);
    EXPECT_TRUE(Changes.empty()) << "a building is no news to a research rule";
    // Triggered by hand, since the change in place told nobody. This event alone makes the watch
    // look at the tree again.
    Services->EventDispatcher()->TriggerEvent(Make<PlayerResearchStateChanged>(me));
    EXPECT_EQ(Changes, std::vector<std::string>{"thrusters 2 true"});
}

// A history rule holds once the player's history counts its event under its key as often as it asks, as the live HUD
// waits on the first session's hand-over.
TEST_F(RequirementsTest, AHistoryRuleHoldsOnceItsEventIsCountedUnderItsKeyAsOftenAsItAsks) {
    Services->Register<IPlayerHistoryService>(Make<PlayerEventHistoryService>(*Services));
    Services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId("me"));
    auto rule = Make<PlayerRequirementRuleData>();
    rule->RuleType = RuleType::PlayerHistoryEventRule;
    rule->PlayerHistoryEventRuleData = Make<PlayerHistoryEventRuleDataData>();
    rule->PlayerHistoryEventRuleData->EventId = PlayerHistoryEvent::Tutorial;
    rule->PlayerHistoryEventRuleData->SubKey = "handed_over";
    rule->PlayerHistoryEventRuleData->Amount = 2;
    Define<PlayerRequirementDefinitionData>("twice")->Rules.push_back(rule);
    // Each call gives the player a new history in place of the last, so the cases do not add up:
    // after 3 under the right key, 5 under another one fails.
    const auto counted = [&](PlayerHistoryEvent event, const char* key, int32_t count) {
        auto contents = Make<PlayerHistoryEventContentsData>();
        contents->Entries.Set(key, count);
        auto history = Make<PlayerEventHistoryData>();
        history->Events.Set(event, contents);
        Entities()->UpdateEntityData(EntityId("me"), nullptr, {history});
        return Requirements->EvaluateRequirement("twice");
    };
    EXPECT_FALSE(Requirements->EvaluateRequirement("twice")) << "no history yet";
    // Counts of 1, 2 and 3 lie below, at and above the 2 asked for. Reaching the amount is enough,
    // and passing it does not undo the rule.
    EXPECT_FALSE(counted(PlayerHistoryEvent::Tutorial, "handed_over", 1));
    EXPECT_TRUE(counted(PlayerHistoryEvent::Tutorial, "handed_over", 2));
    EXPECT_TRUE(counted(PlayerHistoryEvent::Tutorial, "handed_over", 3));
    EXPECT_FALSE(counted(PlayerHistoryEvent::Tutorial, "other", 5)) << "another key";
    EXPECT_FALSE(counted(PlayerHistoryEvent::TasksCompleted, "handed_over", 5)) << "another event";
}

// The tier of the sector where the base stands must reach the rule's; a tier without a level reaches none.
TEST_F(RequirementsTest, ATierRuleAsksTheTierOfTheHomeSectorWhichWithoutALevelIsBelowEveryOne) {
    auto rule = Make<PlayerRequirementRuleData>();
    rule->RuleType = RuleType::SectorTierRule;
    rule->SectorTierRuleData = Make<SectorTierRuleDataData>();
    rule->SectorTierRuleData->MinimumSectorTierRequired = 3;
    Define<PlayerRequirementDefinitionData>("tier 3")->Rules.push_back(rule);
    Define<SectorDefinitionData>("sec_home")->SectorTier = "tier_home";
    const auto tier = Define<SectorTierData>("tier_home");
    // The tier is found through a chain: the base names its home node, the node its sector, the
    // sector's template a definition, and that one the tier whose Level is compared.
    auto node = Make<SpaceNodeSummaryData>();
    node->Sector = RuntimeEntityRef(EntityId("sector"));
    Entities()->UpdateEntityData(EntityId("sector"), "sec_home", {});
    Entities()->UpdateEntityData(EntityId("home"), "", {node});
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(
        Entities()->CreateEntity(DataList{base})->UniqueId());
    Entities()->Update();
    // Checked first because a tier rule also holds for a player without a home sector. A broken
    // chain would otherwise pass the cases that expect true.
    ASSERT_EQ(PlayerBase->GetBaseSectorNodeTemplate(), "sec_home");

    // The lowest 32-bit integer is a case of its own: a difference such as 3 minus it would
    // overflow, while a comparison gives false. The others lie just below, at and above the tier
    // asked for.
    const struct {
        int32_t Level;
        bool Met;
    } cases[] = {{-2147483648, false}, {2, false}, {3, true}, {4, true}};
    for (const auto& each : cases) {
        // Changed in place on the shared definition. The requirement is not watched, so each
        // evaluation reads the new level.
        tier->Level = each.Level;
        EXPECT_EQ(Requirements->EvaluateRequirement("tier 3"), each.Met) << "tier " << each.Level;
    }
}

// A home rule holds where the base's sector and planet are the ones it names, a part that it leaves empty holding
// anywhere, as the rule and as a requirement that holds it; its link leads to the home as it stands: its sector when
// the rule names no planet, else its planet.
TEST_F(RequirementsTest, AHomeRuleAsksTheTemplatesOfTheHomeAndLeadsToTheHomeAsItStands) {
    Define<SectorDefinitionData>("sec_a");
    Define<SpaceNodeDefinitionData>("planet_a");
    auto node = Make<SpaceNodeSummaryData>();
    node->Sector = RuntimeEntityRef(EntityId("sector"));
    Entities()->UpdateEntityData(EntityId("sector"), "sec_a", {});
    Entities()->UpdateEntityData(EntityId("home"), "planet_a", {node});
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(
        Entities()->CreateEntity(DataList{base})->UniqueId());
    Entities()->Update();

    // The rules name templates, such as sec_a and planet_a, while the links name the entities
    // "sector" and "home". That is why a rule asking for planet_b still links to the home that
    // exists.
    const struct {
        const char *Sector, *Planet;
        bool Met;
        String Link;
    } cases[] = {
        {"sec_a", "planet_a", true, BraskGotoLinkUtils::GetGotoSpaceNodeLink("sector", "home")},
        {"sec_a", "", true, BraskGotoLinkUtils::GetGotoSectorLink("sector")},
        {"", "planet_a", true, BraskGotoLinkUtils::GetGotoSpaceNodeLink("sector", "home")},
        {"sec_a", "planet_b", false, BraskGotoLinkUtils::GetGotoSpaceNodeLink("sector", "home")},
        {"sec_b", "planet_a", false, BraskGotoLinkUtils::GetGotoSpaceNodeLink("sector", "home")},
        {"sec_b", "", false, BraskGotoLinkUtils::GetGotoSectorLink("sector")},
    };
    // One rule object serves all the cases, as what differs between them is in the entry passed to
    // it.
    const auto rule = CreateRequirementRules(*Services).At(RuleType::PlayerHomeRule);
    for (const auto& each : cases) {
        const auto entry = Make<PlayerRequirementRuleData>();
        entry->PlayerHomeRuleData = Make<PlayerHomeRuleDataData>();
        entry->PlayerHomeRuleData->Sector = each.Sector;
        entry->PlayerHomeRuleData->Planet = each.Planet;
        EXPECT_EQ(rule->Eval(*entry), each.Met) << each.Sector << " " << each.Planet;
        EXPECT_EQ(rule->GetGotoLink(*entry), each.Link) << each.Sector << " " << each.Planet;
        // Joins both parts, with a slash even when one is empty, so that each case gets a
        // definition of its own: "sec_a/" and "/planet_a" stay apart.
        const String name(fmt::format("{}/{}", each.Sector, each.Planet));
        // The calls on the rule itself did not need a type. The requirement service does, because
        // it picks the rule by this field.
        entry->RuleType = RuleType::PlayerHomeRule;
        Define<PlayerRequirementDefinitionData>(name)->Rules.push_back(entry);
        EXPECT_EQ(Requirements->EvaluateRequirement(name), each.Met) << name;
    }
}

/// Answers the request for relocation targets with the one target given, or refuses it when there is none.
class OneRelocationTarget final : public PlayerRequestsStandIn {
public:
    void GetRecommendedBaseRelocationTargetsAtTier(int tier,
                                                   AnswerCallback<RecommendedRelocationTargetsResultData> answer,
                                                   RequestCallback refuse) override {
        // Noted before the refusal, so that a refused request is counted too.
        Tiers.push_back(tier);
        // The refusal returns at once, so exactly one of the two callbacks runs for a request.
        if (!Target) return refuse(nullptr);
        const auto result = Make<RecommendedRelocationTargetsResultData>();
        result->RelocationTargets.push_back(Target);
        answer(result);
    }

    // Null until a test sets it, and null means that the request is refused.
    Ref<BaseRelocationTargetData> Target;
    std::vector<int> Tiers;
};

// The link to a sector of the tier asked for leads to the residents of the planet that the server recommends; a
// refused request calls back its error, not its link.
TEST_F(RequirementsTest, ATierRulesLinkLeadsToTheRecommendedPlanetsResidentsAndARefusalToItsError) {
    const auto requests = Services->Register<IPlayerRequestService>(Make<OneRelocationTarget>());
    requests->Target = Make<BaseRelocationTargetData>();
    requests->Target->SectorId = "far";
    requests->Target->PlanetId = "haven";
    // The position is part of the expected link, so it has to come through from the server's
    // answer unchanged, sign and fraction included.
    requests->Target->PlanetPosition = {12.5f, -3.0f};
    const auto entry = Make<PlayerRequirementRuleData>();
    entry->SectorTierRuleData = Make<SectorTierRuleDataData>();
    entry->SectorTierRuleData->MinimumSectorTierRequired = 3;
    const auto rule = CreateRequirementRules(*Services).At(RuleType::SectorTierRule);

    String link = "none";
    int errors = 0;
    rule->RequestGotoLink(*entry, [&](const String& answer) { link = answer; }, [&] { ++errors; });
    EXPECT_EQ(link, BraskGotoLinkUtils::GetGotoPlanetResidentsLink("far", "haven", 12.5f, -3.0f));
    EXPECT_EQ(errors, 0);

    requests->Target = nullptr;
    // Set back so that a link delivered along with the refusal would show. The error callback
    // takes no argument, so it is merely counted.
    link = "none";
    rule->RequestGotoLink(*entry, [&](const String& answer) { link = answer; }, [&] { ++errors; });
    EXPECT_EQ(link, "none");
    EXPECT_EQ(errors, 1);
    // Both requests carried the 3 from MinimumSectorTierRequired, the refused one as well.
    EXPECT_EQ(requests->Tiers, (std::vector<int>{3, 3}));
}

TEST_F(RequirementsTest, DynamicAmountsAndRewardsFollowTheBase) {
    const auto rule = Define<DynamicRuleData>("growth");
    rule->BuildingType = BuildingType::Vault;
    // The vault's level of 2 against a most of 4 gives the fraction 0.5.
    rule->MaxValue = 4;
    PushVault("a", 2);
    const auto service = Make<DynamicAmountService>(*Services);
    const auto amount = Make<DynamicAmountData>();
    amount->Rule = "growth";
    amount->StartValue = 100;
    amount->EndValue = 200;
    amount->MinLerpValue = amount->MaxLerpValue = 0;
    // Half of the way from 100 to 200 is 150. Both bounds are 0 here and so keep nothing out.
    EXPECT_EQ(service->GetAmount(*amount), 150);
    // A fraction handed in under the rule's name takes the place of the one from the base: 100 +
    // 0.25 * 100 is 125.
    EXPECT_EQ(service->GetAmount(*amount, {{"growth", 0.25f}}), 125);
    // The base's 0.5 is now below the least value. An amount outside its bounds is 0, not its
    // start value of 100.
    amount->MinLerpValue = 0.6f;
    EXPECT_EQ(service->GetAmount(*amount), 0);

    const auto rewards = Make<DynamicRuleRewardsData>();
    rewards->Rule = "growth";
    rewards->RewardsPerValue.Add(2, Make<ItemWithAmountListData>())->Items = {Make<ItemWithAmountData>()};
    // The fraction is turned back into a step of the range: 0.625 * 4 is 2.5 and goes to the even
    // 2, which has a reward. Below, 0.875 * 4 is 3.5 and goes to 4, which has none.
    EXPECT_EQ(service->GetRewards({rewards}, {{"growth", 0.625f}}).size(), 1u);
    EXPECT_TRUE(service->GetRewards({rewards}, {{"growth", 0.875f}}).empty());
}

// The display data of a requirement's rules is the first that a rule can give, the nested requirements' before its own;
// a rule about a building the player lacks gives none, and an unknown requirement none at all.
TEST_F(RequirementsTest, ARulesDisplayIsTheFirstAnyRuleGivesNestedOnesFirst) {
    Define<BuildingDefinitionData>("hangar")->BuildingType = BuildingType::Hangar;
    // Put under the same names as the building definitions, so that one definition carries both
    // the building type and the display data.
    Define<UIDisplayData>("vault");
    Define<UIDisplayData>("hangar");
    PushVault("v", 1);
    Entities()->UpdateEntityData(EntityId("h"), "hangar", {Make<BuildingInstanceData>()});
    Entities()->Update();
    const auto rule = [](BuildingType type) {
        const auto each = Make<PlayerRequirementRuleData>();
        each->RuleType = RuleType::BuildingLevelRule;
        each->BuildingType = type;
        each->Level = 3;
        return each;
    };
    // The shipyard's rule comes first and gives nothing, so the search has to go on to the
    // vault's.
    Define<PlayerRequirementDefinitionData>("inner")->Rules = {rule(BuildingType::Shipyard), rule(BuildingType::Vault)};
    // The hangar is built and has display data, so this rule could answer too. Getting the vault's
    // data for "outer" therefore shows that the nested requirement is asked first.
    Define<PlayerRequirementDefinitionData>("outer")->Rules = {rule(BuildingType::Hangar)};
    Define<PlayerRequirementDefinitionData>("outer")->Requirements = {"inner"};
    const auto vault = Definitions->TryGetDefinition("vault")->Current<UIDisplayData>();
    EXPECT_EQ(Requirements->GetRequirementRuleDisplayData("inner"), vault) << "past the shipyard the player lacks";
    EXPECT_EQ(Requirements->GetRequirementRuleDisplayData("outer"), vault) << "the nested requirement first";
    EXPECT_FALSE(Requirements->GetRequirementRuleDisplayData("unknown"));
}

// A watched fraction is kept until its last watcher lets go; one that nothing watches any more is asked afresh.
TEST_F(RequirementsTest, AWatchedFractionIsKeptUntilItsLastWatcherIsRemoved) {
    const auto vaults = Define<DynamicRuleData>("vaults");
    vaults->DynamicRuleType = DynamicRuleType::BuildingCount;
    const auto levels = Define<DynamicRuleData>("levels");
    levels->DynamicRuleType = DynamicRuleType::BuildingLevel;
    for (const auto& rule : {vaults, levels}) {
        rule->BuildingType = BuildingType::Vault;
        rule->MinValue = 0;
        rule->MaxValue = 4;
    }
    PushVault("a", 2);
    PushVault("b", 2);
    const auto service = Make<DynamicAmountService>(*Services);
    // Two vaults of 4 and level 2 of 4 both make 0.5. The loop leaves "vaults" with two watchers,
    // while "levels" gets one.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(service->ProcessRule("vaults"), 0.5f);
    EXPECT_EQ(service->ProcessRule("levels"), 0.5f);
    // Worked out afresh, both would now be 2 / 8, or 0.25. An answer of 0.5 thus shows a kept
    // value and 0.25 a new one.
    vaults->MaxValue = levels->MaxValue = 8;  // no building event tells the watches

    // Takes one watcher from each: "vaults" keeps one and its value, "levels" has none left and
    // forgets its own.
    service->RemoveProcessRules({"vaults", "levels"});
    EXPECT_EQ(service->ProcessRule("vaults"), 0.5f) << "one watcher is left";
    EXPECT_EQ(service->ProcessRule("levels"), 0.25f);
    // The ProcessRule call that gave 0.5 became a watcher as well, so there are two again. The
    // name is given twice to remove both.
    service->RemoveProcessRules({"vaults", "vaults"});
    EXPECT_EQ(service->ProcessRule("vaults"), 0.25f);

    // A watched level follows an upgrade, which tells the watches.
    PushVault("a", 8);
    PushVault("b", 8);
    // The call that gave 0.25 had begun a new watch on "levels". Both vaults are now at 8 of 8, so
    // the kept value moves to 1.
    EXPECT_EQ(service->ProcessRule("levels"), 1.0f);
}

TEST_F(RequirementsTest, AFractionIsClampedBetweenItsBoundsAndAnAmountIsAWholeNumberOrAFixedValue) {
    const auto rule = Define<DynamicRuleData>("vaults");
    rule->DynamicRuleType = DynamicRuleType::BuildingCount;
    rule->BuildingType = BuildingType::Vault;
    // The fraction is (count - 1) / (5 - 1), held between 0 and 1. No vault would give -0.25 and
    // becomes 0, three give 0.5, and seven would give 1.5 and become 1.
    rule->MinValue = 1;
    rule->MaxValue = 5;
    const auto service = Make<DynamicAmountService>(*Services);
    EXPECT_EQ(service->ProcessRule("vaults"), 0) << "none, below the least";
    for (const char* id : {"a", "b", "c"}) PushVault(id, 1);
    EXPECT_EQ(service->ProcessRule("vaults"), 0.5f) << "the watch follows the buildings";
    for (const char* id : {"d", "e", "f", "g"}) PushVault(id, 1);
    EXPECT_EQ(service->EvaluateRule("vaults"), 1) << "seven, above the most";
    // Bounds that are one are a threshold: below it nothing, at it all.
    const auto threshold = Define<DynamicRuleData>("seven vaults");
    threshold->DynamicRuleType = DynamicRuleType::BuildingCount;
    threshold->BuildingType = BuildingType::Vault;
    // Equal bounds leave a range of 0, so the usual division has no result and the count is only
    // compared with the bound.
    threshold->MinValue = threshold->MaxValue = 7;
    EXPECT_EQ(service->EvaluateRule("seven vaults"), 1);
    threshold->MinValue = threshold->MaxValue = 8;
    EXPECT_EQ(service->EvaluateRule("seven vaults"), 0);

    const auto amount = Make<DynamicAmountData>();
    amount->Rule = "vaults";
    amount->EndValue = 5'000'000'000;
    const auto fixed = amount->SpecificLerpValues.emplace_back(Make<StaticLerpValueData>());
    // The seven vaults make the fraction exactly 1, so this fixed value is given in place of the
    // interpolated amount.
    fixed->LerpValue = 1;
    fixed->ReturnValue = 999;
    EXPECT_EQ(service->GetAmount(*amount), 999);
    // The fraction 0.5 matches no fixed value, so the amount is interpolated. Half of the way to
    // five billion is far above the 32-bit limit and is held at it, not wrapped round.
    EXPECT_EQ(service->GetAmount(*amount, {{"vaults", 0.5f}}), INT32_MAX) << "interpolation ends in 32 bits";

    // The key is the least value plus the nearest whole step, half a step going to the even one: 1.5 and 2.5 give 2.
    const auto byVaults = Make<DynamicRuleRewardsData>();
    byVaults->Rule = "vaults";
    byVaults->RewardsPerValue.Add(3, Make<ItemWithAmountListData>())->Items = {Make<ItemWithAmountData>()};
    // On a range of 4 these are 1.5 and 2.5 steps. Both go to 2, and the least value of 1 makes
    // that key 3.
    for (const float fraction : {0.375f, 0.625f}) {
        EXPECT_EQ(service->GetRewards({byVaults}, {{"vaults", fraction}}).size(), 1u) << fraction;
    }
    EXPECT_TRUE(service->GetRewards({byVaults}, {{"vaults", 0.25f}}).empty()) << "key 2";

    const auto rewards = Make<DynamicRuleRewardsData>();
    rewards->Rule = "no such rule";
    rewards->RewardsPerValue.Add(0, Make<ItemWithAmountListData>())->Items = {Make<ItemWithAmountData>()};
    EXPECT_EQ(service->EvaluateRule("no such rule"), 0);
    EXPECT_EQ(service->GetRewards({rewards}, {}).size(), 1u) << "an unknown rule selects step 0";
}

// An amount between its start and end is cut toward zero; a bound left out, like one of 0, gates nothing (the sound
// form: read as a bound, the absent marker would make every such amount 0); the first of two fixed points at one
// value wins; a rule that is not defined gives the value 0.
TEST_F(RequirementsTest, AnAmountIsCutTowardZeroAndOnlyABoundAbove0GatesIt) {
    const auto service = Make<DynamicAmountService>(*Services);
    // No rule "growth" is defined in this test. The fraction handed in is used as it is, so the
    // cases depend on the amount alone.
    const CachedDynamicRules half{{"growth", 0.5f}};
    const auto amount = [](int64_t start, int64_t end, float min = 0, float max = 0) {
        auto each = Make<DynamicAmountData>();
        each->Rule = "growth";
        each->StartValue = start;
        each->EndValue = end;
        each->MinLerpValue = min;
        each->MaxLerpValue = max;
        return each;
    };
    // Halfway from -10 to -15 is -12.5, which tells cutting toward zero, -12, from rounding down,
    // -13. The last two cases put the 0.5 just outside a least of 0.6 and a most of 0.4.
    const struct {
        const char* What;
        Ref<DynamicAmountData> Amount;
        int64_t Expected;
    } cases[] = {
        {"12.5", amount(10, 15), 12},
        {"-12.5", amount(-10, -15), -12},
        {"bounds left out: the least is above every value", amount(10, 20, UnsetFloat, UnsetFloat), 0},
        {"the most left out", amount(10, 20, 0, UnsetFloat), 15},
        {"below the least", amount(10, 20, 0.6f), 0},
        {"above the most", amount(10, 20, 0, 0.4f), 0},
    };
    for (const auto& each : cases) EXPECT_EQ(service->GetAmount(*each.Amount, half), each.Expected) << each.What;

    const auto fixed = amount(10, 20);
    // Two fixed points at the very fraction that is asked for, with different values, so that the
    // result tells which of them was used.
    for (const int64_t value : {7, 8}) {
        const auto& point = fixed->SpecificLerpValues.emplace_back(Make<StaticLerpValueData>());
        point->LerpValue = 0.5f;
        point->ReturnValue = value;
    }
    EXPECT_EQ(service->GetAmount(*fixed, half), 7);
    const auto unknown = amount(10, 20);
    unknown->Rule = "no_such_rule";
    // The value 0 yields the start of 10 and not an amount of 0: with both bounds at 0, an
    // undefined rule is not kept out.
    EXPECT_EQ(service->GetAmount(*unknown), 10);
}

TEST_F(RequirementsTest, ACantinaCountsFreeSlotsAndSkillPoints) {
    Define<BuildingDefinitionData>("vault")->ItemCapacity = "table";
    const auto& entry =
        Define<BuildingItemCapacityTableData>("table")->Levels.emplace_back(Make<BuildingItemCapacityEntryData>());
    const auto& capacity = entry->Capacities.emplace_back(Make<CapacityData>());
    capacity->ItemCategory = "commanders";
    capacity->Amount = 5;
    // The table has a single entry while the vault stands at level 7. Its capacity of 5 still
    // applies, as the count below shows.
    PushVault("a", 7);
    const auto commanders = Services->Register<ICommanderService>(Make<CommanderService>());
    for (int points : {0, 2, 0}) {
        const auto commander = Entities()->CreateEntity();
        commander->AddData<CommanderExpertiseData>()->AvailableSkillPoints = points;
        commanders->Add(Services->GetProvider<ILocalPlayerService>()->LocalPlayerId(), commander);
    }
    const auto cantina = Make<CantinaService>(*Services, Entities()->GetEntity(EntityId("a")));
    // A capacity of 5 less three commanders leaves 2 free slots, and one commander has points to
    // spend, which makes 3. That commander counts once, although 2 points are available.
    EXPECT_EQ(cantina->GetNumActionableCommanders(), 3);
    EXPECT_TRUE(cantina->IsCommanderRecruitable());
}

}  // namespace
}  // namespace Brask
