#include <gmock/gmock.h>

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "components/messages/players.h"
#include "processors/processor_fixture.h"

namespace Brask::Automation {
namespace {

TEST(BaseTestHelper, AMaterialTypeNamesItsCommonItemByWhatFollowsItsFirstUnderscore) {
    for (const auto& [type, item] :
         std::vector<std::pair<String, String>>{{"mat_alloy", "material_alloy_common"},
                                                {"mat_dark_matter", "material_dark_matter_common"},
                                                {"alloy", "material_alloy_common"}}) {
        EXPECT_EQ(BaseTestHelper::MaterialItemName(type), item) << type;
    }
}

class BaseHelperTest : public ProcessorFixture {
protected:
    BaseHelperTest() { BraskTestHelper::SetServices(Services); }
    ~BaseHelperTest() override { BraskTestHelper::SetServices(nullptr); }

    void Faction(const char* faction) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.Faction = faction; });
             })});
    }
};

// Tests name a building by its short name or by its template's; the prefix is the player's faction's.
TEST_F(BaseHelperTest, ABuildingsTemplateNameTakesThePlayersFactionUnlessTheNameHasIt) {
    const struct {
        const char* faction;
        const char* name;
        const char* complete;
    } cases[] = {
        {"Dominion", "Xenthar Gas", "bld_dominion_xenthar_gas"},
        {"Insurgency", "Xenthar Gas", "bld_insurgent_xenthar_gas"},
        {"None", "Cantina", "bld_insurgent_cantina"},
        {"Dominion", "bld_dominion_cantina", "bld_dominion_cantina"},
        {"Insurgency", "bld_insurgent_Shipyard", "bld_insurgent_Shipyard"},  // unchanged, letter case too
        {"dominion", "Cantina", "bld_insurgent_cantina"},                   // faction texts compare exactly
    };
    for (const auto& c : cases) {
        Faction(c.faction);
        EXPECT_EQ(BaseTestHelper::PrefixBuildingName(c.name), c.complete) << c.faction << " " << c.name;
    }
}

}  // namespace
}  // namespace Brask::Automation
