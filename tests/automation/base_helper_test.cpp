#include <gmock/gmock.h>

#include "automation/helpers/base_test_helper.h"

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

}  // namespace
}  // namespace Brask::Automation
