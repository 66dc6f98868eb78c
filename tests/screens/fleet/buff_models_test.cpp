/*
 * Covers the way from a buff's definition to what the fleet screens show. BuffUtility turns a
 * definition and its status into rows with name, value and description; BuffSetModel collects the
 * rows of several buffs, merges those of one stat, sums them up in a line and raises a flag for
 * each kind of modifier. BuffTexts feeds definitions straight to the utility, while BuffSets goes
 * through templates in the database, because a set knows its buffs only by id. A set builds its
 * rows lazily, so a test has to ask for the count or a model before the summary holds anything.
 */
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "core/global.h"
#include "definitions/faction_config.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/binding/models/model_object_pool.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using Id = GlobalStatModifierId;
using Type = BuffUtility::ModificationType;

class BuffTexts : public FleetModelsFixture {
protected:
    // Texts depend on the definition alone, so the status is optional. Pass one to check the
    // expiry, the source or the active flag, which are copied from it into each row.
    std::vector<BuffStat> Rows(const BuffDefinitionData& buff, const Ref<BuffStatusData>& status = Status("b")) {
        return BuffUtility::GenerateBuffStats(buff, *status, *m_services);
    }
    // Not added to the database: these tests hand the definition over directly.
    Ref<BuffDefinitionData> NewBuff() { return Make<BuffDefinitionData>(); }
};

TEST_F(BuffTexts, AnUnconditionalRowTakesTheDefaultApplierAndTheStatusFields) {
    auto buff = NewBuff();
    // The amount is a fraction: 0.15 is shown as 15%.
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::Damage, 0.15f));
    Mods(*buff).FlatBonuses.push_back(Modifier(Id::Defense, 5));  // No entry in the table: left out.
    const auto rows = Rows(*buff, Status("b", 1234, BuffSource::RESEARCH, false));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].StatName, "Damage");
    EXPECT_EQ(rows[0].StatValue, "15%");
    // With no applier the recipient is everyone.
    EXPECT_EQ(rows[0].DisplayData->Description, "15% damage for everyone");
    EXPECT_EQ(rows[0].DisplayData->ImageSet->Images.At(UIImageType::Default), "icon_Damage");
    EXPECT_EQ(rows[0].ResourceStringId, "");
    EXPECT_EQ(rows[0].ExpiryTime, 1234);
    EXPECT_EQ(rows[0].Source, BuffSource::RESEARCH);
    EXPECT_FALSE(rows[0].IsActive);

    // Replaces the table by a definition that holds no stats. Now even damage, which gave a row
    // above, has no entry and gives none.
    m_database->AddDefinition("buffstat_table", Make<EntityTemplate>("buffstat_table"));
    EXPECT_TRUE(Rows(*buff).empty());
}

TEST_F(BuffTexts, RowsComeFlatFirstThenExponentialThenPercentage) {
    auto buff = NewBuff();
    // Added in the reverse of the expected order, so the order of the rows must come from the kind
    // of bonus and not from the order of the calls.
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::Damage, 0.125f));
    // An exponential bonus is a factor, shown by its distance from 1: 0.9 gives 10%.
    Mods(*buff).ExponentialBonuses.push_back(Modifier(Id::ResourceGeneration, 0.9f));
    Mods(*buff).FlatBonuses.push_back(Modifier(Id::MiningSpeed, 2));
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& row : Rows(*buff)) rows.emplace_back(row.StatName.Str(), row.StatValue.Str());
    EXPECT_THAT(rows,
                ElementsAre(std::pair("Mining", "2"), std::pair("Production", "10%"), std::pair("Damage", "12.5%")));
}

TEST_F(BuffTexts, ConditionsOfOneRecipientRepeatTheRowsAndConditionsWithoutTextCountAsNone) {
    auto buff = NewBuff();
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::Damage, 0.1f));
    auto& entry = Entry(*buff, BuffableEntityType::Fleet);
    // Two appliers for one recipient turn the single damage modifier into two rows, one for each.
    // The second has two conditions, but the one on the sector has no text, so its row is named
    // after the capital ships alone.
    entry.Appliers = {Applier(BuffableEntityType::Fleet, {Condition(BuffConditionId::SubjectIsABomber)}),
                      Applier(BuffableEntityType::Fleet, {Condition(BuffConditionId::SubjectIsACapitalShip),
                                                          Condition(BuffConditionId::SubjectIsInSectorX, "sec")})};
    entry.ActiveConditions = {Condition(BuffConditionId::SubjectIsAtPlanetX)};
    auto rows = Rows(*buff);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].StatName, "Bombers: Damage");
    EXPECT_EQ(rows[0].ResourceStringId, "txt_shipclass_bomber_plural");
    EXPECT_EQ(rows[1].StatName, "Capital ships: Damage");
    // The active condition goes through the ids of the place and the noun, which have no text here.
    EXPECT_EQ(rows[1].DisplayData->Description, "10% damage for Capital shipstxt_active_condition_at_planet");

    // Neither condition of this applier has a text, so the row looks as if there were no applier:
    // the plain name and an empty resource id.
    entry.Appliers = {
        Applier(BuffableEntityType::Fleet, {Condition(BuffConditionId::SubjectIsInSectorX, "sec"),
                                            Condition(BuffConditionId::SubjectHasProgressPoints, "Operations")})};
    entry.ActiveConditions.clear();
    rows = Rows(*buff);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].StatName, "Damage");
    EXPECT_EQ(rows[0].ResourceStringId, "");
}

