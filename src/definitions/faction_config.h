/*
 * Holds what one faction can build, train and show, gathered from its own template and the shared
 * slot template. Scene names, titles and similar values are read from one copied component, which
 * starts as a default object so that the accessors work before any fill. Buildings, slots and
 * trainable units have members of their own, which `CleanUp` empties. Call `Initialize` before
 * `InitializeBuildingSlots` to keep menu buildings ahead of slot buildings.
 */
#pragma once

#include "components/definitions/i_definition_database.h"
#include "definitions/i_faction_config.h"

namespace Brask {

class IServiceContext;

/// A faction's configuration, read from its template and from the slot layout of the player base.
class FactionConfig final : public virtual IFactionConfig {
public:
    FactionConfig(Ref<IDefinitionDatabase> definitionDatabase, IServiceContext& services);

    void Initialize(const EntityTemplate& entityTemplate, const String& modelName, const String& id);
    // The flags choose whose building list is read from each slot record; with both false the call
    // adds nothing.
    void InitializeBuildingSlots(const EntityTemplate& entityTemplate, bool isDominion, bool isNewCommonwealth);
    void CleanUp() override;

    Ref<UIDisplayData> DisplayData() const override { return m_displayData; }
    // The reference shows the live list: a fill or `CleanUp` changes it and can invalidate
    // iterators that a caller still holds.
    const std::vector<Ref<BuildingDefinition>>& Buildings() const override { return m_buildings; }
    const std::vector<Ref<BuildingSlotDefinition>>& BuildingSlots() const override { return m_buildingSlots; }
    const std::vector<Ref<TrainableUnitEntryData>>& TrainableUnits() const override { return m_trainableUnits; }
    // `IFactionConfig` doesn't offer this list; through the interface, single entries are reached
    // with `GetRepairableUnit`.
    const std::vector<Ref<RepairableUnitEntryData>>& RepairableUnits() const { return m_repairableUnits; }
    const std::vector<Ref<CommanderSelectionData>>& CommanderSelections() const override {
        return m_data->CommanderSelection;
    }
    Ref<FactionModel> Model() const override { return m_model; }
    // A model set here lasts until the next `Initialize`, which drops it and makes a new one.
    void SetModel(Ref<FactionModel> model) override { m_model = std::move(model); }
    String CapitalSector() const override;
    // Refers into `m_data`, which `Initialize` replaces, so copy the text to keep it across a
    // refill.
    const String& LeaderAppointedString() const override { return m_data->LeaderAppointedString; }
    const String& GalaxyMapSceneName() const override { return m_data->GalaxyMapSceneName; }
    const String& TrainUnitsSceneName() const override { return m_data->TrainUnitsSceneName; }
    const String& DestroyUnitsSceneName() const override { return m_data->DestroyUnitsSceneName; }
    const std::vector<String>& LeadershipBuffSets() const override { return m_data->LeadershipBuffSets; }
    const std::vector<Ref<ContributionPrizetrackDefinitionData>>& LeadershipIndividualContributionRewards()
        const override {
        return m_data->LeadershipIndividualContributionRewards;
    }
    const std::vector<Ref<UIDisplayFieldsData>>& ToastAvatars() const override { return m_data->ToastPortraits; }
    const Map<PlayerTitleType, Ref<PlayerTitleData>>& Titles() const override { return m_data->Titles; }

    Ref<BuildingDefinition> GetBuildingDefinition(std::string_view buildingTemplate) const override;
    Ref<BuildingDefinition> GetBuildingDefinitionByType(BuildingType buildingType) const override;
    Ref<BuildingSlotDefinition> GetBuildingSlotData(int slotId) const override;
    Ref<TrainableUnitEntryData> GetTrainableUnit(std::string_view unitName) const override;
    Ref<RepairableUnitEntryData> GetRepairableUnit(std::string_view unitName) const override;
    String GetPlayerTitleDisplayName(PlayerTitleType titleType) const override;

private:
    /// Resolves the names, appends the results to `m_buildings` and returns them.
    std::vector<Ref<BuildingDefinition>> AddBuildings(const std::vector<String>& names);
    // Changes no member; adding the result to `m_buildings` is left to `AddBuildings`.
    Ref<BuildingDefinition> ResolveBuilding(const String& name) const;

    Ref<IDefinitionDatabase> m_definitionDatabase;
    // Weak, so this configuration doesn't keep the services alive; lock it for each use.
    WeakRef<IServiceContext> m_services;
    /// A copy of the template's component: a package that is reloaded later rewrites the original in place.
    Ref<FactionConfigurationData> m_data = Make<FactionConfigurationData>();
    std::vector<Ref<BuildingDefinition>> m_buildings;
    std::vector<Ref<BuildingSlotDefinition>> m_buildingSlots;
    std::vector<Ref<TrainableUnitEntryData>> m_trainableUnits;
    std::vector<Ref<RepairableUnitEntryData>> m_repairableUnits;
    Ref<UIDisplayData> m_displayData;
    // Null before `Initialize`, and after one in which making the model failed.
    Ref<FactionModel> m_model;
};

}  // namespace Brask
