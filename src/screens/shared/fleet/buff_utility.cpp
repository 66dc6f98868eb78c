/*
 * Builds the rows a buff list shows and reads single facts out of buff definitions.
 * GenerateBuffStats drives the display path: GenerateStatInfo works out conditions through
 * GetBuffConditions, walks the flat, exponential and percentage lists of each entry, and yields
 * one intermediate row per modifier, condition and, where amounts differ, damage type.
 * GenerateBuffStats then looks each row's key up in the stat table and fills in the translated
 * texts. The governance methods run separately: they collect buff set names from faction, sector
 * and capital node, then turn those sets into placeholder statuses for a BuffSetModel. The methods
 * are static and share no mutable state, so no call has to precede another.
 */
#include "screens/shared/fleet/buff_utility.h"

#include <charconv>
#include <cmath>

#include "components/definitions/buffs.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/commanders.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_set_model.h"

namespace Brask {

namespace {

/// x brought to one decimal, halves to the even neighbour, in single precision.
float RoundToOneDecimal(float value) {
    const float tenfold = value * 10.0f;
    // Rounding happens on the tenfold value, so the tie rule acts on the first decimal: 0.25
    // becomes 2.5, then 2, and gives 0.2, while 0.75 becomes 7.5, then 8, and gives 0.8.
    return RoundHalfEven(tenfold) / 10.0f;
}

// The amount that changes nothing depends on the type: 1 for an exponential modifier, which is a
// factor, and 0 for the other two. The comparison is exact, so 0.0001 still counts as a change.
bool IsNeutral(double amount, BuffUtility::ModificationType type) {
    return type == BuffUtility::ModificationType::Exponential ? amount == 1.0 : amount == 0.0;
}

// A null amounts object and a damage type absent from the map both read as 0, so the caller can
// compare types without checking for either.
double AmountOf(const DamageAmountsData* amounts, DamageType type) {
    if (!amounts) return 0;
    const double* amount = amounts->Amounts.Find(type);
    return amount ? *amount : 0;
}

// Pairs each list with its ModificationType in one place, so the display path and
// GetAllStatModifierTypes visit the same lists. The call order is also the order of rows within an
// entry. The callback must accept lists of either modifier class, hence the generic lambdas at the
// call sites. A null set makes no calls.
template <class Modifier, class Each>
void ForEachList(const Ref<Modifier>& set, Each each) {
    if (!set) return;
    each(set->FlatBonuses, BuffUtility::ModificationType::Flat);
    each(set->ExponentialBonuses, BuffUtility::ModificationType::Exponential);
    each(set->PercentageBonuses, BuffUtility::ModificationType::Percentage);
}

}  // namespace

// Turns the intermediate rows into finished ones. Without the stat table, or without its data, the
// result is empty. Expiry, source and active flag come from the one status passed in, so they are
// the same on every row of the buff.
std::vector<BuffStat> BuffUtility::GenerateBuffStats(const BuffDefinitionData& buffData,
                                                     const BuffStatusData& buffStatus, IServiceContext& services) {
    std::vector<BuffStat> result;
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto& loc = *services.GetProvider<ILocalizationService>();
    const auto& templates = *services.EntityManager()->EntityTemplateProvider();
    const auto tableTemplate = database->TryGetDefinition(BUFFSTAT_TABLE);
    if (!tableTemplate) return result;
    const auto table = tableTemplate->Current<BuffStatTableData>();
    if (!table) return result;

    for (const auto& info : GenerateStatInfo(buffData, loc, templates)) {
        const auto* found = table->Stats.Find(info.StatName);
        // A stat without a table entry gets no row, so a new stat stays invisible in buff lists
        // until the table has an entry under its exact key, including any Increase or Decrease
        // prefix.
        if (!found || !*found) continue;
        const auto& entry = **found;
        // An entry without display fields falls back to a blank set, so the reads of DisplayName,
        // Description and ImageSet below need no null checks.
        const auto fields = entry.UIDisplayFields ? entry.UIDisplayFields : Make<UIDisplayFieldsData>();

        // Despite its name this holds the damage type wrapped in the separator text, or nothing
        // when the row covers all damage types. It fills a parameter of both the label and the
        // description.
        const String separator =
            info.DamageType.IsNullOrEmpty() ? String("") : loc.Translate(BUFFSTAT_WORD_SEPARATOR, {info.DamageType});
        const String label = loc.Translate(fields->DisplayName, {separator});
        // The condition is still a text id here. It is translated for the name and for appliesTo,
        // but goes untranslated into ResourceStringId, where rows are matched on it.
        const bool conditional = !info.ApplicationCondition.IsNullOrEmpty();
        const String name =
            conditional ? loc.Translate(BUFFSTAT_CONDITION_FORMAT, {loc.Translate(info.ApplicationCondition), label})
                        : label;
        // Who the buff applies to: the row's own condition comes first, then the table entry's
        // default applier.
        String appliesTo;
        if (conditional)
            appliesTo = loc.Translate(info.ApplicationCondition);
        else if (!entry.DefaultApplier.IsNullOrEmpty())
            appliesTo = loc.Translate(entry.DefaultApplier);
        else
            appliesTo = loc.Translate("");

        // A fresh object is needed because fields belongs to the shared stat table: writing the
        // finished description into it would replace the text id that later calls translate.
        auto display = Make<UIDisplayFieldsData>();
        // The parameters are positional: value, damage type part, applies-to text, active
        // condition. Reordering them changes the meaning of every description text.
        display->Description =
            loc.Translate(fields->Description, {info.StatValue, separator, appliesTo, info.ActiveCondition});
        display->ImageSet = fields->ImageSet;

        result.push_back({.StatName = name,
                          .StatValue = info.StatValue,
                          .DisplayData = display,
                          .ExpiryTime = buffStatus.ExpirationTime,
                          .Source = buffStatus.Source,
                          .IsActive = buffStatus.IsActive,
                          .ResourceStringId = info.ApplicationCondition});
    }
    return result;
}

// Rows come out entry by entry, with plain modifiers before damage modifiers. A modifier gives one
// row per application condition, so two flat modifiers under three conditions give six rows.
std::vector<BuffUtility::BuffStatInfo> BuffUtility::GenerateStatInfo(const BuffDefinitionData& buffData,
                                                                     const ILocalizationManager& loc,
                                                                     const IEntityTemplateProvider& templates) {
    std::vector<BuffStatInfo> stats;
    // Conditions are gathered over the whole buff before any entry is walked, because they are
    // filed under the type an applier names as recipient, which may differ from the type of the
    // entry holding that applier.
    const auto conditions = GetBuffConditions(buffData.EntitySpecificInfo, templates, loc);
    for (const auto& [entityType, entry] : buffData.EntitySpecificInfo) {
        if (!entry) continue;
        const auto* stored = conditions.Find(entityType);
        // When no applier names this type as recipient, a single empty condition stands in. With
        // an empty list CreateBuffStatInfo would make no rows and the entry's modifiers would
        // vanish from the display.
        const BuffConditionInfo info = stored ? *stored : BuffConditionInfo{{""}, ""};
        ForEachList(entry->Mods, [&](const auto& list, ModificationType type) {
            GetNameAndValueForSimpleModifiers(stats, list, type, info.ApplicationConditions, info.ActiveCondition, loc);
        });
        ForEachList(entry->DamageMods, [&](const auto& list, ModificationType type) {
            GetNameAndValueForDamageModifiers(stats, list, type, info.ApplicationConditions, info.ActiveCondition, loc);
        });
    }
    return stats;
}

// The result is keyed by recipient type, not by the type of the entry that holds the applier.
// Several appliers with the same recipient add to one list, and repeated conditions are kept.
Map<BuffableEntityType, BuffUtility::BuffConditionInfo> BuffUtility::GetBuffConditions(
    const EntityInfos& buffInfo, const IEntityTemplateProvider& templates, const ILocalizationManager& loc) {
    Map<BuffableEntityType, BuffConditionInfo> result;
    for (const auto& [entityType, entry] : buffInfo) {
        if (!entry) continue;
        const String activeText = GenerateActiveConditions(entry->ActiveConditions, entityType, templates, loc);
        for (const auto& applier : entry->Appliers) {
            if (!applier) continue;
            // The active text is supplied only when the recipient type is first added; later
            // appliers to that type extend the condition list and leave the text as it is.
            auto& info = result.GetOrAdd(applier->RecipientType, [&] { return BuffConditionInfo{{}, activeText}; });
            for (const auto& condition : applier->ApplicationConditions) {
                if (!condition) continue;
                String text = GetBuffConditionText(*condition, templates);
                // Conditions without a wording are left out, so an empty id enters the list only
                // through the fallback below.
                if (!text.IsNullOrEmpty()) info.ApplicationConditions.push_back(std::move(text));
            }
            if (info.ApplicationConditions.empty()) info.ApplicationConditions.push_back("");
        }
    }
    return result;
}

// Joins the texts pairwise from the left: for A, B and C the format is applied to A and B, and
// then to that result and C. The format text must therefore read well when its first parameter is
// already a joined phrase.
String BuffUtility::GenerateActiveConditions(const std::vector<Ref<BuffConditionData>>& conditions,
                                             BuffableEntityType applier, const IEntityTemplateProvider& templates,
                                             const ILocalizationManager& loc) {
    String text = "";
    for (const auto& condition : conditions) {
        if (!condition) continue;
        String next = GetActiveConditionText(*condition, applier, templates, loc);
        text = text.IsNullOrEmpty() ? next : loc.Translate(BUFFSTAT_BUFF_MULTI_CONDITIONS_FORMAT, {text, next});
    }
    return text;
}

// Only the two location conditions have a wording; any other gives an empty text. Each has two
// text ids, one that names the place or resource and one for when Param is empty.
String BuffUtility::GetActiveConditionText(const BuffConditionData& condition, BuffableEntityType applier,
                                           const IEntityTemplateProvider& templates, const ILocalizationManager& loc) {
    const String noun = GetBuffEntityText(applier);
    // Both pointers are set by each case that leaves the switch, and the default returns, so
    // neither is null when used. A new case must set both.
    const char* withPlace = nullptr;
    const char* withoutPlace = nullptr;
    switch (condition.ConditionId) {
        case BuffConditionId::SubjectIsAtPlanetX:
            withPlace = "txt_active_condition_at_planet_x";
            withoutPlace = "txt_active_condition_at_planet";
            break;
        case BuffConditionId::SubjectIsAtAsteroidWithResourceX:
            withPlace = "txt_active_condition_at_asteroid_with_resource_x";
            withoutPlace = "txt_active_condition_at_asteroid";
            break;
        default: return "";
    }
    // The noun and the display name are passed as text ids, not as translated words, and the noun
    // is empty for any entity type but Fleet.
    if (!condition.Param.IsNullOrEmpty())
        return loc.TranslateStringAndParams(withPlace, {noun, GetUIDisplayName(condition.Param, templates)});
    return loc.TranslateStringAndParams(withoutPlace, {noun});
}

// Returns a text id, not translated text. An empty result tells GetBuffConditions to leave the
// condition out.
String BuffUtility::GetBuffConditionText(const BuffConditionData& condition, const IEntityTemplateProvider& templates) {
    switch (condition.ConditionId) {
        case BuffConditionId::SubjectIsACapitalShip: return "txt_shipclass_capitalship_plural";
        case BuffConditionId::SubjectIsAStarfighter: return "txt_shipclass_starfighter_plural";
        case BuffConditionId::SubjectIsABomber: return "txt_shipclass_bomber_plural";
        case BuffConditionId::SubjectIsAFlagship: return "txt_shipclass_flagship_plural";
        // For these three Param is a template name, and the text is that template's display name.
        // A progress type is a fixed word instead and has its own lookup below.
        case BuffConditionId::SubjectTemplateIsX:
        case BuffConditionId::SubjectGeneratesX:
        case BuffConditionId::SubjectSubclassIsX: return GetUIDisplayName(condition.Param, templates);
        case BuffConditionId::SubjectHasProgressPoints: return GetUIDisplayNameForProgressType(condition.Param);
        default: return "";
    }
}

String BuffUtility::GetBuffEntityText(BuffableEntityType entityType) {
    return entityType == BuffableEntityType::Fleet ? "txt_fleet_singular" : "";
}

String BuffUtility::GetUIDisplayName(const String& templateName, const IEntityTemplateProvider& templates) {
    // A condition may name a template that this content lacks; it then shows no text rather than failing the list.
    const auto display = templates.FindData<UIDisplayData>(templateName);
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String("");
}

// The match is exact and case-sensitive; an unknown word gives an empty id, so its condition is
// left out of the rows.
String BuffUtility::GetUIDisplayNameForProgressType(std::string_view progressType) {
    if (progressType == "BuildingConstruction") return "txt_progress_type_building_construction";
    if (progressType == "Research") return "txt_progress_type_research";
    if (progressType == "UnitTraining") return "txt_progress_type_unit_training";
    if (progressType == "UnitRepair") return "txt_progress_type_unit_repair";
    return "";
}

// Appends to stats rather than replacing it, since GenerateStatInfo passes the same vector for
// every list. The damage type stays empty, as these modifiers hold a single amount.
void BuffUtility::GetNameAndValueForSimpleModifiers(std::vector<BuffStatInfo>& stats,
                                                    const std::vector<Ref<StatModifierData>>& modifiers,
                                                    ModificationType type,
                                                    const std::vector<String>& applicationConditions,
                                                    const String& activeCondition, const ILocalizationManager& loc) {
    for (const auto& modifier : modifiers) {
        if (!modifier) continue;
        auto rows = CreateBuffStatInfo(EnumName(modifier->Stat), GetModificationAmount(modifier->Amount, type, loc), "",
                                       applicationConditions, activeCondition);
        stats.insert(stats.end(), rows.begin(), rows.end());
    }
}

void BuffUtility::GetNameAndValueForDamageModifiers(std::vector<BuffStatInfo>& stats,
                                                    const std::vector<Ref<DamageStatModifierData>>& modifiers,
                                                    ModificationType type,
                                                    const std::vector<String>& applicationConditions,
                                                    const String& activeCondition, const ILocalizationManager& loc) {
    for (const auto& modifier : modifiers) {
        if (!modifier) continue;
        auto rows = CreateNameAndValueForDamageModifier(*modifier, type, applicationConditions, activeCondition, loc);
        stats.insert(stats.end(), rows.begin(), rows.end());
    }
}

// Gives one row without a damage type when all three amounts are equal, and otherwise one per type
// that changes something. Percentage amounts of 0.1 for each type give a single 10 row; 0.1, 0 and
// 0.2 give a 10 row and a 20 row, each naming its type.
std::vector<BuffUtility::BuffStatInfo> BuffUtility::CreateNameAndValueForDamageModifier(
    const DamageStatModifierData& modifier, ModificationType type, const std::vector<String>& applicationConditions,
    const String& activeCondition, const ILocalizationManager& loc) {
    const String key = EnumName(modifier.Stat);
    const auto* amounts = modifier.Amount.Get();
    const double a = AmountOf(amounts, DamageType::Blaster);
    const double b = AmountOf(amounts, DamageType::Torpedo);
    const double c = AmountOf(amounts, DamageType::HeavyBeam);
    // This branch also catches null amounts, which read as three zeros. That is what lets the loop
    // below dereference amounts without a check, so the comparison must stay ahead of it.
    if (a == b && a == c) {
        return CreateBuffStatInfo(GetModificationChange(a, type, modifier.Stat) + key,
                                  GetModificationAmount(static_cast<float>(a), type, loc), "", applicationConditions,
                                  activeCondition);
    }
    std::vector<BuffStatInfo> rows;
    for (const auto& [damageType, amount] : amounts->Amounts) {
        // The test uses the double amount, before it is narrowed to float for display, so rounding
        // cannot make a small change look neutral.
        if (IsNeutral(amount, type)) continue;
        auto more =
            CreateBuffStatInfo(GetModificationChange(amount, type, modifier.Stat) + key,
                               GetModificationAmount(static_cast<float>(amount), type, loc),
                               loc.Translate(GetDamageTypeText(damageType)), applicationConditions, activeCondition);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// The number of rows equals the number of conditions, so an empty list gives none. Callers pass a
// single empty id to get one row without a condition.
std::vector<BuffUtility::BuffStatInfo> BuffUtility::CreateBuffStatInfo(const String& name, const String& value,
                                                                       const String& damageType,
                                                                       const std::vector<String>& applicationConditions,
                                                                       const String& activeCondition) {
    std::vector<BuffStatInfo> rows;
    rows.reserve(applicationConditions.size());
    for (const auto& condition : applicationConditions)
        rows.push_back({name, value, condition, activeCondition, damageType});
    return rows;
}

// Flat amounts keep their sign and are formatted for the current culture. The other two become a
// percentage without sign, rounded to one decimal: a percentage of 0.125 gives 12.5, and
// exponential factors of 0.75 and 1.25 both give 25. The direction of the change is therefore not
// in the value.
String BuffUtility::GetModificationAmount(float value, ModificationType type, const ILocalizationManager& loc) {
    switch (type) {
        case ModificationType::Flat: return FormatValue(value, "g", loc.CurrentCultureInfo());
        case ModificationType::Percentage:
            return loc.Translate(BUFFSTAT_VALUE_PERCENTAGE_KEY, {std::fabs(RoundToOneDecimal(value * 100.0f))});
        case ModificationType::Exponential:
            return loc.Translate(BUFFSTAT_VALUE_PERCENTAGE_KEY,
                                 {std::fabs(RoundToOneDecimal((value - 1.0f) * 100.0f))});
    }
    return "";
}

// The result is a prefix for the stat table key, not a text, so Targetability is looked up under
// separate keys for rising and falling. The dividing point is 1 for exponential amounts and 0 for
// the others: a factor of 0.9 is a decrease, and an amount exactly on the point counts as an
// increase.
String BuffUtility::GetModificationChange(double value, ModificationType type, GlobalStatModifierId stat) {
    if (stat != GlobalStatModifierId::Targetability) return "";
    const bool decrease = type == ModificationType::Exponential ? value < 1.0 : value < 0.0;
    return decrease ? BUFFSTAT_DECREASE : BUFFSTAT_INCREASE;
}

// Gives a text id; the caller translates it before storing it, because BuffStatInfo holds the
// damage type as finished text.
String BuffUtility::GetDamageTypeText(DamageType type) {
    switch (type) {
        case DamageType::Blaster: return "txt_shipdamage_blaster";
        case DamageType::Torpedo: return "txt_shipdamage_torpedo";
        case DamageType::HeavyBeam: return "txt_shipdamage_heavybeam";
    }
    return "";
}

// Gives a text id. Both governance sources share one label, and any source not listed, DEFAULT
// included, gets the general one.
String BuffUtility::GetDisplayNameForBuffSource(BuffSource source) {
    switch (source) {
        case BuffSource::COMMANDERSKILL: return "txt_buff_source_type_commander_skill_label";
        case BuffSource::GOVERNANCELOCAL:
        case BuffSource::GOVERNANCETRICKLEUP: return "txt_buff_source_type_governance_label";
        case BuffSource::SPECIALPROJECT: return "txt_buff_source_type_special_project_label";
        case BuffSource::CONSUMABLE: return "txt_buff_source_type_consumable_label";
        case BuffSource::RESEARCH: return "txt_buff_source_type_research_label";
        default: return "txt_buff_source_type_default_label";
    }
}

// Each stat appears once, however many modifiers touch it. Amounts and the stat table are not
// consulted, so the set can hold stats that GenerateBuffStats shows no row for.
Set<GlobalStatModifierId> BuffUtility::GetAllStatModifierTypes(const BuffDefinitionData& buffData) {
    Set<GlobalStatModifierId> statTypes;
    for (const auto& [entityType, entry] : buffData.EntitySpecificInfo) {
        if (!entry) continue;
        ForEachList(entry->Mods, [&](const auto& list, ModificationType) { AddStatModifier(list, statTypes); });
        ForEachList(entry->DamageMods,
                    [&](const auto& list, ModificationType) { AddDamageStatModifier(list, statTypes); });
    }
    return statTypes;
}

void BuffUtility::AddStatModifier(const std::vector<Ref<StatModifierData>>& modifiers,
                                  Set<GlobalStatModifierId>& statTypes) {
    for (const auto& modifier : modifiers)
        if (modifier) statTypes.Add(modifier->Stat);
}

void BuffUtility::AddDamageStatModifier(const std::vector<Ref<DamageStatModifierData>>& modifiers,
                                        Set<GlobalStatModifierId>& statTypes) {
    for (const auto& modifier : modifiers)
        if (modifier) statTypes.Add(modifier->Stat);
}

// Returns the raw Param values, which are template names. BuffStat::ResourceStringId holds the
// display name id of such a template, so a name has to go through GetUIDisplayName before the two
// can be compared.
Set<String> BuffUtility::GetResourcesBoosted(const BuffDefinitionData& buffData) {
    Set<String> resources;
    for (const auto& [entityType, entry] : buffData.EntitySpecificInfo) {
        if (!entry) continue;
        for (const auto& applier : entry->Appliers) {
            if (!applier) continue;
            for (const auto& condition : applier->ApplicationConditions) {
                if (condition && condition->ConditionId == BuffConditionId::SubjectGeneratesX)
                    resources.Add(condition->Param);
            }
        }
    }
    return resources;
}

// The first duration condition met decides the result, even when its number cannot be read; later
// ones are not tried.
int BuffUtility::GetBuffDuration(const BuffDefinitionData& buffData) {
    for (const auto& [entityType, entry] : buffData.EntitySpecificInfo) {
        if (!entry) continue;
        for (const auto& condition : entry->UpkeepConditions) {
            if (!condition || condition->ConditionId != BuffConditionId::DurationIsWithinXSeconds) continue;
            const std::string_view text = condition->Param.View();
            int seconds = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // The whole text must be a number that fits an int: "3600" gives 3600, while "36x", an
            // empty text, a leading space or plus sign, or an overflow gives 0. A minus sign is
            // accepted and gives a negative result.
            return error == std::errc() && end == text.data() + text.size() ? seconds : 0;
        }
    }
    return 0;
}

// Lists the sector's own sets first, then those of its capital node. An unknown sector gives an
// empty list, and an unknown capital node leaves just the sector's sets. Names found in both
// places are kept twice.
std::vector<String> BuffUtility::GetAllGovernanceBuffSetsForSectorLeader(IServiceContext& services,
                                                                         const String& sectorTemplateName) {
    const auto& templates = *services.EntityManager()->EntityTemplateProvider();
    std::vector<String> sets;
    const auto sector = templates.FindData<SectorDefinitionData>(sectorTemplateName);
    if (!sector) return sets;
    sets = sector->LeadershipBuffSets;
    if (const auto node = templates.FindData<SpaceNodeDefinitionData>(sector->CapitalSpaceNode))
        sets.insert(sets.end(), node->LeadershipBuffSets.begin(), node->LeadershipBuffSets.end());
    return sets;
}

// Extends the sector leader's list: faction sets come first, then the capital sector's, then those
// of that sector's capital node. Repeats are not removed.
std::vector<String> BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(IServiceContext& services,
                                                                          const IFactionConfig& factionConfig) {
    std::vector<String> sets = factionConfig.LeadershipBuffSets();
    const auto sectorSets = GetAllGovernanceBuffSetsForSectorLeader(services, factionConfig.CapitalSector());
    sets.insert(sets.end(), sectorSets.begin(), sectorSets.end());
    return sets;
}

// Resolves the id and hands over to the overload above; an id without a configuration gives an
// empty list.
std::vector<String> BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(IServiceContext& services,
                                                                          std::string_view factionId) {
    const auto config = services.GetProvider<IFactionConfigProviderService>()->GetFactionConfig(factionId);
    return config ? GetAllGovernanceBuffSetsForFactionLeader(services, *config) : std::vector<String>{};
}

// Makes placeholder statuses for buffs a position would grant, so they can be shown through the
// same model as real ones. They follow the order of the sets and of the buffs within each set.
std::vector<Ref<BuffStatusData>> BuffUtility::GetPersonalBuffsBuffList(const std::vector<String>& leadershipBuffSets,
                                                                       const IEntityTemplateProvider& templates) {
    std::vector<Ref<BuffStatusData>> statuses;
    for (const auto& setName : leadershipBuffSets) {
        // An empty set name becomes a null template, for which GetPersonalBuffsFromTemplate
        // returns no buffs, so the set is skipped without a separate branch.
        const auto buffSetTemplate = setName.IsNullOrEmpty() ? nullptr : templates.GetTemplate(setName);
        for (const auto& buffName : GetPersonalBuffsFromTemplate(buffSetTemplate)) {
            auto status = Make<BuffStatusData>();
            status->Buff = buffName;
            // The largest 64-bit value stands for no expiry, so code comparing expiry times needs
            // no special case.
            status->ExpirationTime = INT64_MAX;
            status->Source = BuffSource::DEFAULT;
            status->IsActive = false;
            statuses.push_back(std::move(status));
        }
    }
    return statuses;
}

// A null template and one that carries no buff set data both give an empty list.
std::vector<String> BuffUtility::GetPersonalBuffsFromTemplate(const Ref<IEntityTemplate>& buffSetTemplate) {
    const auto buffSet = buffSetTemplate ? buffSetTemplate->Current<GovernanceBuffSetData>() : nullptr;
    return buffSet ? buffSet->Buffs : std::vector<String>{};
}

// The statuses are collected from the templates during this call, so the set names passed in need
// not outlive it.
Ref<BuffSetModel> BuffUtility::GetPersonalBuffsBuffSetModel(const std::vector<String>& leadershipBuffSets,
                                                            IServiceContext& services,
                                                            const IEntityTemplateProvider& templates) {
    return Make<BuffSetModel>("LeadershipBuffs", GetPersonalBuffsBuffList(leadershipBuffSets, templates), services);
}

}  // namespace Brask
