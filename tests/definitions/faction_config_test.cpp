/*
 * Checks how raw definition data becomes the configuration of each faction, from small packages
 * written in YAML and from the starter content. The fixture wires a provider service to a
 * definition database; Initialize loads a package into the database first and then lets the
 * provider resolve it, since the provider reads what the database holds at that moment. The first
 * tests cover lookup, the resolving of buildings and units, and the capital during the first
 * session. The last three check the starter content itself, so a change in data alone can make
 * them fail.
 */
#include <set>

#include "components/definitions.h"
#include "components/definitions/faction.h"
#include "components/definitions/items.h"
#include "definitions/definition_database.h"
#include "definitions/faction_config_provider_service.h"
#include "first_session/ftue_service.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "services/game/audio/sound_events.h"
#include "support/game/definition_packages.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps order and duplicates, so the tests can check both.
std::vector<String> NamesOf(const std::vector<Ref<BuildingDefinition>>& buildings) {
    std::vector<String> names;
    for (const auto& building : buildings) names.push_back(building->Name);
    return names;
}

class FactionConfigTest : public testing::Test {
protected:
    // The order matters: the provider resolves its factions from the database, so the package has
    // to be in there already.
    void Initialize(Bytes package) {
        LoadPackage(*m_database, std::move(package));
        m_factions->Initialize();
    }

    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<FactionConfigProviderService> m_factions = Make<FactionConfigProviderService>(*m_services, m_database);
};

// Initialize is not called here, so the three configurations are there as soon as the provider is
// constructed, before any definitions are loaded.
TEST_F(FactionConfigTest, FindsFactionsByIdInAnyCase) {
    EXPECT_EQ(m_factions->GetFactionConfig("dominion"), m_factions->Dominion());
    // The accessor's name and the id differ: Commonwealth() is the faction whose id is
    // "Insurgency", and "Commonwealth" itself is refused as an id below.
    EXPECT_EQ(m_factions->GetFactionConfig("INSURGENCY"), m_factions->Commonwealth());
    EXPECT_EQ(m_factions->GetFactionConfig("none"), m_factions->None());
    EXPECT_THAT([&] { m_factions->GetFactionConfig("Commonwealth"); },
                testing::ThrowsMessage<Error>(testing::StrEq("Unknown Faction: Commonwealth")));
    EXPECT_THAT([&] { m_factions->GetFactionConfig(String()); },
                testing::ThrowsMessage<Error>(testing::StrEq("Unknown Faction: ")))
        << "no faction is not the faction-less one";
    EXPECT_EQ(Faction::GetOpposingFaction("DOMINION"), "Insurgency");
    EXPECT_EQ(Faction::GetOpposingFaction("insurgency"), "Dominion");
    EXPECT_EQ(Faction::GetOpposingFaction("None"), "None");
    // Here a null id counts as no faction, unlike in GetFactionConfig, which throws for it.
    EXPECT_EQ(Faction::GetOpposingFaction(String()), "None");
}

