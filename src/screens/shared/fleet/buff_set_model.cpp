/*
 * Turns a list of buff statuses into rows and texts that panels bind to. Each change of the list
 * ends in Rebuild, which looks every buff up in the definition database, turns it into plain stats
 * in m_buffStats, and then fills the merged rows, the full rows, the top row and the summary from
 * those stats. The kind flags and the per-resource production lists are raised along the way, buff
 * by buff, so they are reset before each pass. Until the lazy build has made the sub-models, a
 * change only replaces the held list. Rows come from one shared pool and return to it when
 * disposed, so a row taken from it is filled through UpdateBuffStatModel.
 */
#include "screens/shared/fleet/buff_set_model.h"

#include <charconv>

#include "components/definitions/buffs.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/commanders.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "core/global.h"
#include "core/pattern.h"
#include "foundation/binding/models/model_object_pool.h"
#include "foundation/entity/entity_manager.h"
#include "ui/binding/models/image_models.h"
#include "world/player_base/building_views.h"

namespace Brask {

namespace {

// The largest value serves as the marker for no expiry: SetExpiryTime compares against exactly
// this value, so a stat without an end must carry it, not zero.
constexpr int64_t NeverExpires = INT64_MAX;

// Wraps a bare buff name in a status, so that single names take the same path as full lists. Such
// a buff shows as inactive, without an expiry and with the default source.
Ref<BuffStatusData> StatusOf(const String& buffName) {
    auto status = Make<BuffStatusData>();
    status->Buff = buffName;
    status->ExpirationTime = NeverExpires;
    status->Source = BuffSource::DEFAULT;
    status->IsActive = false;
    return status;
}

// Display data may be null on a stat; the text is then empty, so callers need no check of their
// own.
String DescriptionOf(const BuffStat& stat) {
    return stat.DisplayData ? stat.DisplayData->Description : String("");
}

}  // namespace

// ---- BuffStatModel

using BuffStatPool = Global<ModelObjectPool<BuffStatModel>>;

// The pool may return a row whose sub-models are gone or one whose constructor has just built
// them. The lookup of "Name" tells the two apart, so that the set is not added twice.
Ref<BuffStatModel> BuffStatModel::Create(String modelName) {
    auto model = BuffStatPool::Get().GetObject();
    model->SetName(std::move(modelName));
    // A reused row lost its sub-models with the rest of its last life.
    if (!model->TryGetNamedModel("Name")) model->BuildModels();
    return model;
}

BuffStatModel::BuffStatModel(String modelName) : ModelBase(std::move(modelName)) {
    BuildModels();
}

// The strings are the names that bindings look up, so renaming one breaks the panels that use it.
// Every accessor dereferences these members without a check, so this has to run before a row is
// used. The defaults of "Expiry" and "HasExpiry" agree with each other: a fresh row does not
// expire.
void BuffStatModel::BuildModels() {
    m_iconModel = Add<SimpleImageModel>("Image");
    m_statNameModel = Add<StringModel>("Name");
    m_statValueModel = Add<StringModel>("Value");
    m_statDescriptionModel = Add<StringModel>("Description");
    m_expiryTimeModel = Add<LongModel>("Expiry", NeverExpires);
    m_hasExpiryModel = Add<BoolModel>("HasExpiry", false);
    m_sourceModel = Add<StringModel>("Source", "", true);
    m_isActiveModel = Add<BoolModel>("IsActive", false);
}

void BuffStatModel::OnDispose() {
    // The sub-models are disposed but kept, so that a disposed row stays readable until it is handed out again.
    ModelBase::OnDispose();
    // Comes after the base disposal, so that the row is already cleaned up when the pool gets it.
    // Its members go on pointing to the old sub-models until BuildModels replaces them.
    BuffStatPool::Get().PutObject(this);
}

String BuffStatModel::IconName() const {
    return m_iconModel->GetImageName(UIImageType::Default);
}

void BuffStatModel::SetIconName(String iconName) {
    m_iconModel->SetValue(std::move(iconName));
}

// Keeps both models in step, so a caller should not write "Expiry" by itself. An expiry of 0 gives
// "HasExpiry" true; only INT64_MAX gives false.
void BuffStatModel::SetExpiryTime(int64_t expiryTime) {
    m_expiryTimeModel->SetValue(expiryTime);
    m_hasExpiryModel->SetValue(expiryTime != NeverExpires);
}

// The model receives just the display text id, so the enum value is kept beside it for Source() to
// return.
void BuffStatModel::SetSource(BuffSource source) {
    m_source = source;
    m_sourceModel->SetValue(BuffUtility::GetDisplayNameForBuffSource(source));
}

// ---- ResourceProductionBuffListModel and ProductionModifiersModel

ResourceProductionBuffListModel::ResourceProductionBuffListModel(String collectionName, String resourceStringId)
    : ListModelCollection(std::move(collectionName)), m_resourceString(std::move(resourceStringId)) {}

ProductionModifiersModel::ProductionModifiersModel(String modelName, IServiceContext& services)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {}

// The count doubles as the "already made" mark. If the services are gone or no resource had
// display data, nothing was added and the next call tries again.
void ProductionModifiersModel::SetupResourceProductionBuffListIfNeeded() {
    if (Count() > 0) return;
    const auto services = m_services.Lock();
    if (!services) return;
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    for (const char* resourceName : BuildingController::ResourceTemplateNames) {
        const auto display = UIDisplayDataExtension::GetDisplayData(*database, resourceName);
        // A resource without display data gets no list, so production buffs for it are dropped
        // later without a row.
        if (!display) continue;
        const String id = display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String("");
        // The same list object goes into the named collection for bindings and into
        // m_resourceLists for typed access; both must hold the same set.
        m_resourceLists.push_back(AddModel(Make<ResourceProductionBuffListModel>(resourceName, id)));
    }
}

// Appends, and never replaces: a buff that boosts two resources adds one row to each of their two
// lists, and the next buff adds further rows below. The caller therefore has to clear the lists
// before it goes through the buffs again.
void ProductionModifiersModel::UpdateResourceProductionModifiers(const BuffDefinitionData& buffData,
                                                                 const BuffStatusData& buffStatus,
                                                                 const Ref<IEntityTemplate>& buffTemplate) {
    SetupResourceProductionBuffListIfNeeded();
    const auto services = m_services.Lock();
    if (!services) return;
    const auto& loc = *services->GetProvider<ILocalizationService>();
    for (const auto& resource : BuffUtility::GetResourcesBoosted(buffData)) {
        for (const auto& list : m_resourceLists) {
            if (list->Name() != resource) continue;
            const auto rows = BuffSetModel::GetBuffStats(buffStatus, buffTemplate, buffData, loc, *services);
            auto row = BuffStatModel::Create("Stat");
            BuffSetModel::UpdateBuffStatModel(GetBuffStatForResource(list->GetResourceString(), rows), *row);
            list->Add(row);
        }
    }
}

// Empties the lists but keeps them, so views bound to a resource's list stay bound and the setup
// is not repeated.
void ProductionModifiersModel::ClearResourceProductionBuffs() {
    for (const auto& list : m_resourceLists) list->Clear();
}

BuffStat ProductionModifiersModel::GetBuffStatForResource(const String& resourceStringId,
                                                          const std::vector<BuffStat>& stats) {
    // A lone stat is taken without comparing ids, because a buff with its own display text yields
    // one stat whose resource id is empty and would not match a resource that has an id.
    if (stats.size() == 1) return stats.front();
    for (const auto& stat : stats) {
        if (stat.ResourceStringId == resourceStringId) return stat;
    }
    return BuffStat{};
}

// ---- BuffSetModel

BuffSetModel::BuffSetModel(String name, BuffList buffList, IServiceContext& services)
    : LazilyInitializedModelBase(std::move(name)), m_services(&services), m_buffList(std::move(buffList)) {}

// With the services gone the sub-models are still made, but the database and localization stay
// null and Rebuild then leaves them at their defaults. Rebuild comes last because it writes to all
// the models added above it.
void BuffSetModel::LazyInitialize() {
    const auto services = m_services.Lock();
    if (services) {
        m_definitionDatabase = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
        m_localizationService = services->GetProvider<ILocalizationService>();
    }
    m_summaryModel = Add<StringModel>("Summary");
    m_buffStatListModel = Add<ListModelCollection>("Stats");
    m_aggregatedBuffStatListModel = Add<ListModelCollection>("BuffAggregate");
    m_moreModel = Add<StringModel>("BuffMore");
    m_topBuffModel = AddModel(BuffStatModel::Create("BuffTop"));
    m_hasFleetPowerModifierModel = Add<BoolModel>("HasFleetPowerModifier");
    m_hasMiningSpeedModifierModel = Add<BoolModel>("HasMiningSpeedModifier");
    m_hasCargoCapacityModifierModel = Add<BoolModel>("HasCargoCapacityModifier");
    m_hasTravelSpeedModiferModel = Add<BoolModel>("HasTravelSpeedModifier");
    m_hasXPRateGainModifierModel = Add<BoolModel>("HasXPRateGainModifier");
    m_hasProgessPointModifierModel = Add<BoolModel>("HasProgessPointModifier");
    Rebuild();
}

// The list is stored even before the set is built, so the later lazy build picks it up. The change
// is announced in either case.
void BuffSetModel::SetValues(BuffList buffList) {
    m_buffList = std::move(buffList);
    Rebuild();
    OnPropertyChanged();
}

void BuffSetModel::SetValue(const String& singleBuff) {
    if (singleBuff.IsNullOrEmpty()) return ClearValues();
    SetValues({StatusOf(singleBuff)});
}

void BuffSetModel::AddValue(const String& singleBuff) {
    if (singleBuff.IsNullOrEmpty()) return;
    AddValues({StatusOf(singleBuff)});
}

void BuffSetModel::AddValues(const BuffList& buffList) {
    // Works on a copy, so buffList may be this set's own list, as when a set is combined with
    // itself. Duplicates are kept: adding the same buff twice shows its stats twice in "Stats".
    auto combined = m_buffList;
    combined.insert(combined.end(), buffList.begin(), buffList.end());
    SetValues(std::move(combined));
}

// Reads the other set's buff list and not its rows, so the other set need not be built. An empty
// one causes no rebuild and no change notice.
void BuffSetModel::CombineBuffSet(const BuffSetModel& other) {
    if (!other.m_buffList.empty()) AddValues(other.m_buffList);
}

// Counts stats, not buffs: one buff that yields three stats counts as three.
int BuffSetModel::GetNumBuffs() {
    RequestLazyInitialization();
    return m_buffStatListModel ? m_buffStatListModel->Count() : 0;
}

// Order matters here: the stats are collected first, since the merged rows, the full rows and the
// top row are all made from m_buffStats.
void BuffSetModel::Rebuild() {
    if (!HasBeenLazilyInitialized() || !m_summaryModel || !m_definitionDatabase || !m_localizationService) return;
    if (m_buffList.empty()) return Clear();
    UpdateBuffStats(m_buffList);
    // A list whose buffs are all unknown shows nothing rather than the rows of the list it replaced.
    if (m_buffStats.empty()) return Clear();
    UpdateAggregateStats();

    // The first callback refills a row that is already in the list, the second makes one where the
    // list is too short, so a refresh does not need to replace every row.
    m_buffStatListModel->SetRange<BuffStatModel>(
        CountOf(m_buffStats), [&](const Ref<BuffStatModel>& row, int i) { UpdateBuffStatModel(m_buffStats[i], *row); },
        [&](int i) {
            auto row = BuffStatModel::Create("Stat");
            UpdateBuffStatModel(m_buffStats[i], *row);
            return row;
        });

    // Row 0 exists, because an empty m_buffStats has already returned above.
    const auto first = m_buffStatListModel->Item(0).CastTo<BuffStatModel>();
    String summary =
        m_localizationService->Translate(BUFF_STAT_NAME_AND_VALUE_KEY, {first->StatValue(), first->StatName()});
    UpdateBuffStatModel(m_buffStats.front(), *m_topBuffModel);
    // With four rows the summary is the first stat's text wrapped together with the number 3, and
    // "BuffMore" carries the same 3. With a single row the summary is that stat alone and
    // "BuffMore" is empty.
    const int more = m_buffStatListModel->Count() - 1;
    if (more > 0) {
        summary = m_localizationService->Translate(BUFFS_SUMMARY_STRING_KEY, {summary, more});
        m_moreModel->SetValue(m_localizationService->Translate(MORE_BUFFS_STRING_KEY, {more}));
    } else {
        m_moreModel->SetValue("");
    }
    m_summaryModel->SetValue(std::move(summary));
}

void BuffSetModel::UpdateBuffStats(const BuffList& buffList) {
    m_buffStats.clear();
    // Has to precede the loop: the loop only raises flags and appends production rows, so
    // leftovers of the previous list would otherwise remain.
    ResetModifierModels();
    for (const auto& status : buffList) {
        // Null entries, empty names and buffs without a definition are skipped one by one; the
        // remaining buffs still show.
        if (!status || status->Buff.IsNullOrEmpty()) continue;
        const auto buffTemplate = m_definitionDatabase->TryGetDefinition(status->Buff);
        const auto buffData = buffTemplate ? buffTemplate->Current<BuffDefinitionData>() : nullptr;
        if (!buffData) continue;
        auto rows = GetBuffStats(*status, buffTemplate, *buffData);
        m_buffStats.insert(m_buffStats.end(), rows.begin(), rows.end());
        UpdateModifierModelsWithBuff(*buffData, *status, buffTemplate);
    }
}

std::vector<BuffStat> BuffSetModel::GetBuffStats(const BuffStatusData& buffStatus,
                                                 const Ref<IEntityTemplate>& buffTemplate,
                                                 const BuffDefinitionData& buffData) const {
    const auto services = m_services.Lock();
    if (!services || !m_localizationService) return {};
    return GetBuffStats(buffStatus, buffTemplate, buffData, *m_localizationService, *services);
}

std::vector<BuffStat> BuffSetModel::GetBuffStats(const BuffStatusData& buffStatus,
                                                 const Ref<IEntityTemplate>& buffTemplate,
                                                 const BuffDefinitionData& buffData, const ILocalizationManager& loc,
                                                 IServiceContext& services) {
    // Stats are generated from the buff's modifiers only when the definition has neither a name
    // nor a value of its own. If it has either, the result is exactly one row, with the absent
    // half left empty.
    if (buffData.StatDisplayName.IsNullOrEmpty() && buffData.StatDisplayValue.IsNullOrEmpty())
        return BuffUtility::GenerateBuffStats(buffData, buffStatus, services);

    // A new display object is filled so that the translated description does not overwrite the
    // text id in the shared template.
    auto display = Make<UIDisplayFieldsData>();
    display->Description = "";
    const auto templateDisplay = buffTemplate ? buffTemplate->Current<UIDisplayData>() : nullptr;
    if (templateDisplay && templateDisplay->UIDisplayFields) {
        display->Description = loc.Translate(templateDisplay->UIDisplayFields->Description);
        display->ImageSet = templateDisplay->UIDisplayFields->ImageSet;
    }
    return {BuffStat{
        .StatName = buffData.StatDisplayName.IsNullOrEmpty() ? String("") : loc.Translate(buffData.StatDisplayName),
        .StatValue = buffData.StatDisplayValue.IsNullOrEmpty() ? String("") : loc.Translate(buffData.StatDisplayValue),
        .DisplayData = display,
        .ExpiryTime = buffStatus.ExpirationTime,
        .Source = buffStatus.Source,
        .IsActive = buffStatus.IsActive,
        .ResourceStringId = ""}};
}

// Writes every field of the row, empty ones included, so a pooled or refilled row shows nothing of
// the stat it held before.
void BuffSetModel::UpdateBuffStatModel(const BuffStat& stat, BuffStatModel& model) {
    model.SetIconName(stat.DisplayData ? UIDisplayFieldsDataExtension::GetImageNameOrDefault(*stat.DisplayData,
                                                                                             UIImageType::Default, "")
                                       : String(""));
    model.SetStatDescription(DescriptionOf(stat));
    model.SetStatName(stat.StatName);
    model.SetStatValue(stat.StatValue);
    model.SetExpiryTime(stat.ExpiryTime);
    model.SetSource(stat.Source);
    model.SetIsActive(stat.IsActive);
}

// Flags are only ever raised here, so over a whole list each one means "at least one buff touches
// this". Lowering them is left to ResetModifierModels.
void BuffSetModel::UpdateModifierModelsWithBuff(const BuffDefinitionData& buffData, const BuffStatusData& buffStatus,
                                                const Ref<IEntityTemplate>& buffTemplate) {
    const auto stats = BuffUtility::GetAllStatModifierTypes(buffData);
    using Id = GlobalStatModifierId;
    if (stats.Contains(Id::Damage) || stats.Contains(Id::Defense) || stats.Contains(Id::Targetability))
        m_hasFleetPowerModifierModel->SetValue(true);
    if (stats.Contains(Id::MiningSpeed)) m_hasMiningSpeedModifierModel->SetValue(true);
    if (stats.Contains(Id::CargoCapacity)) m_hasCargoCapacityModifierModel->SetValue(true);
    if (stats.Contains(Id::TravelSpeed)) m_hasTravelSpeedModiferModel->SetValue(true);
    if (stats.Contains(Id::XPRateGain)) m_hasXPRateGainModifierModel->SetValue(true);
    if (stats.Contains(Id::ProgressPoint)) m_hasProgessPointModifierModel->SetValue(true);
    if (!stats.Contains(Id::ResourceGeneration)) return;
    // Made at the first production buff and kept from then on; later resets empty its lists but do
    // not remove it.
    if (!m_productionModifersModel) {
        const auto services = m_services.Lock();
        if (!services) return;
        m_productionModifersModel = Add<ProductionModifiersModel>("ProductionModifiers", *services);
    }
    m_productionModifersModel->UpdateResourceProductionModifiers(buffData, buffStatus, buffTemplate);
}

void BuffSetModel::ResetModifierModels() {
    for (const auto& flag :
         {m_hasFleetPowerModifierModel, m_hasMiningSpeedModifierModel, m_hasCargoCapacityModifierModel,
          m_hasTravelSpeedModiferModel, m_hasXPRateGainModifierModel, m_hasProgessPointModifierModel})
        flag->SetValue(false);
    if (m_productionModifersModel) m_productionModifersModel->ClearResourceProductionBuffs();
}

// Starts from nothing each time, and gives the merged rows their own objects, so summing does not
// alter the rows in "Stats". A stat that cannot be merged gets its own row, even when its name is
// already there.
void BuffSetModel::UpdateAggregateStats() {
    m_aggregatedBuffStatListModel->Clear();
    for (const auto& stat : m_buffStats) {
        if (UpdateStatInAggregate(stat, m_aggregatedBuffStatListModel->Count())) continue;
        auto row = BuffStatModel::Create("Stat");
        UpdateBuffStatModel(stat, *row);
        m_aggregatedBuffStatListModel->Add(row);
    }
}

BuffSetModel::StatType BuffSetModel::GetTypeOfStat(const String& value) {
    // Lower-casing lets "1.5X" count as a multiplier. The "x" is tested first, so a text with both
    // signs is a multiplier; "20%" is a percentage and "300" is unknown.
    const String lower = ToLower(value.View());
    if (lower.Contains("x")) return StatType::Multiply;
    if (lower.Contains("%")) return StatType::Percent;
    return StatType::Unknown;
}

bool BuffSetModel::ExtractValueFromString(const String& value, float& result, const Culture& culture,
                                          const Culture& otherCulture) {
    // The values were written in the player's culture, so "1,5%" is one and a half where the comma separates decimals.
    String separators = Pattern::Escape(culture.DecimalSeparator);
    if (otherCulture.DecimalSeparator != culture.DecimalSeparator)
        separators += "|" + Pattern::Escape(otherCulture.DecimalSeparator);
    // The decimal form stands before the whole-number form, since the other way round "1.5" would
    // match as just "1". The digits before the separator are optional, so ".5" is found too.
    const Pattern number("[-+]?\\d*(?:" + separators + ")\\d+|[-+]?\\d+");
    const auto match = number.Find(value.View());
    if (!match) return false;
    std::string text(match->Groups.front().View());
    for (const auto* separator : {&culture.DecimalSeparator, &otherCulture.DecimalSeparator}) {
        const auto at = text.find(separator->View());
        // Searching for an empty separator would succeed at position 0 and put a stray point
        // before the number, hence the test for empty.
        if (!separator->IsNullOrEmpty() && at != std::string::npos) {
            text.replace(at, separator->Size(), ".");
            break;
        }
    }
    // std::from_chars accepts neither a leading plus nor any decimal sign but the point, whatever
    // the locale. So "+1,5%" is matched as "+1,5", becomes "+1.5" and is read from the "1" on,
    // giving 1.5. The final comparison rejects text that was read only in part.
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), result);
    return error == std::errc() && end == text.data() + text.size();
}