// An applier names the recipient whose rows its conditions qualify, from whichever entry of the buff it sits in; the
// recipient keeps the active text of the entry that first named it.
TEST_F(BuffTexts, ARecipientTakesTheConditionsOfAppliersInAnyEntryAndTheActiveTextOfTheFirst) {
    // The texts begin with a space because the active text is put directly behind the recipient's
    // name.
    m_localization->LocalizedTextTable().AddTable({
        {"txt_active_condition_at_planet", " at a planet"},
        {"txt_active_condition_at_asteroid", " at an asteroid field"},
    });
    auto buff = NewBuff();
    Mods(*buff, BuffableEntityType::Player).PercentageBonuses.push_back(Modifier(Id::Damage, 0.1f));
    auto& player = Entry(*buff, BuffableEntityType::Player);
    player.ActiveConditions = {Condition(BuffConditionId::SubjectIsAtAsteroidWithResourceX)};
    // This applier sits in the player's entry but names the fleet, so it qualifies the fleet's
    // rows. It is also the first to name the fleet, so the fleet keeps this entry's active text,
    // the asteroid field.
    player.Appliers = {Applier(BuffableEntityType::Fleet, {Condition(BuffConditionId::SubjectIsABomber)})};
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::Damage, 0.2f));
    auto& fleet = Entry(*buff, BuffableEntityType::Fleet);
    // Must not show up in any row: by the time this entry is reached, the fleet has its active
    // text from the player's entry.
    fleet.ActiveConditions = {Condition(BuffConditionId::SubjectIsAtPlanetX)};
    fleet.Appliers = {Applier(BuffableEntityType::Fleet, {Condition(BuffConditionId::SubjectIsACapitalShip)})};

    // One modifier for the player gives one row, and one for the fleet gives two, since two
    // appliers name the fleet.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& row : Rows(*buff)) rows.emplace_back(row.StatName.Str(), row.DisplayData->Description.Str());
    // No applier names the player, so its row has no condition.
    EXPECT_THAT(rows,
                ElementsAre(std::pair("Damage", "10% damage for everyone"),
                            std::pair("Bombers: Damage", "20% damage for Bombers at an asteroid field"),
                            std::pair("Capital ships: Damage", "20% damage for Capital ships at an asteroid field")));
}

TEST_F(BuffTexts, EachConditionIsNamedByItsShipClassTemplateOrProgressTypeAndTheRestHaveNoText) {
    auto& fields = AddTemplate("res_credits")->AddData<UIDisplayData>()->UIDisplayFields;
    fields = Make<UIDisplayFieldsData>();
    fields->DisplayName = "txt_credits";
    const auto& templates = *m_services->EntityManager()->EntityTemplateProvider();
    using enum BuffConditionId;
    // The results are text ids and not finished texts, as the call is given no localization.
    // Template conditions yield the template's display name, so an unknown template gives an empty
    // string and no error. Progress types are matched by name, and one without a text, such as
    // Operations, is empty like the conditions on place and duration.
    const struct {
        BuffConditionId Id;
        const char* Param;
        const char* Text;
    } cases[] = {
        {SubjectIsACapitalShip, "", "txt_shipclass_capitalship_plural"},
        {SubjectIsAStarfighter, "", "txt_shipclass_starfighter_plural"},
        {SubjectIsABomber, "", "txt_shipclass_bomber_plural"},
        {SubjectIsAFlagship, "", "txt_shipclass_flagship_plural"},
        {SubjectTemplateIsX, "res_credits", "txt_credits"},
        {SubjectGeneratesX, "res_credits", "txt_credits"},
        {SubjectSubclassIsX, "res_credits", "txt_credits"},
        {SubjectSubclassIsX, "no_such_template", ""},
        {SubjectHasProgressPoints, "BuildingConstruction", "txt_progress_type_building_construction"},
        {SubjectHasProgressPoints, "Research", "txt_progress_type_research"},
        {SubjectHasProgressPoints, "UnitTraining", "txt_progress_type_unit_training"},
        {SubjectHasProgressPoints, "UnitRepair", "txt_progress_type_unit_repair"},
        {SubjectHasProgressPoints, "Operations", ""},
        {SubjectIsInSectorX, "sec_aurelon", ""},
        {DurationIsWithinXSeconds, "60", ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(BuffUtility::GetBuffConditionText(*Condition(each.Id, each.Param), templates), each.Text)
            << EnumName(each.Id) << " " << each.Param;
    }
}

TEST_F(BuffTexts, DamageModifiersGiveOneRowForEqualAmountsElseOneForEachTypeThatChanges) {
    struct Case {
        Type Kind;
        Map<DamageType, double> Amounts;
        std::vector<std::pair<const char*, const char*>> NamesAndValues;
    };
    // Equal amounts for all three types collapse into one row without a type. Otherwise each type
    // gets a row, except those that change nothing: 0 for a percentage, 1.0 for a factor. So {1.0,
    // 1.2} leaves only the torpedoes with 20%. Equality is decided first, which is why three
    // factors of 1.0 still give one row that reads 0%.
    const std::vector<Case> cases{
        {Type::Percentage,
         {{DamageType::Blaster, 0.2}, {DamageType::Torpedo, 0.2}, {DamageType::HeavyBeam, 0.2}},
         {{"Damage", "20%"}}},
        {Type::Percentage, {{DamageType::Blaster, 0.1}}, {{"Damage (blasters)", "10%"}}},
        {Type::Percentage,
         {{DamageType::Blaster, 0.1}, {DamageType::Torpedo, 0}, {DamageType::HeavyBeam, 0.2}},
         {{"Damage (blasters)", "10%"}, {"Damage (heavy beams)", "20%"}}},
        {Type::Exponential, {{DamageType::Blaster, 1.0}, {DamageType::Torpedo, 1.2}}, {{"Damage (torpedoes)", "20%"}}},
        {Type::Exponential,
         {{DamageType::Blaster, 1.0}, {DamageType::Torpedo, 1.0}, {DamageType::HeavyBeam, 1.0}},
         {{"Damage", "0%"}}},
    };
    for (const auto& test : cases) {
        auto buff = NewBuff();
        auto& mods = DamageMods(*buff);
        (test.Kind == Type::Percentage ? mods.PercentageBonuses : mods.ExponentialBonuses)
            .push_back(DamageModifier(Id::Damage, test.Amounts));
        const auto rows = Rows(*buff);
        // The loop below indexes both lists, so the test stops here if their lengths differ.
        ASSERT_EQ(rows.size(), test.NamesAndValues.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].StatName, test.NamesAndValues[i].first);
            EXPECT_EQ(rows[i].StatValue, test.NamesAndValues[i].second);
        }
    }
}

