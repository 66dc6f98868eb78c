#include <gtest/gtest.h>

#include "network/view/visibility_service.h"

namespace Brask {
namespace {

// A sector stays shown while anything that added it still holds it; a removal of one never added changes nothing.
TEST(VisibilityServiceTest, ASectorStaysVisibleUntilItsLastHolderRemovesIt) {
    struct Step {
        bool Add;
        const char* Sector;
        bool AVisible, BVisible;
    };
    const Step steps[] = {
        {true, "a", true, false},  {true, "a", true, false},   {false, "b", true, false},
        {false, "a", true, false}, {false, "a", false, false}, {false, "a", false, false},
        {true, "a", true, false},  {true, "b", true, true},    {false, "b", true, false},
    };
    VisibilityService visibility;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        if (step.Add) {
            visibility.AddVisibleSector(EntityId(step.Sector));
        } else {
            visibility.RemoveVisibleSector(EntityId(step.Sector));
        }
        EXPECT_EQ(visibility.IsSectorVisible(EntityId("a")), step.AVisible);
        EXPECT_EQ(visibility.IsSectorVisible(EntityId("b")), step.BVisible);
    }
}

}  // namespace
}  // namespace Brask
