#include <gmock/gmock.h>

#include "automation/helpers/ftue_test_helper.h"
#include "core/error.h"
#include "definitions/definition_database.h"
#include "support/game/definition_packages.h"
#include "taf/outcomes.h"

namespace Brask::Automation {
namespace {

using Names = std::vector<String>;

TEST(FTUETestHelper, ReorderingPutsTheFirstTaskDirectlyBeforeTheSecond) {
    const struct {
        const char* Case;
        Names List;
        const char* Moved;
        const char* Before;
        Names Expected;
    } cases[] = {
        {"listed by name, the rush task after its select task", {"a", "b"}, "b", "a", {"b", "a"}},
        {"further back", {"a", "b", "c", "d"}, "d", "b", {"a", "d", "b", "c"}},
        // The script's own order, which the tasks are loaded in: nothing to move.
        {"already directly before", {"a", "b", "c"}, "a", "b", {"a", "b", "c"}},
        {"before, with others between", {"a", "x", "b", "c"}, "a", "b", {"x", "a", "b", "c"}},
    };
    for (const auto& each : cases) {
        Names list = each.List;
        EXPECT_EQ(FTUETestHelper::ReOrderEventList(list, each.Moved, each.Before), each.Expected) << each.Case;
    }
    Names list = {"a", "b"};
    EXPECT_THROW(FTUETestHelper::ReOrderEventList(list, "a", "missing"), OutOfRangeError);
    EXPECT_THROW(FTUETestHelper::ReOrderEventList(list, "missing", "a"), OutOfRangeError);
    EXPECT_EQ(list, Names({"a", "b"})) << "a failed move changes nothing";
}

// Every task at which the helper acts is a task of the script that the content holds, and a name that the script
// lacks fails the run before anything is played.
TEST(FTUETestHelper, EachStepNamesATaskOfTheScript) {
    const auto definitions = Make<DefinitionDatabase>();
    LoadPackage(*definitions, PackStarterDefinitions());
    const Names tasks = FTUETestHelper::FTUETaskNames(*definitions);
    ASSERT_FALSE(tasks.empty());
    EXPECT_NO_THROW(FTUETestHelper::CheckSteps(tasks));

    for (const String& step : FTUETestHelper::StepTaskNames()) {
        Names without = tasks;
        std::erase(without, step);
        try {
            FTUETestHelper::CheckSteps(without);
            ADD_FAILURE() << "no failure without " << step;
        } catch (const Taf::TestFailedException& failure) {
            EXPECT_THAT(failure.Message(), testing::HasSubstr(step.Str()));
        }
    }
}

}  // namespace
}  // namespace Brask::Automation