TEST_F(BuffTexts, TargetabilityLooksUpItsDirectionAndAmountsShowTheirMagnitude) {
    // The direction is in the name and the value has no sign: 0.9 and 1.1 are both 0.1 away from 1
    // and show 10%.
    for (auto [amount, name] : {std::pair{0.9, "Less targeted"}, std::pair{1.1, "More targeted"}}) {
        auto buff = NewBuff();
        DamageMods(*buff).ExponentialBonuses.push_back(DamageModifier(
            Id::Targetability,
            {{DamageType::Blaster, amount}, {DamageType::Torpedo, amount}, {DamageType::HeavyBeam, amount}}));
        const auto rows = Rows(*buff);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].StatName, name);
        EXPECT_EQ(rows[0].StatValue, "10%");
    }
    // A percentage is judged against 0, so -0.1 is a decrease. Only targetability has names by
    // direction; damage gets an empty string for the same amount.
    EXPECT_EQ(BuffUtility::GetModificationChange(-0.1, Type::Percentage, Id::Targetability), "Decrease");
    EXPECT_EQ(BuffUtility::GetModificationChange(-0.1, Type::Percentage, Id::Damage), "");

    struct Case {
        float Value;
        Type Kind;
        const char* Text;
    };
    // Percentages and factors lose their sign, -0.05 giving 5% and 0.8 giving 20%, while a flat
    // amount keeps it. Percentages have at most one decimal, and halves do not simply go up: 1.25
    // is shown as 1.2 and 1.35 as 1.4.
    for (const auto& test : std::vector<Case>{{0.15f, Type::Percentage, "15%"},
                                              {-0.05f, Type::Percentage, "5%"},
                                              {0.0125f, Type::Percentage, "1.2%"},
                                              {0.0135f, Type::Percentage, "1.4%"},
                                              {1.1f, Type::Exponential, "10%"},
                                              {0.8f, Type::Exponential, "20%"},
                                              {5, Type::Flat, "5"},
                                              {2.5f, Type::Flat, "2.5"},
                                              {-3, Type::Flat, "-3"}})
        EXPECT_EQ(BuffUtility::GetModificationAmount(test.Value, test.Kind, *m_localization), test.Text) << test.Value;
}