TEST_F(FactionConfigTest, ResolvesMenuAndSlotsAndLeavesOutIncompleteBuildings) {
    const LogCapture log;
    // The building menu mixes one complete building with one that lacks a prefab, one that lacks a
    // level table, and a name that belongs to a level table rather than a building. Slot 4 repeats
    // the incomplete one, so both paths have to filter.
    Initialize(PackDefinitions(R"(
BuildingLevelTable:
  levels: {levels: [{cost: {levels: 10}, upgrade_points: 7}]}
BuildingDefinition:
  hq: {prefab_name: hq, level_table: levels, building_type: Headquarters}
  yard: {prefab_name: yard, level_table: levels, building_type: Shipyard}
  no_prefab: {level_table: levels}
  no_levels: {prefab_name: shed}
FactionConfiguration:
  factionconfig_Dominion:
    build_menu: {buildings: [no_prefab, hq, no_levels, levels, ""]}
    # A unit listed twice is the first entry's.
    trainable_units: {units: [{unit: hq, requirements: [req_first]}, {unit: hq}]}
    repairable_units: {units: [{unit: yard, repair_time_bonus: 2}, {unit: yard, repair_time_bonus: 3}]}
    ui_display_fields: {display_name: txt_dominion}
    titles: {FactionLeader: {ui_display_fields: {display_name: txt_regent}}, SectorGovernor: {}}
BuildingSlotConfiguration:
  BuildingSlotConfig: {building_slots: {building_slots: [{id: 4, dominion_buildings: [yard, no_prefab, hq]}]}}
PlayerRequirementDefinition: {req_first: {}}
)"));
    auto dominion = m_factions->Dominion();
    // The menu comes first and the slot's buildings follow: "hq" is what remains of the menu, then
    // "yard" and "hq" come from slot 4. A building in both places is listed twice.
    EXPECT_THAT(NamesOf(dominion->Buildings()), ElementsAre("hq", "yard", "hq"));
    EXPECT_THAT(NamesOf(dominion->GetBuildingSlotData(4)->Buildings), ElementsAre("yard", "hq"));
    // The slot exists for this faction as well, with an empty list, since the data names buildings
    // for the other faction alone. The faction-less configuration has no slots at all.
    EXPECT_THAT(m_factions->Commonwealth()->GetBuildingSlotData(4)->Buildings, IsEmpty());
    EXPECT_THAT(m_factions->None()->BuildingSlots(), IsEmpty());
    EXPECT_TRUE(log.Contains("no_prefab is left out: it has no prefab"));
    EXPECT_TRUE(log.Contains("no_levels is left out: it has no level table"));
    EXPECT_TRUE(log.Contains("levels is left out: it has no building definition"));

    auto headquarters = dominion->GetBuildingDefinitionByType(BuildingType::Headquarters);
    EXPECT_EQ(headquarters, dominion->Buildings().front());
    // The cost and the build points both come from the table's single level, {levels: 10} and 7.
    EXPECT_EQ(headquarters->PurchaseCost().at(0)->Amount, 10);
    EXPECT_EQ(headquarters->PurchaseBuildPoints(), 7);
    // The table has no further level, and asking for one gives an empty cost instead of an error.
    EXPECT_THAT(headquarters->CostOfLevel(1), IsEmpty());
    // This title is defined without display fields, which reads as empty text.
    EXPECT_EQ(dominion->GetPlayerTitleDisplayName(PlayerTitleType::SectorGovernor), "");
    EXPECT_THAT(dominion->GetTrainableUnit("hq")->Requirements, ElementsAre("req_first"));
    // "yard" is listed with a bonus of 2 and again with 3, and the first entry counts.
    EXPECT_EQ(dominion->GetRepairableUnit("yard")->RepairTimeBonus, 2);
    EXPECT_FALSE(dominion->GetRepairableUnit("hq"));

    // A caller may still hold a configuration after the clean-up. Units, buildings and slots are
    // gone from it by then, while the display data and titles can still be read.
    m_factions->CleanUp();
    EXPECT_EQ(dominion->DisplayData()->UIDisplayFields->DisplayName, "txt_dominion");
    EXPECT_FALSE(dominion->GetTrainableUnit("hq"));
    EXPECT_FALSE(dominion->GetBuildingDefinition("hq"));
    EXPECT_FALSE(dominion->GetBuildingSlotData(4)) << "the slots go too";
    EXPECT_EQ(dominion->GetPlayerTitleDisplayName(PlayerTitleType::FactionLeader), "txt_regent");
}

TEST_F(FactionConfigTest, TheCapitalIsTheFirstSessionsWhileItRuns) {
    Initialize(PackDefinitions(R"(
SectorDefinition: {home: {}, tutorial: {}}
FactionConfiguration:
  factionconfig_Insurgency: {capital_sector: home, ftue_capital_sector: tutorial}
)"));
    auto insurgency = m_factions->Commonwealth();
    // No first-session service is registered yet, so the ordinary capital applies although the
    // data names both.
    EXPECT_EQ(insurgency->CapitalSector(), "home");
    m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto ftue = m_services->Register<IFTUEService>(Make<FTUEService>(*m_services));
    // The same configuration object now answers differently, so the capital is worked out at each
    // call and must not be cached by the provider.
    EXPECT_EQ(insurgency->CapitalSector(), "tutorial");
    m_services->UnregisterServiceProvider<IFTUEService>(ftue);
    EXPECT_EQ(insurgency->CapitalSector(), "home");
}

TEST_F(FactionConfigTest, TheStarterContentGivesEachFactionAHomeAndABase) {
    const LogCapture log;
    Initialize(PackStarterDefinitions());
    // Any building dropped while resolving would be logged with these words, so their absence
    // means that the starter content is complete.
    EXPECT_FALSE(log.Contains("left out"));
    EXPECT_EQ(m_database->TryGetDefinition("shared_constants")->Data().size(), 17);

    for (const char* faction : {Faction::Dominion, Faction::Commonwealth}) {
        SCOPED_TRACE(faction);
        auto config = m_factions->GetFactionConfig(faction);
        // The capital is named by the resolved configuration but looked up in the database, so a
        // name without a sector definition shows up here.
        auto capital = m_database->FindData<SectorDefinitionData>(config->CapitalSector());
        EXPECT_EQ(capital->Faction, faction);
        EXPECT_TRUE(m_database->FindData<SceneData>(capital->CapitalSpaceNode));

        // The starting state is read from the raw definition, whose name is the prefix followed by
        // the faction's id.
        auto start = m_database->FindData<FactionConfigurationData>(String("factionconfig_") + faction)->NewPlayerState;
        for (const auto& placed : start->Buildings) {
            // Each building that a new player starts with must be one that its slot offers after
            // resolving, or the base would begin with a building the slot does not allow.
            EXPECT_THAT(NamesOf(config->GetBuildingSlotData(placed->SlotId)->Buildings),
                        testing::Contains(placed->Building));
        }
    }
}

TEST_F(FactionConfigTest, EachFactionsShipsFightInTheirOwnFactionsModels) {
    Initialize(PackStarterDefinitions());
    // The cinematic model of each ship, by the factions whose ships show it.
    Map<String, std::set<String>> factionsOf;
    TemplateList units;
    m_database->GetTemplatesWithData<UnitDefinitionData>(units);
    for (const auto& unit : units) {
        const auto data = unit->Current<UnitDefinitionData>();
        // Units without a cinematic model are skipped, otherwise they would all be gathered under
        // one empty name and look shared.
        if (!data || !data->Unit || data->Unit->CinematicPrefab.IsNullOrEmpty()) continue;
        factionsOf.GetOrAdd(data->Unit->CinematicPrefab).insert(data->Unit->Faction);
    }
    // Without this check the loop below would pass when no unit has a model.
    EXPECT_FALSE(factionsOf.empty());
    for (const auto& [model, factions] : factionsOf) {
        // One model may serve many ships, provided that they all belong to the same faction.
        EXPECT_EQ(factions.size(), 1u) << model.Str() << " shows the ships of both factions";
    }
}

TEST_F(FactionConfigTest, EverySectorAndPlaceOfTheStarterContentAnswersATapWithAKnownSound) {
    Initialize(PackStarterDefinitions());
    // Gives "none" when there is no sound bank or no tap sound in it, "known" when the event
    // exists, and otherwise the unknown name itself, so that a failed comparison shows which name
    // is wrong.
    const auto tapSound = [](const Ref<SoundEventsData>& sounds) -> std::string {
        const String* name = sounds ? sounds->SoundBank.Find(SoundEventType::Tap) : nullptr;
        if (!name) return "none";
        return FindSoundEvent(*name) ? "known" : name->Str();
    };
    TemplateList sectors, places;
    m_database->GetTemplatesWithData<SectorDefinitionData>(sectors);
    m_database->GetTemplatesWithData<SpaceNodeDefinitionData>(places);
    // Both lists must hold something, since the loops would pass on empty ones.
    EXPECT_FALSE(sectors.empty());
    EXPECT_FALSE(places.empty());
    for (const auto& sector : sectors) {
        EXPECT_EQ(tapSound(sector->Current<SectorDefinitionData>()->SoundEvents), "known") << sector->Name().Str();
    }
    for (const auto& place : places) {
        EXPECT_EQ(tapSound(place->Current<SpaceNodeDefinitionData>()->SoundEvents), "known") << place->Name().Str();
    }
}

}  // namespace
}  // namespace Brask
