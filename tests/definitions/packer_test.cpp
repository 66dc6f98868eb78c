#include "components/definitions.h"
#include "definitions/definition_database.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

using testing::HasSubstr;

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
    EXPECT_THAT(ComplaintsAbout("BuffSet:\n  a: {}\n b: {}"), HasSubstr("definitions.yaml:3: "));
}

TEST(PackerTest, ExpandsShorthandsAndGivesTheSameBytesEveryTime) {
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
    EXPECT_EQ(raid->Units[1]->Amount, 0);
}

}  // namespace
}  // namespace Brask