TEST_F(BuffTexts, DefinitionQueriesAndLeadershipBuffs) {
    // Sources without a label of their own fall back to the default one, and both kinds of
    // governance share a label.
    EXPECT_EQ(BuffUtility::GetDisplayNameForBuffSource(BuffSource::FLAGSHIPMOD), "txt_buff_source_type_default_label");
    EXPECT_EQ(BuffUtility::GetDisplayNameForBuffSource(BuffSource::RALLY), "txt_buff_source_type_default_label");
    EXPECT_EQ(BuffUtility::GetDisplayNameForBuffSource(BuffSource::GOVERNANCETRICKLEUP),
              "txt_buff_source_type_governance_label");
    EXPECT_EQ(BuffUtility::GetDisplayNameForBuffSource(BuffSource::GOVERNANCELOCAL),
              "txt_buff_source_type_governance_label");
    EXPECT_EQ(BuffUtility::GetDisplayNameForBuffSource(BuffSource::SPECIALPROJECT),
              "txt_buff_source_type_special_project_label");

    auto buff = NewBuff();
    // The two modifiers sit in different lists, an ordinary one and one by damage type, and the
    // query has to gather both.
    Mods(*buff, BuffableEntityType::Player).FlatBonuses.push_back(Modifier(Id::MiningSpeed, 1));
    DamageMods(*buff).ExponentialBonuses.push_back(DamageModifier(Id::Defense, {{DamageType::Blaster, 1.1}}));
    // An upkeep condition of another kind does not count as a duration. Only the one with the
    // seconds does, and its parameter is the result: "3600" gives 3600.
    Entry(*buff, BuffableEntityType::Player).UpkeepConditions = {Condition(BuffConditionId::SubjectIsInhabitable)};
    Entry(*buff, BuffableEntityType::Fleet).UpkeepConditions = {
        Condition(BuffConditionId::DurationIsWithinXSeconds, "3600")};
    Entry(*buff, BuffableEntityType::Fleet).Appliers = {
        Applier(BuffableEntityType::Building, {Condition(BuffConditionId::SubjectGeneratesX, "credits")})};
    EXPECT_EQ(BuffUtility::GetAllStatModifierTypes(*buff).ToVector(), (std::vector{Id::MiningSpeed, Id::Defense}));
    EXPECT_EQ(BuffUtility::GetResourcesBoosted(*buff).ToVector(), std::vector<String>{"credits"});
    EXPECT_EQ(BuffUtility::GetBuffDuration(*buff), 3600);
    Entry(*buff, BuffableEntityType::Fleet).UpkeepConditions.clear();
    // Without such a condition the duration is 0.
    EXPECT_EQ(BuffUtility::GetBuffDuration(*buff), 0);

    AddTemplate("set_a")->AddData<GovernanceBuffSetData>()->Buffs = {"buff_x", "buff_y"};
    AddTemplate("set_b")->AddData<GovernanceBuffSetData>()->Buffs = {"buff_x"};
    const auto& templates = *m_services->EntityManager()->EntityTemplateProvider();
    // Empty and unknown sets are skipped, and a buff named by two sets is listed twice: buff_x and
    // buff_y from set_a, then buff_x again from set_b.
    const auto statuses = BuffUtility::GetPersonalBuffsBuffList({"set_a", "", "missing", "set_b"}, templates);
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[2]->Buff, "buff_x");
    // The largest time stands for a buff that does not expire.
    EXPECT_EQ(statuses[2]->ExpirationTime, INT64_MAX);
    EXPECT_FALSE(statuses[2]->IsActive);
    const auto set = BuffUtility::GetPersonalBuffsBuffSetModel({"set_a"}, *m_services, templates);
    EXPECT_EQ(set->Name(), "LeadershipBuffs");
    // The list of buffs can be read without building the rows, so making the set and counting its
    // buffs must not trigger that work.
    EXPECT_FALSE(set->HasBeenLazilyInitialized());
    EXPECT_EQ(set->Buffs().size(), 2u);
    set->Dispose();
}

TEST_F(BuffTexts, ActiveConditionsJoinInOrderAndASectorLeaderAlsoGetsItsCapitalsSets) {
    m_localization->LocalizedTextTable().AddTable({
        {"txt_fleet_singular", "fleet"},
        {"txt_pln_alpha", "Alpha"},
        {"txt_active_condition_at_planet_x", "when the {0} is at {1}"},
        {"txt_active_condition_at_asteroid", "when the {0} is at an asteroid field"},
    });
    // The planet's name takes two steps, from the template to its display name id and from there
    // to the text "Alpha".
    auto alpha = AddTemplate("pln_alpha")->AddData<UIDisplayData>();
    alpha->UIDisplayFields = Make<UIDisplayFieldsData>();
    alpha->UIDisplayFields->DisplayName = "txt_pln_alpha";
    const auto& templates = *m_services->EntityManager()->EntityTemplateProvider();
    const std::vector conditions{Condition(BuffConditionId::SubjectIsAtPlanetX, "pln_alpha"),
                                 Condition(BuffConditionId::SubjectIsInhabitable),
                                 Condition(BuffConditionId::SubjectIsAtAsteroidWithResourceX)};
    EXPECT_EQ(BuffUtility::GenerateActiveConditions(conditions, BuffableEntityType::Fleet, templates, *m_localization),
              "when the fleet is at Alpha and  and when the fleet is at an asteroid field");
    // A condition without text at the start leaves no joining word behind.
    EXPECT_EQ(BuffUtility::GenerateActiveConditions({conditions[1], conditions[0]}, BuffableEntityType::Fleet,
                                                    templates, *m_localization),
              "when the fleet is at Alpha");
    // Only a fleet has a noun.
    EXPECT_EQ(
        BuffUtility::GenerateActiveConditions({conditions[0]}, BuffableEntityType::Player, templates, *m_localization),
        "when the  is at Alpha");

    auto sector = AddTemplate("sec_core")->AddData<SectorDefinitionData>();
    sector->LeadershipBuffSets = {"sec_set"};
    // The capital is a node with sets of its own, which follow those of the sector in the order
    // the node lists them.
    sector->CapitalSpaceNode = "pln_capital";
    AddTemplate("pln_capital")->AddData<SpaceNodeDefinitionData>()->LeadershipBuffSets = {"cap_a", "cap_b"};
    EXPECT_EQ(BuffUtility::GetAllGovernanceBuffSetsForSectorLeader(*m_services, "sec_core"),
              (std::vector<String>{"sec_set", "cap_a", "cap_b"}));

    // A faction's leader gets the faction's sets, then those of its capital sector's leader.
    const auto factionTemplate = AddTemplate("factionconfig_Dominion");
    auto faction = factionTemplate->AddData<FactionConfigurationData>();
    faction->LeadershipBuffSets = {"faction_set"};
    faction->CapitalSector = "sec_core";
    // The configuration is initialized from the template, so the sets and the capital sector have
    // to be filled in before.
    const auto config = Make<FactionConfig>(m_database, *m_services);
    config->Initialize(*factionTemplate, "Faction", "Dominion");
    EXPECT_EQ(BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(*m_services, *config),
              (std::vector<String>{"faction_set", "sec_set", "cap_a", "cap_b"}));
    config->CleanUp();

    // Named by its id, the faction is looked up among the configured factions.
    const auto factions = m_services->Register<IFactionConfigProviderService>(
        Make<FactionConfigProviderService>(*m_services, m_database));
    // Reads the configured factions, so the Dominion's template must be in the database by now.
    // The Insurgency has no template, and the query below answers with an empty list.
    factions->Initialize();
    EXPECT_EQ(BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(*m_services, "Dominion"),
              (std::vector<String>{"faction_set", "sec_set", "cap_a", "cap_b"}));
    EXPECT_EQ(BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(*m_services, "Insurgency"), std::vector<String>{})
        << "a faction without a configuration leads nothing";
    factions->CleanUp();
}

