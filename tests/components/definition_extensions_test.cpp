/*
 * Checks the helper functions that compute values from definition data: display ids, images,
 * localized text, tags, ship classes, commander levels, reward contents and debug text. Small
 * cases parse one data object from JSON through Parse and pass it straight to a helper. The
 * commander level and reward tests first load a YAML package into a DefinitionDatabase, because
 * their helpers follow ids from one definition to the next. Expected values are spelled out as
 * exact strings and numbers, so a change in wording, order or rounding fails a test.
 */
#include "components/definitions.h"
#include "components/definitions/reward_extensions.h"
#include "components/definitions/ui_custom_tags_data_extension.h"
#include "components/definitions/ui_display_data_extension.h"
#include "core/format.h"
#include "core/json.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/extensions/unit_data_extension.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/game/commander_extensions.h"
#include "support/game/definition_packages.h"
#include "ui/binding/localized_ui_string_data_extension.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

template <class T>
Ref<T> Parse(std::string_view json) {
    return FromJson<Ref<T>>(ParseJson(json));
}

// The suffix goes in front of the first colon, so "txt_b:c:d" becomes "txt_b_cmw:c:d" and the
// parameters c and d stay intact. With FactionSpecific unset the id comes back unchanged, whatever
// faction is passed.
TEST(DisplayDataTest, FactionSpecificIdsTakeTheirSuffixBeforeTheParameters) {
    using namespace UIDisplayDataExtension;
    auto fields = Parse<UIDisplayFieldsData>(R"({"DisplayName": "txt_a", "Description": "txt_b:c:d"})");
    EXPECT_EQ(GetFactionSpecificDisplayName(fields, "Dominion"), "txt_a");

    fields->FactionSpecific = true;
    EXPECT_EQ(GetFactionSpecificDisplayName(fields, "dominion"), "txt_a_dom");
    // An empty faction and a null one differ: empty takes the "_cmw" suffix, just as "Insurgency"
    // does below, while null leaves the id without a suffix.
    EXPECT_EQ(GetFactionSpecificDisplayName(fields, ""), "txt_a_cmw");
    EXPECT_EQ(GetFactionSpecificDisplayName(fields, nullptr), "txt_a");
    EXPECT_EQ(GetFactionSpecificDescription(fields, "Insurgency"), "txt_b_cmw:c:d");
    // Null fields give a real empty string, not a null one; IsIdentical is used to pin that.
    EXPECT_TRUE(GetFactionSpecificDescription(nullptr, "Dominion").IsIdentical(""));
}

TEST(DisplayDataTest, ImagesDoNotFallBackToAnotherSize) {
    using namespace UIDisplayFieldsDataExtension;
    auto fields = Parse<UIDisplayFieldsData>(R"({"ImageSet": {"Images": {"Default": "icon"}}})");
    EXPECT_EQ(GetImageNameOrDefault(*fields, UIImageType::Default, "none"), "icon");
    EXPECT_EQ(GetImageNameOrDefault(*fields, UIImageType::Small, "none"), "none");

    // Starts with a value so that the checks show the out parameter is overwritten on failure too.
    // A set that lacks the size leaves it null, whereas a missing ImageSet leaves it as the empty
    // string.
    String name = "stale";
    EXPECT_FALSE(TryGetImageName(*fields, UIImageType::Small, name));
    EXPECT_TRUE(name.IsNull());
    fields->ImageSet = nullptr;
    EXPECT_FALSE(TryGetImageName(*fields, UIImageType::Default, name));
    EXPECT_TRUE(name.IsIdentical(""));
}

/// Has one model, a text id at "Mails[2].Sector.Name".
class MailModels final : public virtual IUIDataProvider {
public:
    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery&) override {
        // The match is on the full path, so a lookup succeeds only if the bound parameter
        // "Sector.Name" was first joined to the root "Mails[2]". Any other key finds nothing.
        if (key.ToString() != "Mails[2].Sector.Name") return nullptr;
        return Make<StringModel>("Name", "txt_velmora", true);
    }
    bool HandleDataAction(const UIDataKey&, std::string_view, const Values&) override { return false; }
    Ref<ActionContext> TryGetActionContext(const UIDataKey&, std::string_view) override { return nullptr; }
    ModelList GetAllModels(bool) override { return {}; }
};

