#pragma once

#include "components/enums.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "screens/base/buildings/building_level_info_models.h"

namespace Brask {

class IEntityTemplateProvider;

/// The base of information screens with a level table: picture, texts, action texts, the current level and one row
/// per level. It is filled once, when it opens.
class InfoDataProvider : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    /// Reads what the answers below need, before any model exists.
    virtual void OnInitialize() = 0;
    virtual String InfoModelName() const = 0;
    virtual bool UseTwoPartTitle() const = 0;
    virtual Ref<UIDisplayData> DisplayData() const = 0;
    virtual std::optional<Values> DisplayDataParameters() const = 0;
    virtual Ref<BuildingActionInfoData> ActionInfoData() const = 0;
    virtual int CurrentLevel() const = 0;
    virtual bool IsMaxLevel() const = 0;
    /// Adds the level rows under the root of "Levels".
    virtual void PopulateLevelInfoList() = 0;

    Ref<NamedModelCollection> m_infoModel;
    Ref<TreeModelCollection> m_levelInfoList;
    Ref<BuildingActionInfoModel> m_actionInfo;
    Ref<UIDisplayDataModel> m_displayData;
    Ref<BoolModel> m_isMaxLevelModel;
    Ref<BoolModel> m_useTwoPartTitleModel;
    Ref<IntModel> m_currentLevelModel;
};

/// The selected building's information, with one row for each of its levels from the first.
class BuildingInfoDataProvider final : public InfoDataProvider {
protected:
    void OnInitialize() override;
    String InfoModelName() const override { return "BuildingInfo"; }
    bool UseTwoPartTitle() const override { return false; }
    Ref<UIDisplayData> DisplayData() const override;
    std::optional<Values> DisplayDataParameters() const override { return std::nullopt; }
    Ref<BuildingActionInfoData> ActionInfoData() const override;
    int CurrentLevel() const override;
    bool IsMaxLevel() const override;
    void PopulateLevelInfoList() override;

private:
    void OnDispose() override;

    Ref<RuntimeEntity> m_selectedEntity;
    Ref<BuildingLevelTableData> m_levelTableData;
    Ref<IPlayerBaseUtilityService> m_playerBaseUtilityService;
};

/// The panel shown while the player picks a slot for the building; it can only be cancelled.
class BuildingMoveDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void Cancel();

    Ref<NamedModelCollection> m_moveModel;
};

/// A repair building with one of the stacks that it repairs.
struct BuildingAndRepairStack {
    BuildingAndRepairStack(Ref<RuntimeEntity> repairBuilding, Ref<RepairableItemStackListEntryData> repairStack)
        : RepairBuilding(std::move(repairBuilding)), RepairStack(std::move(repairStack)) {}

    Ref<RuntimeEntity> RepairBuilding;
    Ref<RepairableItemStackListEntryData> RepairStack;
};

/// Slot counts for each modification type, for one commander level.
using ModSlotCounts = Map<UnitModificationType, int>;

/// The modification slots that a commander's flagship has, or gains, level by level.
namespace FlagshipDockDataProviderUtils {

const std::vector<UnitModificationType>& UnitModificationTypes();
/// One map for each entry of the level table: the slots gained at that level.
void CalculateFlagshipModSlotsGainedPerLevel(const IEntityTemplateProvider& templates,
                                             const CommanderLevelTableData& levelTable,
                                             std::vector<ModSlotCounts>& modSlotsPerLevel);
void CalculateFlagshipModSlotsGainedPerLevel(const IEntityTemplateProvider& templates,
                                             const CommanderDefinitionData& commanderDefinition,
                                             std::vector<ModSlotCounts>& slotsGainedPerLevel);
/// In place: every map but the first loses the counts of the level before it.
void ConvertModSlotsPerLevelToSlotsGainedPerLevel(std::vector<ModSlotCounts>& modSlotsPerLevel);

}  // namespace FlagshipDockDataProviderUtils

/// One commander level and the slots that the flagship gains at it.
class FlagshipModSlotsGainedModel final : public LevelInfoModel {
public:
    FlagshipModSlotsGainedModel(IServiceContext& services, String collectionName, ModSlotCounts slotsGained, int level,
                                int commanderLevel);

    void UpdateModel() override {}
    int GetCurrentLevel() const override { return m_commanderLevel; }
    String GetTemplateKey() const override { return "FlagshipModSlot"; }

protected:
    void CreateModel() override;

private:
    int m_commanderLevel;
    ModSlotCounts m_slotsGained;
};

/// The slots that the selected commander's flagship gains at each level.
class FlagshipSlotsGainedDataProvider final : public InfoDataProvider {
public:
    static void Describe(Fields<FlagshipSlotsGainedDataProvider>& fields);

    /// From "SelectedCommander".
    String CommanderId;
    int MaximumLevel() const { return m_maximumLevel; }

protected:
    void OnInitialize() override;
    String InfoModelName() const override { return "BuildingInfo"; }
    bool UseTwoPartTitle() const override { return true; }
    Ref<UIDisplayData> DisplayData() const override;
    std::optional<Values> DisplayDataParameters() const override { return Values{CurrentLevel() + 1}; }
    Ref<BuildingActionInfoData> ActionInfoData() const override;
    int CurrentLevel() const override { return m_currentLevel; }
    bool IsMaxLevel() const override { return CurrentLevel() == m_maximumLevel; }
    void PopulateLevelInfoList() override;

private:
    void OnDispose() override;

    Ref<RuntimeEntity> m_selectedEntity;
    std::vector<ModSlotCounts> m_slotsGainedPerLevel;
    int m_maximumLevel = 0;
    int m_currentLevel = 0;
};

}  // namespace Brask