class BuffSets : public FleetModelsFixture {
protected:
    // The set is kept in m_sets, and the destructor disposes it. A test need not do so itself,
    // even when it makes several sets.
    Ref<BuffSetModel> NewSet(BuffSetModel::BuffList list = {}) {
        auto set = Make<BuffSetModel>("Buffs", std::move(list), *m_services);
        m_sets.push_back(set);
        return set;
    }
    ~BuffSets() override {
        for (const auto& set : m_sets) set->Dispose();
    }
    // Reads one field of all the rows of a list as text, so booleans come out as "True" or "False"
    // and numbers as their digits. Asking a new set for the list is enough to build it.
    static std::vector<String> Column(BuffSetModel& set, std::string_view list, std::string_view key) {
        std::vector<String> texts;
        const auto rows = set.TryGetModel<ListModelCollection>(list);
        for (int i = 0; i < rows->Count(); ++i)
            texts.push_back(rows->Item(i)->TryGetModel<PrimitiveModel>(key)->AsString());
        return texts;
    }
    static String Text(BuffSetModel& set, std::string_view key) {
        return set.TryGetModel<PrimitiveModel>(key)->AsString();
    }
    static bool Flag(BuffSetModel& set, std::string_view key) { return set.TryGetModel<PrimitiveModel>(key)->AsBool(); }

    std::vector<Ref<BuffSetModel>> m_sets;
};

TEST_F(BuffSets, ABuffWithItsOwnStatTextShowsOneRowAndTheSummaryOfIt) {
    auto buffTemplate = AddTemplate("buff_named");
    auto buff = buffTemplate->AddData<BuffDefinitionData>();
    buff->StatDisplayName = "txt_stat_mining";
    // The value is a text id with its argument behind the colon; it is shown as "7 %".
    buff->StatDisplayValue = "txt_percentage:7";
    // The fixed text takes the place of the row that this modifier would give, yet the modifier
    // still counts for the flags: HasMiningSpeedModifier is raised below.
    Mods(*buff).FlatBonuses.push_back(Modifier(Id::MiningSpeed, 1));
    auto set = NewSet({Status("buff_named", 99, BuffSource::COMMANDERSKILL)});
    EXPECT_EQ(set->Summary(), "");  // Nothing is built before it is shown.
    // Asking for the count builds the rows; the summary, empty a line above, is filled from here
    // on.
    EXPECT_EQ(set->GetNumBuffs(), 1);
    EXPECT_EQ(Column(*set, "Stats", "Name"), std::vector<String>{"Mining"});
    EXPECT_EQ(Column(*set, "Stats", "Value"), std::vector<String>{"7 %"});
    EXPECT_EQ(Column(*set, "Stats", "Source"), std::vector<String>{"txt_buff_source_type_commander_skill_label"});
    EXPECT_EQ(Column(*set, "Stats", "HasExpiry"), std::vector<String>{"True"});
    EXPECT_EQ(Column(*set, "Stats", "Expiry"), std::vector<String>{"99"});
    EXPECT_EQ(set->Summary(), "7 % Mining");
    // A single row leaves no others to count, so this text stays empty.
    EXPECT_EQ(Text(*set, "BuffMore"), "");
    EXPECT_TRUE(Flag(*set, "HasMiningSpeedModifier"));
    EXPECT_FALSE(Flag(*set, "HasFleetPowerModifier"));

    // Only the largest time means a buff that does not expire; an expiry the server left out is a time like any other.
    for (const auto& [expiry, shown] : {std::pair(INT64_MAX, "False"), {int64_t{-2147483648}, "True"}}) {
        set->SetValues({Status("buff_named", expiry)});
        EXPECT_EQ(Column(*set, "Stats", "HasExpiry"), std::vector<String>{shown}) << expiry;
    }

    // The value alone is still the buff's one fixed row, with an empty name, whatever its modifiers would give.
    auto valueOnly = AddTemplate("buff_value_only")->AddData<BuffDefinitionData>();
    valueOnly->StatDisplayValue = "txt_percentage:7";
    Mods(*valueOnly).FlatBonuses.push_back(Modifier(Id::MiningSpeed, 1));
    Mods(*valueOnly).PercentageBonuses.push_back(Modifier(Id::Damage, 0.15f));
    // SetValues replaces the whole list, so the buff shown before leaves no row behind.
    set->SetValues({Status("buff_value_only", 99)});
    EXPECT_EQ(Column(*set, "Stats", "Name"), std::vector<String>{""});
    EXPECT_EQ(Column(*set, "Stats", "Value"), std::vector<String>{"7 %"});
}