// A bound parameter that finds a model is replaced by the model's text, and here that text is
// itself an id: "Sector.Name" gives "txt_velmora", which the callback turns into "Velmora". "We"
// finds no model and is used as it stands, so "{0} won in {1}" becomes "We won in Velmora".
TEST(LocalizedStringTest, TakesItsParametersFromTheModelsBelowTheRoot) {
    const Map<String, String> texts = {{"txt_velmora", "Velmora"}, {"txt_won", "{0} won in {1}"}};
    auto translate = [&](std::string_view json) {
        return LocalizedUIStringDataExtension::Translate(
            *Parse<LocalizedUIStringData>(json),
            [&](const String& id, const Values& parameters) { return FormatList(texts.At(id), parameters); },
            *Make<MailModels>(), *UIDataKey::CreateDataKey("Mails[2]"));
    };
    EXPECT_EQ(translate(R"({"Key": "txt_velmora"})"), "Velmora");
    EXPECT_EQ(translate(R"({"Key": "txt_won", "BoundParameters": ["We", "Sector.Name"]})"), "We won in Velmora");
    // With IsTranslated the key is already the format text and is not looked up in the table,
    // which has no entry "To {0}".
    EXPECT_EQ(translate(R"({"Key": "To {0}", "BoundParameters": ["Sector.Name"], "IsTranslated": true})"),
              "To Velmora");
    // Without a key the first parameter becomes the whole result and the second is dropped.
    EXPECT_EQ(translate(R"({"BoundParameters": ["Sector.Name", "unused"]})"), "Velmora");
}

TEST(CustomTagsTest, MatchesKeysExactlyAndNullHasNoTags) {
    using namespace UICustomTagsDataExtension;
    // Holds a duplicate and an empty key on purpose: GetTagsForType keeps both copies of "a", and
    // a Faction tag counts for ContainsTagType although its key is empty.
    auto tags = Parse<UICustomTagsData>(R"({"TagElements": [
        {"Key": "a", "Type": "Flag"}, {"Key": "", "Type": "Faction"}, {"Key": "a", "Type": "Flag"}]})");
    EXPECT_TRUE(ContainsKey(tags, "a"));
    EXPECT_FALSE(ContainsKey(tags, "A"));
    EXPECT_FALSE(ContainsKey(tags, nullptr));
    EXPECT_TRUE(ContainsMatchingTagAndKey(tags, UITagType::Flag, "a"));
    // Key and type must match on the same element; "a" exists and so does a Faction tag, but no
    // element is both.
    EXPECT_FALSE(ContainsKey(tags, "a", UITagType::Faction));
    EXPECT_TRUE(ContainsTagType(tags, UITagType::Faction));
    EXPECT_THAT(GetTagsForType(tags, UITagType::Flag), ElementsAre("a", "a"));
    EXPECT_FALSE(ContainsTagType(nullptr, UITagType::None));
}

TEST(ShipClassTest, TheCombatClassesBeatEachOtherInACircle) {
    using namespace UnitDataExtension;
    // Going to the class a type beats and then to the class that beats that one must lead back:
    // Starfighter beats Bomber, and Bomber is weak against Starfighter.
    for (ShipClass type : {ShipClass::Starfighter, ShipClass::Bomber, ShipClass::CapitalShip}) {
        EXPECT_EQ(GetWeakAgainst(GetStrongAgainst(type)), type);
    }
    // Fixes the direction of the circle, since the loop above would pass just as well with every
    // arrow reversed.
    EXPECT_EQ(GetStrongAgainst(ShipClass::Starfighter), ShipClass::Bomber);
    EXPECT_THAT([] { GetWeakAgainst(ShipClass::Frigate); },
                ThrowsMessage<Error>(StrEq("Unhandled ship class 'Frigate' requested.")));
    // A value without an enumerator appears in the message as its number.
    EXPECT_THAT([] { GetStrongAgainst(ShipClass(9)); },
                ThrowsMessage<Error>(StrEq("Unhandled ship class '9' requested.")));
}

