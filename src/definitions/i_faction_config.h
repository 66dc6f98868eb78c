#pragma once

#include "components/definitions/factions.h"
#include "definitions/building_definition.h"
#include "foundation/factories.h"

namespace Brask {

class FactionModel;
class IFactionConfig;
class IServiceContext;

/// Makes the screen model of a faction from its name, the faction's id, its configuration, whether it is the
/// configuration of no faction, and the services. The screens register it under the model's class name.
using FactionModelFactories =
    Factories<FactionModel, String, const String&, const Ref<IFactionConfig>&, bool, IServiceContext&>;

/// What one faction can build, train and recruit, and how it is shown.
///
/// It is filled when the game state is entered and is empty before. A look-up gives the first match, or null.
class IFactionConfig : public virtual Object {
public:
    virtual Ref<UIDisplayData> DisplayData() const = 0;
    /// The buildings of the build menu, followed by those of each slot: a building can be listed more than once.
    virtual const std::vector<Ref<BuildingDefinition>>& Buildings() const = 0;
    virtual const std::vector<Ref<BuildingSlotDefinition>>& BuildingSlots() const = 0;
    virtual const std::vector<Ref<TrainableUnitEntryData>>& TrainableUnits() const = 0;
    virtual Ref<BuildingDefinition> GetBuildingDefinition(std::string_view buildingTemplate) const = 0;
    virtual Ref<BuildingDefinition> GetBuildingDefinitionByType(BuildingType buildingType) const = 0;
    virtual Ref<TrainableUnitEntryData> GetTrainableUnit(std::string_view unitName) const = 0;
    virtual Ref<RepairableUnitEntryData> GetRepairableUnit(std::string_view unitName) const = 0;
    virtual const std::vector<Ref<CommanderSelectionData>>& CommanderSelections() const = 0;
    virtual Ref<BuildingSlotDefinition> GetBuildingSlotData(int slotId) const = 0;
    /// The faction's shared screen model; null when the faction's capital is not defined soundly.
    virtual Ref<FactionModel> Model() const = 0;
    virtual void SetModel(Ref<FactionModel> model) = 0;
    /// The template name of the capital sector; the first session has a capital of its own.
    virtual String CapitalSector() const = 0;
    virtual const String& LeaderAppointedString() const = 0;
    virtual const String& GalaxyMapSceneName() const = 0;
    virtual const String& TrainUnitsSceneName() const = 0;
    virtual const String& DestroyUnitsSceneName() const = 0;
    virtual const std::vector<String>& LeadershipBuffSets() const = 0;
    virtual const std::vector<Ref<ContributionPrizetrackDefinitionData>>& LeadershipIndividualContributionRewards()
        const = 0;
    virtual const std::vector<Ref<UIDisplayFieldsData>>& ToastAvatars() const = 0;
    virtual const Map<PlayerTitleType, Ref<PlayerTitleData>>& Titles() const = 0;
    /// The text id of the title's name; empty when the faction has no such title.
    virtual String GetPlayerTitleDisplayName(PlayerTitleType titleType) const = 0;
    /// Forgets the buildings, the slots and the trainable units. The rest stays readable.
    virtual void CleanUp() = 0;
};

/// The configurations of the two playable factions and of having none.
class IFactionConfigProviderService : public virtual Object {
public:
    virtual Ref<IFactionConfig> Dominion() const = 0;
    virtual Ref<IFactionConfig> Commonwealth() const = 0;
    virtual Ref<IFactionConfig> None() const = 0;
    /// By faction id, in any letter case. Throws for an unknown one.
    virtual Ref<IFactionConfig> GetFactionConfig(std::string_view faction) const = 0;
    virtual void CleanUp() = 0;
    /// Fills the configurations from the definition database.
    virtual void Initialize() = 0;
};

}  // namespace Brask