TEST_F(BuffSets, RowsOfOneStatMergeInTheAggregate) {
    struct Case {
        std::vector<const char*> Values;
        std::vector<String> Aggregate;
    };
    // Values of one form are summed: 10% and 5% give 15%, x1.5 and x1.2 give 2.7x. A factor that
    // meets a percentage counts with its part above 1, so x1.5 adds 50% to 10% and gives 60%, in
    // either order. Text without a number cannot be merged and keeps a row of its own.
    const std::vector<Case> cases{
        {{"+10%", "+5%"}, {"15%"}},
        {{"x1.5", "x1.2"}, {"2.7x"}},
        {{"10%", "x1.5"}, {"60%"}},
        {{"x1.5", "10%"}, {"60%"}},
        {{"10%", "plenty"}, {"10%", "plenty"}},
        // A plain number is added as it is; an aggregate with no number takes no other row.
        {{"7", "10%"}, {"17%"}},
        {{"plenty", "10%"}, {"plenty", "10%"}},
    };
    for (const auto& test : cases) {
        BuffSetModel::BuffList list;
        for (size_t i = 0; i < test.Values.size(); ++i) {
            const String name = "buff_" + std::to_string(i);
            // One buff for each value, all with the same stat name, since rows merge only when
            // they are of one stat.
            auto buff = AddTemplate(name)->AddData<BuffDefinitionData>();
            buff->StatDisplayName = "txt_stat_damage";
            buff->StatDisplayValue = test.Values[i];
            list.push_back(Status(name));
        }
        auto set = NewSet(list);
        EXPECT_EQ(Column(*set, "BuffAggregate", "Value"), test.Aggregate) << test.Values[0] << " " << test.Values[1];
        // The count is that of the rows before merging, so it stays 2 even where the aggregate has
        // one row.
        EXPECT_EQ(set->GetNumBuffs(), 2);
    }

    // The values are written in the player's language: a decimal comma is read as one.
    float number = 0;
    ASSERT_TRUE(
        BuffSetModel::ExtractValueFromString("+1,5%", number, Culture::FromName("de-DE"), Culture::Invariant()));
    EXPECT_FLOAT_EQ(number, 1.5f);
    // A leading x is skipped like the sign and the percent sign above, and only the number is
    // returned. Text without one gives false.
    ASSERT_TRUE(BuffSetModel::ExtractValueFromString("x2.25", number, Culture::Invariant(), Culture::Invariant()));
    EXPECT_FLOAT_EQ(number, 2.25f);
    EXPECT_FALSE(BuffSetModel::ExtractValueFromString("none", number, Culture::Invariant(), Culture::Invariant()));
}

// Each kind of modifier raises its own flag and no other; damage, defense and targetability all count as fleet power.
TEST_F(BuffSets, EachKindOfModifierRaisesItsOwnFlag) {
    // These are the model's keys and must be spelled exactly as it spells them,
    // HasProgessPointModifier included.
    const char* const flags[] = {"HasFleetPowerModifier",  "HasMiningSpeedModifier", "HasCargoCapacityModifier",
                                 "HasTravelSpeedModifier", "HasXPRateGainModifier",  "HasProgessPointModifier"};
    const struct {
        Id Stat;
        const char* Flag;
    } cases[] = {{Id::Damage, "HasFleetPowerModifier"},           {Id::Defense, "HasFleetPowerModifier"},
                 {Id::Targetability, "HasFleetPowerModifier"},    {Id::MiningSpeed, "HasMiningSpeedModifier"},
                 {Id::CargoCapacity, "HasCargoCapacityModifier"}, {Id::TravelSpeed, "HasTravelSpeedModifier"},
                 {Id::XPRateGain, "HasXPRateGainModifier"},       {Id::ProgressPoint, "HasProgessPointModifier"}};
    // Every kind in the stat table, so that each buff shows its row.
    const auto table = m_database->TryGetDefinition("buffstat_table")->Current<BuffStatTableData>();
    // Only missing entries are added; those already in the table keep their names and texts.
    for (const auto& each : cases) {
        if (!table->Stats.Contains(EnumName(each.Stat)))
            table->Stats.Set(EnumName(each.Stat), Make<BuffStatEntryData>());
    }
    for (const auto& each : cases) {
        const String name = String("buff_") + EnumName(each.Stat);
        AddPercentBuff(name, each.Stat, 0.1f);
        const auto set = NewSet({Status(name)});
        // Builds the set before its flags are read, and makes sure that the buff gave its one row.
        ASSERT_EQ(set->GetNumBuffs(), 1) << name;
        // Each of the eight buffs is checked against all six flags, so one raised by mistake is
        // found as well as one left out.
        for (const char* flag : flags) EXPECT_EQ(Flag(*set, flag), String(flag) == each.Flag) << name << " " << flag;
    }
}