TEST(ShipClassTest, MinersAndCargoShipsBeatOnlyTheirOwnKindAndOnlyTheFiveClassesHaveNames) {
    using namespace UnitDataExtension;
    // Miner and Cargo are strong against themselves but weak against a combat class, so the round
    // trip of the previous test doesn't hold for them: Miner leads to Miner and from there to
    // Starfighter.
    const struct {
        ShipClass Class, Strong, Weak;
        const char* PluralId;
    } cases[] = {
        {ShipClass::Starfighter, ShipClass::Bomber, ShipClass::CapitalShip, "txt_shipclass_starfighter_plural"},
        {ShipClass::Bomber, ShipClass::CapitalShip, ShipClass::Starfighter, "txt_shipclass_bomber_plural"},
        {ShipClass::CapitalShip, ShipClass::Starfighter, ShipClass::Bomber, "txt_shipclass_capitalship_plural"},
        {ShipClass::Miner, ShipClass::Miner, ShipClass::Starfighter, "txt_shipclass_miner_plural"},
        {ShipClass::Cargo, ShipClass::Cargo, ShipClass::Bomber, "txt_shipclass_cargo_plural"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(GetStrongAgainst(each.Class), each.Strong) << EnumName(each.Class);
        EXPECT_EQ(GetWeakAgainst(each.Class), each.Weak) << EnumName(each.Class);
        EXPECT_EQ(GetNameId(each.Class, true), each.PluralId);
        // The singular id is the plural one without its "_plural" ending.
        EXPECT_EQ(GetNameId(each.Class, false) + "_plural", each.PluralId);
    }
    EXPECT_THAT([] { GetNameId(ShipClass::Flagship, false); },
                ThrowsMessage<Error>(StrEq("Unhandled ship class 'Flagship' requested.")));

    UnitData unit;
    EXPECT_FALSE(IsCapitalShip(unit));
    // The capital ship stands second, so a check of the first class alone would fail here.
    unit.Classes = {ShipClass::Bomber, ShipClass::CapitalShip};
    EXPECT_TRUE(IsCapitalShip(unit));
}

// Level is a zero-based index into the table, while GetMaxLevel returns the number of entries.
// With three entries the last level is therefore index 2, although the maximum is reported as 3.
TEST(CommanderLevelsTest, FollowsTheLevelTableToItsEnd) {
    using namespace CommanderPropertiesDataExtensions;
    auto database = Make<DefinitionDatabase>();
    LoadPackage(*database, PackDefinitions(R"(
CommanderDefinition: {captain: {level_table: levels}}
CommanderLevelTable:
  levels: {levels: [{required_xp: 0, fleet_capacity: 10}, {required_xp: 400, fleet_capacity: 20}, {fleet_capacity: 30}]}
)"));
    auto services = Make<ServiceContext>();
    // The level helpers receive only the services and the commander's definition, so the entity
    // manager registered here has to be built over the same database that holds the level table.
    services->Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(database)));
    auto captain = database->TryGetDefinition("captain");
    EXPECT_EQ(CommanderDefinitionDataExtension::GetMaxLevel(*captain->Current<CommanderDefinitionData>(), *services),
              3);

    auto commander = Parse<CommanderPropertiesData>(R"({"Level": 0, "Xp": 150})");
    // The second number is the required_xp of the next entry: level 0 looks at index 1 and finds
    // 400. Without a definition there is no table to consult, and only the current XP is printed.
    EXPECT_EQ(GetXpDescription(*commander, *services, captain), "150 / 400");
    EXPECT_EQ(GetXpDescription(*commander, *services, nullptr), "150");
    EXPECT_EQ(GetFleetCapacityForNextLevel(*commander, *services, captain), 20);

    commander->Level = 2;
    EXPECT_EQ(GetXpDescription(*commander, *services, captain), "150 - MAX LEVEL!");
    EXPECT_EQ(GetFleetCapacityForCurrentLevel(*commander, *services, captain), 30);
    // No entry follows index 2, so -1 stands for "no next level".
    EXPECT_EQ(GetFleetCapacityForNextLevel(*commander, *services, captain), -1);

    // An index below the table is an error in both helpers, but of different types:
    // OutOfRangeError for XP and ArgumentError with a message for fleet capacity.
    commander->Level = -1;
    EXPECT_THROW(GetXpForCurrentLevel(*commander, *services, captain), OutOfRangeError);
    EXPECT_THAT([&] { GetFleetCapacityForCurrentLevel(*commander, *services, captain); },
                ThrowsMessage<ArgumentError>(
                    StrEq("CommanderLevelTableData only has 3 entries but you asked for an entry at index -1")));
}

