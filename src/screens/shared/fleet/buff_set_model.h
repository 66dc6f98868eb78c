#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_utility.h"

namespace Brask {

class IDefinitionDatabase;
class IEntityTemplate;
class ILocalizationService;
struct Culture;
class SimpleImageModel;

/// One buff row: "Image", "Name", "Value", "Description", "Expiry", "HasExpiry", "Source" (a text id) and "IsActive".
class BuffStatModel : public ModelBase {
public:
    /// A row from the pool, with fresh sub-models. A disposed row goes back to the pool, and is handed out again
    /// only once nothing else holds it, so a row that a view still holds never turns into another buff's row.
    static Ref<BuffStatModel> Create(String modelName);

    explicit BuffStatModel(String modelName = "");

    String StatName() const { return m_statNameModel->AsString(); }
    void SetStatName(String name) { m_statNameModel->SetValue(std::move(name)); }
    String StatValue() const { return m_statValueModel->AsString(); }
    void SetStatValue(String value) { m_statValueModel->SetValue(std::move(value)); }
    String StatDescription() const { return m_statDescriptionModel->AsString(); }
    void SetStatDescription(String description) { m_statDescriptionModel->SetValue(std::move(description)); }
    String IconName() const;
    void SetIconName(String iconName);
    int64_t ExpiryTime() const { return m_expiryTimeModel->Get(); }
    /// Also sets "HasExpiry": false exactly for the largest value, which means never.
    void SetExpiryTime(int64_t expiryTime);
    bool HasExpiryTime() const { return m_hasExpiryModel->AsBool(); }
    BuffSource Source() const { return m_source; }
    void SetSource(BuffSource source);
    bool IsActive() const { return m_isActiveModel->AsBool(); }
    void SetIsActive(bool isActive) { m_isActiveModel->SetValue(isActive); }

protected:
    void OnDispose() override;

private:
    void BuildModels();

    Ref<SimpleImageModel> m_iconModel;
    Ref<StringModel> m_statDescriptionModel;
    Ref<StringModel> m_statNameModel;
    Ref<StringModel> m_statValueModel;
    Ref<LongModel> m_expiryTimeModel;
    Ref<BoolModel> m_hasExpiryModel;
    Ref<StringModel> m_sourceModel;
    Ref<BoolModel> m_isActiveModel;
    BuffSource m_source = BuffSource::DEFAULT;
};

/// The buff rows of one resource, in a list of "Stat" rows; its resource's display-name id is kept for matching.
class ResourceProductionBuffListModel : public ListModelCollection {
public:
    ResourceProductionBuffListModel(String collectionName, String resourceStringId);

    const String& GetResourceString() const { return m_resourceString; }

private:
    String m_resourceString;
};

/// The buffs that change each resource's production: one row list per resource, named after the resource.
class ProductionModifiersModel : public NamedModelCollection {
public:
    ProductionModifiersModel(String modelName, IServiceContext& services);

    void UpdateResourceProductionModifiers(const BuffDefinitionData& buffData, const BuffStatusData& buffStatus,
                                           const Ref<IEntityTemplate>& buffTemplate);
    /// Makes the resource lists once.
    void SetupResourceProductionBuffListIfNeeded();
    void ClearResourceProductionBuffs();
    /// With several rows the one of that resource, with one row that row, else an empty row.
    static BuffStat GetBuffStatForResource(const String& resourceStringId, const std::vector<BuffStat>& stats);

private:
    std::vector<Ref<ResourceProductionBuffListModel>> m_resourceLists;
    WeakRef<IServiceContext> m_services;
};

/// The buffs that act on a player, commander, fleet, rally or sector, as panels show them: "Summary", one row per stat
/// in "Stats", the rows merged by stat in "BuffAggregate", the first row in "BuffTop", "BuffMore", six flags for the
/// kinds of stat touched and, once a buff changes production, "ProductionModifiers". It builds its sub-models when the
/// first one is asked for. The list is the set's own: a set never writes into a list that a caller gave it.
class BuffSetModel : public LazilyInitializedModelBase {
public:
    using BuffList = std::vector<Ref<BuffStatusData>>;
    enum class StatType { Multiply = 0, Percent = 1, Unknown = 2 };

    static constexpr const char* BUFFS_SUMMARY_STRING_KEY = "txt_buff_summary_label";
    static constexpr const char* BUFF_STAT_NAME_AND_VALUE_KEY = "txt_twovariables_label";
    static constexpr const char* MORE_BUFFS_STRING_KEY = "txt_buff_more_label";

    BuffSetModel(String name, BuffList buffList, IServiceContext& services);

    const BuffList& Buffs() const { return m_buffList; }
    /// Replaces the held list and rebuilds the rows once built.
    void SetValues(BuffList buffList);
    /// An empty name empties the set; any other shows that one buff.
    void SetValue(const String& singleBuff);
    void AddValue(const String& singleBuff);
    void AddValues(const BuffList& buffList);
    void ClearValues() { SetValues({}); }
    void CombineBuffSet(const BuffSetModel& other);

    /// Empty until built.
    String Summary() const { return m_summaryModel ? m_summaryModel->AsString() : String(""); }
    /// Builds the set; the number of rows of "Stats".
    int GetNumBuffs();

    std::vector<BuffStat> GetBuffStats(const BuffStatusData& buffStatus, const Ref<IEntityTemplate>& buffTemplate,
                                       const BuffDefinitionData& buffData) const;
    static std::vector<BuffStat> GetBuffStats(const BuffStatusData& buffStatus,
                                              const Ref<IEntityTemplate>& buffTemplate,
                                              const BuffDefinitionData& buffData, const ILocalizationManager& loc,
                                              IServiceContext& services);
    static void UpdateBuffStatModel(const BuffStat& stat, BuffStatModel& model);
    /// "x" multiplies, "%" adds a percentage; a value with neither does not merge.
    static StatType GetTypeOfStat(const String& value);
    /// The first number of the text, with the decimal separator of either culture.
    static bool ExtractValueFromString(const String& value, float& result, const Culture& culture,
                                       const Culture& otherCulture);

protected:
    void LazyInitialize() override;

private:
    void Rebuild();
    void UpdateBuffStats(const BuffList& buffList);
    void UpdateModifierModelsWithBuff(const BuffDefinitionData& buffData, const BuffStatusData& buffStatus,
                                      const Ref<IEntityTemplate>& buffTemplate);
    void ResetModifierModels();
    void UpdateAggregateStats();
    bool UpdateStatInAggregate(const BuffStat& stat, int aggregateCount);
    void Clear();

    Ref<IDefinitionDatabase> m_definitionDatabase;
    WeakRef<IServiceContext> m_services;
    Ref<ILocalizationService> m_localizationService;
    Ref<StringModel> m_summaryModel;
    Ref<ListModelCollection> m_buffStatListModel;
    Ref<BuffStatModel> m_topBuffModel;
    Ref<StringModel> m_moreModel;
    Ref<ListModelCollection> m_aggregatedBuffStatListModel;
    BuffList m_buffList;
    std::vector<BuffStat> m_buffStats;
    Ref<BoolModel> m_hasFleetPowerModifierModel;
    Ref<BoolModel> m_hasMiningSpeedModifierModel;
    Ref<BoolModel> m_hasCargoCapacityModifierModel;
    Ref<BoolModel> m_hasTravelSpeedModiferModel;
    Ref<BoolModel> m_hasXPRateGainModifierModel;
    Ref<BoolModel> m_hasProgessPointModifierModel;
    Ref<ProductionModifiersModel> m_productionModifersModel;
};

}  // namespace Brask