TEST_F(BuffSets, ThreeRowsGiveTheSummaryWithTheCountOfTheOthersAndAnEmptyDescriptionClearsTheAggregates) {
    auto buff = AddTemplate("buff_damage")->AddData<BuffDefinitionData>();
    // Two rows of damage and one of mining: three rows in all, but two in the aggregate.
    Mods(*buff).PercentageBonuses = {Modifier(Id::Damage, 0.1f), Modifier(Id::Damage, 0.05f),
                                     Modifier(Id::MiningSpeed, 0.2f)};
    auto set = NewSet({Status("buff_damage")});
    EXPECT_EQ(set->GetNumBuffs(), 3);
    // The summary is the first row followed by how many more there are. Merging plays no part in
    // it: the value is the 10% of that row and not the 15% of the aggregate.
    EXPECT_EQ(set->Summary(), "10% Damage +2");
    EXPECT_EQ(Text(*set, "BuffMore"), "2 more");
    EXPECT_EQ(set->TryGetModel<BuffStatModel>("BuffTop")->StatName(), "Damage");
    EXPECT_EQ(Column(*set, "BuffAggregate", "Value"), (std::vector<String>{"15%", "20%"}));
    // Merged descriptions run from the later row to the earlier one.
    EXPECT_EQ(Column(*set, "BuffAggregate", "Description"),
              (std::vector<String>{"5% damage for everyone, 10% damage for everyone", "20% mining for "}));
    EXPECT_EQ(Column(*set, "BuffAggregate", "Image"), (std::vector<String>{"icon_Damage", "icon_MiningSpeed"}));
    EXPECT_TRUE(Flag(*set, "HasFleetPowerModifier") && Flag(*set, "HasMiningSpeedModifier"));

    auto named = AddTemplate("buff_plain")->AddData<BuffDefinitionData>();
    named->StatDisplayName = "txt_damage_plain";
    named->StatDisplayValue = "5%";
    // AddValue keeps the buffs already there, unlike SetValue. The new 5% joins the damage row:
    // 15% + 5% gives 20%.
    set->AddValue("buff_plain");
    // The template of that buff has no description, so the merged one has none either.
    EXPECT_EQ(Column(*set, "BuffAggregate", "Description")[0], "");
    EXPECT_EQ(Column(*set, "BuffAggregate", "Value")[0], "20%");
}

TEST_F(BuffSets, EmptyingOrUnknownBuffsClearEveryRowTheTopAndTheCount) {
    AddPercentBuff("buff_a", Id::Damage, 0.1f);
    auto buff = AddPercentBuff("buff_b", Id::MiningSpeed, 0.2f);
    // A second row for buff_b, so that there is a count of others to clear.
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::MiningSpeed, 0.3f));
    auto set = NewSet();
    // SetValue replaces whatever the set held before with this one buff.
    set->SetValue("buff_b");
    EXPECT_EQ(set->GetNumBuffs(), 2);
    EXPECT_EQ(Text(*set, "BuffMore"), "1 more");
    set->SetValue("buff_a");
    EXPECT_EQ(set->GetNumBuffs(), 1);
    EXPECT_EQ(Text(*set, "BuffMore"), "");  // One row has no others.

    // Two ways to end with no rows: no buff at all, and a buff whose template does not exist. Each
    // lambda has a type of its own, so both are wrapped in std::function to share one list.
    for (auto empty : {std::function<void()>([&] { set->SetValue(""); }),
                       std::function<void()>([&] { set->SetValues({Status("missing")}); })}) {
        // Fills the set again in each round; otherwise the second way would start from an empty
        // set and prove nothing.
        set->SetValue("buff_b");
        empty();
        EXPECT_EQ(set->GetNumBuffs(), 0);
        EXPECT_EQ(Column(*set, "BuffAggregate", "Value").size(), 0u);
        EXPECT_EQ(set->Summary(), "");
        EXPECT_EQ(Text(*set, "BuffMore"), "");
        EXPECT_EQ(set->TryGetModel<BuffStatModel>("BuffTop")->StatName(), "");
        EXPECT_FALSE(Flag(*set, "HasMiningSpeedModifier"));
    }
    // An emptied set can be used again and starts without leftovers.
    set->AddValue("buff_a");
    EXPECT_EQ(Column(*set, "Stats", "Name"), std::vector<String>{"Damage"});
}