TEST(CommanderSelectionTest, ASlotTakesTheLastSetItsLevelReaches) {
    std::vector<Ref<CommanderSelectionData>> selections;
    for (int level : {1, 5, 10}) {
        // The doubled braces are fmt escapes for literal JSON braces. The sets are added in
        // ascending order of required level, which "last set reached" relies on.
        selections.push_back(Parse<CommanderSelectionData>(fmt::format(R"({{"RequiredAcademyLevel": {}}})", level)));
    }
    const struct {
        int Level;
        int Picked;  // the required level of the set picked, 0 for none
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 5}, {7, 5}, {10, 10}, {40, 10}};
    // Level 7, for example, reaches the sets for 1 and 5 but not the one for 10, so the set for 5
    // is picked. Level 0 reaches none and gives null, shown as 0.
    for (const auto& each : cases) {
        const auto picked = CommanderSelectionDataExtension::FindForAcademyLevel(selections, each.Level);
        EXPECT_EQ(picked ? picked->RequiredAcademyLevel : 0, each.Picked) << "level " << each.Level;
    }
    EXPECT_FALSE(CommanderSelectionDataExtension::FindForAcademyLevel({}, 10));
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty database and
// must call Load before it opens anything.
class RewardsTest : public testing::Test {
protected:
    void Load(std::string_view yaml) { LoadPackage(*m_database, PackDefinitions(yaml)); }
    // The item must be defined and must have a consumable block, as both are dereferenced here.
    const ConsumableData& Consumable(const String& item) {
        return *m_database->FindData<ItemDefinitionData>(item)->Consumable;
    }
    // Turns the contents into "amount item" lines and keeps their order, so tests compare order as
    // well as amounts.
    std::vector<String> Open(const String& item) {
        std::vector<String> lines;
        for (const auto& entry :
             ConsumableDataExtension::GetAllItemsContainedInRewards(Consumable(item), *m_database)) {
            lines.push_back(fmt::format("{} {}", entry->Amount, entry->Item));
        }
        return lines;
    }
    /// Crates 0 to `depth`, each holding the next one twice; the last holds one credit.
    static String NestedCrates(int depth) {
        String items = "ItemDefinition:\n  credits: {}\n", rewards = "RewardDefinition:\n";
        for (int i = 0; i <= depth; ++i) {
            items += fmt::format("  crate{0}: {{item_type: consumable, consumable: {{reward: crate{0}}}}}\n", i);
            // Yields text such as "{item: crate1, amount: 1}". The rewards are written as a list
            // of two such entries because a YAML mapping can't repeat a key.
            const String inner = fmt::format("{{item: crate{}, amount: 1}}", i + 1);
            const String content = i < depth ? fmt::format("[{0}, {0}]", inner) : "{credits: 1}";
            rewards += fmt::format("  crate{}: {{rewards: {}}}\n", i, content);
        }
        return items + rewards;
    }

    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
};

// Opening "crate" gives 100 credits plus 50 from the pouch, which is opened once despite its
// amount of 5, hence "150 credits". The boost is a Buff and stays closed, the dud has nothing to
// open and is listed as an item, and "small" names a reward, not an item, so it is left out.
TEST_F(RewardsTest, OpensInnerRewardsOnceAndMergesEqualItems) {
    Load(R"(
ItemDefinition:
  credits: {}
  dud: {item_type: consumable}
  boost: {item_type: consumable, consumable: {type: Buff, reward: small}}
  pouch: {item_type: consumable, consumable: {type: Reward, reward: small}}
  crate: {item_type: consumable, consumable: {type: Reward, reward: big}}
  loop: {item_type: consumable, consumable: {type: Reward, reward: endless}}
RewardDefinition:
  small: {rewards: {credits: 50}}
  big: {rewards: {credits: 100, boost: 3, pouch: 5, small: 9, dud: 1}}
  endless: {rewards: {credits: 1, loop: 1}}
)");
    EXPECT_THAT(Open("crate"), ElementsAre("150 credits", "3 boost", "1 dud"));
    EXPECT_EQ(ConsumableDataExtension::GetTotalRegularRewardsAmount(Consumable("crate"), *m_database), 150);
    // Called on the definition itself, the total opens nothing and adds the raw amounts: 100 + 3 +
    // 5 + 9 + 1 = 118.
    EXPECT_EQ(
        RewardDefinitionDataExtension::GetTotalRegularRewardsAmount(*m_database->FindData<RewardDefinitionData>("big")),
        118);
    EXPECT_THAT(Open("boost"), IsEmpty());
    // The item "loop" opens the reward "endless", which holds "loop" again; the cycle is reported
    // by the reward's id.
    EXPECT_THAT([&] { Open("loop"); }, ThrowsMessage<InvalidOperationError>(StrEq("Reward endless contains itself")));
}