// Merges the stat into the first aggregate row of the same name and returns true. False leaves the
// aggregate untouched and tells the caller to append a row: no such name, a value without a unit,
// or a number that cannot be read.
bool BuffSetModel::UpdateStatInAggregate(const BuffStat& stat, int aggregateCount) {
    for (int i = 0; i < aggregateCount; ++i) {
        const auto aggregate = m_aggregatedBuffStatListModel->Item(i).CastTo<BuffStatModel>();
        if (aggregate->StatName() != (stat.StatName)) continue;

        const auto rowType = GetTypeOfStat(stat.StatValue);
        const auto aggregateType = GetTypeOfStat(aggregate->StatValue());
        if (rowType == StatType::Unknown) return false;
        const auto& culture = m_localizationService->CurrentCultureInfo();
        const auto& device = m_localizationService->DeviceCulture();
        float rowNumber = 0;
        float aggregateNumber = 0;
        if (!ExtractValueFromString(stat.StatValue, rowNumber, culture, device) ||
            !ExtractValueFromString(aggregate->StatValue(), aggregateNumber, culture, device))
            return false;

        float sum = 0;
        const char* unit = "%";
        if (rowType == aggregateType) {
            sum = rowNumber + aggregateNumber;
            if (rowType == StatType::Multiply) unit = "x";
        } else if (rowType == StatType::Multiply) {
            // A multiplier becomes the percentage it adds before it joins one: "1.5x" met by "20%"
            // gives 1.5 * 100 - 100 + 20 = 70, shown as "70%". Two of the same kind are simply
            // added and keep their unit, so "10%" and "5%" give "15%".
            sum = rowNumber * 100 - 100 + aggregateNumber;
        } else if (aggregateType == StatType::Multiply) {
            sum = aggregateNumber * 100 - 100 + rowNumber;
        } else {
            sum = rowNumber + aggregateNumber;
        }
        // The running total lives only in this text, which the next merge parses again. It must
        // therefore be written in a culture that ExtractValueFromString is given, and each step is
        // rounded to two decimals.
        aggregate->SetStatValue(FormatValue(sum, "0.##", culture) + unit);
        const String description = DescriptionOf(stat);
        aggregate->SetStatDescription(description.IsNullOrEmpty() ? description
                                                                  : description + ", " + aggregate->StatDescription());
        return true;
    }
    return false;
}

void BuffSetModel::Clear() {
    // LazyInitialize adds all the sub-models together, so this one check stands for the others
    // used below.
    if (!m_summaryModel) return;
    m_summaryModel->SetValue("");
    m_buffStatListModel->Clear();
    m_aggregatedBuffStatListModel->Clear();
    // The top row and the count of the others go with the rows, or a panel would show a buff that is gone.
    m_moreModel->SetValue("");
    // The top row is a fixed sub-model and cannot be removed, so it is overwritten with an empty
    // stat. The expiry is passed explicitly to turn "HasExpiry" off.
    UpdateBuffStatModel(BuffStat{.ExpiryTime = NeverExpires}, *m_topBuffModel);
    m_buffStats.clear();
    ResetModifierModels();
}

}  // namespace Brask
