/*
 * Feeds YAML to the definition packer and checks both of its outcomes: an error that gathers the
 * mistakes with their line numbers, or a package of bytes that loads into a database.
 * ComplaintsAbout turns the thrown error into text, so a test can look for many mistakes in one
 * run. The expected line numbers count from the first line of the YAML literal, so adding a line
 * there shifts those after it.
 */
#include "components/definitions.h"
#include "definitions/definition_database.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

using testing::HasSubstr;

// Returns empty text when packing succeeds, so a missing complaint fails the search for it instead
// of ending the test.
std::string ComplaintsAbout(std::string_view yaml) {
    try {
        PackDefinitions(yaml);
        return "";
    } catch (const Error& error) {
        return error.Message();
    }
}

TEST(PackerTest, ReportsEveryMistakeWithItsLine) {
    const std::string complaints = ComplaintsAbout(R"(ItemDefinitions: {}
ItemDefinition:
  ore:
    item_typ: resource
    item_type: mineral
    size_info: {item_size: 3000000000}
    permitted_meta_info: Source
  ore: {}
GalaxyDefinition:
  galaxy:
    sectors:
      - template: nowhere
      - position: [1, 2, 3]
)");
    for (const char* expected : {
             R"(definitions.yaml:1: unknown list "ItemDefinitions" (did you mean "ItemDefinition"?))",
             R"(:4: unknown ItemDefinition field "item_typ")",
             R"(:5: unknown ItemTypeFB member "mineral")",
             R"(:6: "3000000000" is not a valid int)",
             R"(:7: permitted_meta_info must be a list)",
             R"(:8: "ore" is given twice)",
             R"(:12: unknown template "nowhere")",
             R"(:12: a TemplateSpawnPlacement needs position)",
             R"(:13: a Vec2 has 2 numbers)",
         }) {
        EXPECT_THAT(complaints, HasSubstr(expected));
    }
    // The second key is indented less than the first but more than its parent, which is broken
    // YAML; such an error carries its line as well.
    EXPECT_THAT(ComplaintsAbout("BuffSet:\n  a: {}\n b: {}"), HasSubstr("definitions.yaml:3: "));
}

TEST(PackerTest, RefusesRaritiesOutsideTheirSetAndInstantPricesNotKeptUnderTheLevelBefore) {
    const std::string complaints = ComplaintsAbout(R"(RarityDefinition:
  common: {}
  rare: {}
OrderedRaritySetDefinition:
  ordered_rarity_set_materials: {rarities: [common, rare, common]}
ItemDefinition:
  ore: {item_type: material, material_info: {tier: rare}}
  slag: {item_type: material, material_info: {tier: epic}}
  gun: {item_type: unitModification, unit_modification: {rarity: common}}
BlueprintRarityTableDefinition:
  table: {material_tier_value: {common: 1, epic: 2}}
ResearchTableDefinition:
  doctrine:
    research_items:
      good:
        progress_to_complete_per_level: [{required_points: 1}, {required_points: 2}]
        instant_costs_per_level: {cost_at_level: {-1: {item: ore, amount: 1}, 0: {item: ore, amount: 2}}}
      keyed_by_level:
        progress_to_complete_per_level: [{required_points: 1}, {required_points: 2}]
        instant_costs_per_level: {cost_at_level: {0: {item: ore, amount: 1}, 1: {item: ore, amount: 2}}}
)");
    for (const char* expected : {
             R"(:5: the rarity "common" is in "ordered_rarity_set_materials" more than once)",
             R"(:8: the rarity "epic" is not in the set "ordered_rarity_set_materials")",
             R"(:9: the rarity "common" needs the rarity set "ordered_rarity_set_upgrades", which is not defined)",
             R"(:11: the rarity "epic" is not in the set "ordered_rarity_set_materials")",
             R"(:20: an instant price is kept under the level before its step: 1 is outside -1 to 0 for 2 steps)",
         }) {
        EXPECT_THAT(complaints, HasSubstr(expected));
    }
    // Sound entries beside the bad ones draw no complaint: "rare" is in the set, and the keys -1
    // and 0 are in range.
    EXPECT_THAT(complaints, testing::Not(HasSubstr(":7:")));
    EXPECT_THAT(complaints, testing::Not(HasSubstr(":17:")));
    EXPECT_THAT(complaints,
                testing::Not(HasSubstr(":20: an instant price is kept under the level before its step: 0")));
}

TEST(PackerTest, ExpandsShorthandsAndGivesTheSameBytesEveryTime) {
    // Tests three shorthands: a bare "no" that must stay text instead of becoming a boolean, a map
    // of units in place of a list, and a merge key that takes over the units but not the faction.
    constexpr const char* yaml = R"(
FleetDefinition:
  patrol: &patrol {faction: no, units: {patrol: 2, raid: 0}}
  raid: {<<: *patrol, faction: "Überfall"}
)";
    const Bytes package = PackDefinitions(yaml);
    EXPECT_EQ(package, PackDefinitions(yaml));

    auto database = Make<DefinitionDatabase>();
    LoadPackage(*database, package);
    EXPECT_EQ(database->FindData<FleetDefinitionData>("patrol")->Faction, "no");
    auto raid = database->FindData<FleetDefinitionData>("raid");
    EXPECT_EQ(raid->Faction, "Überfall");
    ASSERT_EQ(raid->Units.size(), 2);
    EXPECT_EQ(raid->Units[1]->Item, "raid");
    // An amount of zero is kept as an entry and not dropped as if it were unset.
    EXPECT_EQ(raid->Units[1]->Amount, 0);
}

}  // namespace
}  // namespace Brask