// From crate10 to crate40 the content doubles 30 times, so one credit becomes 2^30 = 1073741824.
// Walking each path separately would take about as many steps, so a result in reasonable time
// depends on reusing rewards already opened. From crate0 the nesting is ten crates deeper and must
// throw.
TEST_F(RewardsTest, SharedRewardsAreCheapAndExcessiveDepthIsAnError) {
    Load(NestedCrates(40));
    EXPECT_THAT(Open("crate10"), ElementsAre("1073741824 credits"));
    EXPECT_THROW(Open("crate0"), InvalidOperationError);
}

// The text begins with a newline and then has one "label: value" line per printed field. Label
// casing differs between types, as "uIDisplayFields" and "UIDisplayFields" show, and is part of
// the expected output.
TEST(DefinitionDebugTextTest, PrintsEachKindOfField) {
    EXPECT_EQ(Parse<ItemWithAmountData>(R"({"Item": "gold", "Amount": 5})")->WriteToString(),
              "\nitem: gold\namount: 5\n");
    EXPECT_EQ(Parse<TemplateSpawnPlacementData>(R"({"Position": [1, 2.5]})")->WriteToString(),
              "\nTemplate: \nPosition: (1.0, 2.5)\n");
    // List elements print as their type name, not their content.
    EXPECT_EQ(Parse<ItemWithAmountListData>(R"({"Items": [{}]})")->WriteToString(),
              "\nitems[0]: Generated.DataComponents.ItemWithAmountData\n");
    // The key "-1" has no enumerator name and prints as the number.
    EXPECT_EQ(Parse<DamageAmountsData>(R"({"Amounts": {"HeavyBeam": 0.5, "-1": 7}})")->WriteToString(),
              "\namounts[HeavyBeam]: 0.5\namounts[-1]: 7\n");
    EXPECT_EQ(Parse<MailLayoutKeyData>(R"({"Localize": true})")->WriteToString(), "\nkey: \nvalue: \nlocalize: True\n");
    // IsTranslated is set, yet only the key is printed.
    EXPECT_EQ(Parse<LocalizedUIStringData>(R"({"IsTranslated": true})")->WriteToString(), "\nkey: \n");
    EXPECT_EQ(Make<PlayerTitleData>()->WriteToString(), "\nuIDisplayFields: \nborderImages: \n");
    EXPECT_EQ(Make<UIDisplayData>()->WriteToString(), "\nUIDisplayFields: \n");

    // Single floats print as few digits as they need, doubles up to fifteen, and an unset value as its marker.
    EXPECT_EQ(Parse<StaticLerpValueData>(R"({"LerpValue": 0.1})")->WriteToString(),
              "\nlerpValue: 0.1\nreturnValue: 0\n");
    auto lerp = Make<StaticLerpValueData>();
    lerp->LerpValue = UnsetFloat;
    EXPECT_EQ(lerp->WriteToString(), "\nlerpValue: 3.4E+38\nreturnValue: 0\n");
    auto commander = Make<CommanderPropertiesData>();
    commander->PercentOfNextLevel = 1.0 / 3;
    // One third is cut to fifteen digits. Only this line is compared, so the type's other fields
    // don't matter here.
    EXPECT_THAT(commander->WriteToString().Str(), HasSubstr("\npercentOfNextLevel: 0.333333333333333\n"));
    auto transform = Make<GameObjectTransformData>();
    // Vector parts always show a decimal, so -3 prints as "-3.0". The untouched rotation prints
    // blank, while the untouched scale prints as zeros.
    transform->GoPosition = {0, -3, 10};
    EXPECT_EQ(transform->WriteToString(), "\ngoPosition: (0.0, -3.0, 10.0)\ngoRotation: \ngoScale: (0.0, 0.0, 0.0)\n");
}

}  // namespace
}  // namespace Brask