TEST_F(BuffSets, ARowLetGoOfComesBackFromThePoolWithFreshModelsAndAHeldOneNever) {
    AddPercentBuff("buff_a", Id::Damage, 0.1f);
    auto buff = AddPercentBuff("buff_b", Id::MiningSpeed, 0.2f);
    Mods(*buff).PercentageBonuses.push_back(Modifier(Id::MiningSpeed, 0.3f));
    // The pool is shared by the whole program, so its hits are compared with an earlier reading
    // and not with a fixed number.
    const auto& pool = Global<ModelObjectPool<BuffStatModel>>::Get();
    auto set = NewSet();
    set->SetValue("buff_b");
    ASSERT_EQ(set->GetNumBuffs(), 2);
    const auto stats = set->TryGetModel<ListModelCollection>("Stats");
    // Holds on to the name model and not to the row. The row can still go back to the pool, while
    // its old name stays readable to check that it was disposed.
    const auto oldName = stats->Item(1)->TryGetModel<StringModel>("Name");
    // buff_a has a single row, so the second row of buff_b is no longer needed.
    set->SetValue("buff_a");
    StepFrames(1);  // The list lets go of the second row a frame later, and it goes back to the pool.
    UIDataProviderDispatcher::Update();
    EXPECT_TRUE(oldName->IsDisposed());
    // Read only after the row has gone back, so that the rise below comes from taking it out
    // again.
    const int hits = pool.PoolHits;
    set->SetValue("buff_b");
    EXPECT_GT(pool.PoolHits, hits) << "the rows come from the pool";
    const auto name = stats->Item(1)->TryGetModel<StringModel>("Name");
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->IsDisposed()) << "with models of its own, not those a view of its last life may hold";
    EXPECT_EQ(name->AsString(), "Mining");

    // Now the row itself is held. Giving it to the list again would change it under its holder, so
    // the pool has to supply a different one.
    const Ref<ModelBase> held = stats->Item(1);
    set->SetValue("buff_a");
    StepFrames(1);
    UIDataProviderDispatcher::Update();
    set->SetValue("buff_b");
    EXPECT_NE(stats->Item(1), held) << "a row still held is not handed out again";
    // Being held does not keep the row in use: it is disposed once the list lets go of it.
    EXPECT_TRUE(held->IsDisposed());
}

TEST_F(BuffSets, CombiningLeavesTheSourcesListsAlone) {
    AddPercentBuff("buff_a", Id::Damage, 0.1f);
    AddPercentBuff("buff_b", Id::MiningSpeed, 0.2f);
    // NewSet takes its list by value, so the caller's own list must still have one entry after all
    // the combining.
    const BuffSetModel::BuffList callersList{Status("buff_a")};
    auto a = NewSet(callersList);
    auto b = NewSet({Status("buff_b")});
    auto combined = NewSet();
    combined->CombineBuffSet(*a);
    combined->CombineBuffSet(*b);
    EXPECT_EQ(combined->GetNumBuffs(), 2);
    EXPECT_EQ(a->Buffs().size(), 1u);
    EXPECT_EQ(b->Buffs().size(), 1u);
    EXPECT_EQ(callersList.size(), 1u);
    // Emptied and combined anew, the set must show each source once, in the order of combining.
    // Were the old buffs still there, the names would appear twice.
    combined->SetValue("");
    combined->CombineBuffSet(*a);
    combined->CombineBuffSet(*b);
    EXPECT_EQ(Column(*combined, "Stats", "Name"), (std::vector<String>{"Damage", "Mining"}));
}

TEST_F(BuffSets, AProductionBuffAddsARowToItsResourceAndARebuildClearsItFirst) {
    auto credits = AddTemplate("credits")->AddData<UIDisplayData>();
    credits->UIDisplayFields = Make<UIDisplayFieldsData>();
    credits->UIDisplayFields->DisplayName = "txt_credits_name";
    auto buff = AddPercentBuff("buff_credits", Id::ResourceGeneration, 0.25f);
    // The applier stands in the fleet's entry but names the building, and its condition carries
    // the resource.
    Entry(*buff, BuffableEntityType::Fleet).Appliers = {
        Applier(BuffableEntityType::Building, {Condition(BuffConditionId::SubjectGeneratesX, "credits")})};
    // The applier qualifies rows of the building, so the building's entry needs the modifiers too.
    Entry(*buff, BuffableEntityType::Building).Mods = Entry(*buff, BuffableEntityType::Fleet).Mods;

    auto set = NewSet({Status("buff_credits")});
    // Called for its effect: it builds the rows, and with them the production lists read below.
    set->GetNumBuffs();
    const auto production = set->TryGetModel<ProductionModifiersModel>("ProductionModifiers");
    ASSERT_TRUE(production);
    const auto list = production->TryGetModel<ResourceProductionBuffListModel>("credits");
    ASSERT_TRUE(list);
    EXPECT_EQ(production->Count(), 1);  // The other resources have no template here.
    // This is the id of the resource's name and not the finished text; rows are matched to a
    // resource by such an id.
    EXPECT_EQ(list->GetResourceString(), "txt_credits_name");
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(0).CastTo<BuffStatModel>()->StatName(), "Credits: Production");
    // Hands the set its own list, so the buffs are the same and everything is rebuilt. The
    // production row must be cleared first, or there would be two.
    set->SetValues(set->Buffs());
    EXPECT_EQ(list->Count(), 1);

    std::vector<BuffStat> rows{{.StatName = "a", .ResourceStringId = "x"}, {.StatName = "b", .ResourceStringId = "y"}};
    // Among several rows the resource's id decides, and without a match the result is an empty
    // row.
    EXPECT_EQ(ProductionModifiersModel::GetBuffStatForResource("y", rows).StatName, "b");
    EXPECT_EQ(ProductionModifiersModel::GetBuffStatForResource("z", rows).StatName, "");
    // Only row "a" is left. A single row is taken whatever its resource, so "z" finds it although
    // the row belongs to "x".
    rows.resize(1);
    EXPECT_EQ(ProductionModifiersModel::GetBuffStatForResource("z", rows).StatName, "a");
}

}  // namespace
}  // namespace Brask
