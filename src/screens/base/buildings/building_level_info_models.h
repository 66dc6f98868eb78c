#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/runtime_entity.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

class IServiceContext;
class SimpleImageModel;
class UIDisplayDataModel;

/// One row of a level table: which level, whether it is the current one, and the rest that its kind adds.
class LevelInfoModel : public NamedModelCollection {
public:
    int Level() const { return m_level; }

    /// Fills the values; rows are filled once.
    virtual void UpdateModel() = 0;
    /// -1 when it cannot be found.
    virtual int GetCurrentLevel() const = 0;
    /// The name of the row template that shows it.
    virtual String GetTemplateKey() const = 0;

protected:
    LevelInfoModel(String collectionName, int level, IServiceContext& services);
    /// Adds the sub-models; called once by the class that completes the row.
    virtual void CreateModel();

    int m_level;
    WeakRef<IServiceContext> m_services;
};

/// A building's action texts and icon.
class BuildingActionInfoModel : public NamedModelCollection {
public:
    BuildingActionInfoModel(String collectionName, const Ref<BuildingActionInfoData>& actionData);

    const Ref<BuildingActionInfoData>& ActionData() const { return m_actionData; }
    /// Refreshes the values when it is another object.
    void SetActionData(const Ref<BuildingActionInfoData>& actionData);

protected:
    void OnDispose() override;

private:
    void Refresh();

    Ref<SimpleImageModel> m_iconModel;
    Ref<StringModel> m_primaryActionModel;
    Ref<StringModel> m_secondaryActionModel;
    Ref<BoolModel> m_hasSecondayActionModel;
    Ref<BuildingActionInfoData> m_actionData;
};

/// The capacity of one item category at a level and at the next.
class ResourceCapacityModel : public NamedModelCollection {
public:
    ResourceCapacityModel(String collectionName, const Ref<UIDisplayData>& displayData, int64_t capacity,
                          int64_t nextCapacity);

    int64_t Capacity() const { return m_capacity; }
    int64_t NextCapacity() const { return m_nextCapacity; }
    int64_t Delta() const { return m_delta; }
    void SetDisplayData(const Ref<UIDisplayData>& displayData);
    void SetCapacity(int64_t capacity);
    void SetNextCapacity(int64_t nextCapacity);

protected:
    void OnDispose() override;

private:
    void SetDelta();

    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<LongModel> m_capacityModel;
    Ref<LongModel> m_nextCapacityModel;
    Ref<LongModel> m_deltaModel;
    Ref<UIDisplayData> m_displayData;
    int64_t m_capacity = 0;
    int64_t m_nextCapacity = 0;
    int64_t m_delta = 0;
};

/// One level of a building: its picture and action texts, and a rate at this level and the next whose meaning
/// depends on the kind of building.
class BuildingLevelInfoModel : public LevelInfoModel {
public:
    int GetCurrentLevel() const override;

    const String& RateUnit() const { return m_rateUnit; }
    float CurrentRate() const { return m_curentProductionRate; }
    float NextRate() const { return m_nextProductionRate; }
    float IncreaseInRate() const { return m_increaseInRate; }
    void SetRateUnit(const String& rateUnit);
    void SetCurrentRate(float rate);
    void SetNextRate(float rate);
    void SetIncreaseInRate(float rate);
    const Ref<ListModelCollection>& ListItems() const { return m_itemListModelCollection; }

protected:
    BuildingLevelInfoModel(String collectionName, const String& buildingTemplate, int level,
                           const Ref<RuntimeEntity>& entity, IServiceContext& services);
    void CreateModel() override;
    void OnDispose() override;

    /// The amount of the first capacity of the category at that entry, when there is one.
    static std::optional<int64_t> CapacityAmountOf(const Ref<BuildingItemCapacityEntryData>& entry,
                                                   std::string_view category);
    /// The same amount as a rate.
    static std::optional<float> CapacityOf(const Ref<BuildingItemCapacityEntryData>& entry, std::string_view category);
    /// Current from this level's entry, next and increase from the next level's, each when present.
    void SetCapacityRates(std::string_view category);

    Ref<StringModel> m_rateUnitModel;
    Ref<FloatModel> m_currentProductionRateModel;
    Ref<FloatModel> m_nextProductionRateModel;
    Ref<FloatModel> m_increasingRateModel;
    Ref<ListModelCollection> m_itemListModelCollection;
    Ref<RuntimeEntity> m_entity;
    String m_buildingTemplate;
    Ref<BuildingItemCapacityTableData> m_capacityTable;
    Ref<BuildingItemCapacityEntryData> m_capacityEntryData;
    Ref<BuildingItemCapacityEntryData> m_nextCapacityEntryData;
    Ref<BuildingLevelTableData> m_levelTable;
    Ref<IPlayerBaseUtilityService> m_playerBaseService;
    String m_rateUnit = "";
    float m_curentProductionRate = 0;
    float m_nextProductionRate = 0;
    float m_increaseInRate = 0;
};

/// A kind of level row: the building types that it serves and how to make one.
struct LevelInfoRowType {
    std::vector<BuildingType> Types;
    Ref<BuildingLevelInfoModel> (*Create)(const String& buildingTemplate, int level, const Ref<RuntimeEntity>& entity,
                                          IServiceContext& services);
};

/// Picks the level row for a building from its type, makes it and fills it.
namespace BuildingLevelInfoModelUtils {

inline constexpr const char* LEVEL_INFO_NAME = "LevelInfo";

Ref<BuildingLevelInfoModel> GetLevelInfoModel(const Ref<RuntimeEntity>& building, int level, IServiceContext& services);
Ref<BuildingLevelInfoModel> GetLevelInfoModel(const String& buildingTemplate, int level, IServiceContext& services);
/// Null for a template whose type no row serves.
const LevelInfoRowType* GetBuildingInfoModelTypeFromEntity(const String& buildingTemplate, IServiceContext& services);
const LevelInfoRowType* GetBuildingModelTypeFromBuildingType(BuildingType type);
/// A null row type makes the default row.
Ref<BuildingLevelInfoModel> GetLevelInfoModelForType(const LevelInfoRowType* rowType, const String& buildingTemplate,
                                                     const Ref<RuntimeEntity>& building, int level,
                                                     IServiceContext& services);
/// To 4 decimal places, halves to even, in single precision.
float Round(float value);

}  // namespace BuildingLevelInfoModelUtils
}  // namespace Brask
