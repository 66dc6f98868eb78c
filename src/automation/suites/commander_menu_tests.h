#pragma once

// The commander screens of a logged-in test user: the academy with its upgrade and recruit screens, a commander's
// skill trees (reset, spend a point, reset again), and leaving the skill trees screen by screen with the back button.
//
//     tools/taf-host --bin build/dev/bin --filter "+n=CommanderSkillTreeMenu"
//     tools/taf-host --bin build/dev/bin --filter "+n=CommanderSkillTreeMenuBackButton"

#include <vector>

#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class CommanderExpertiseTest {
public:
    /// One skill tree of the commander screen, as its models show it.
    struct SkillTreeRecord {
        String Name;
        /// The name of the tree's interface asset.
        String UiPrefab;
        /// Points spent in the tree.
        int32_t SkillPoints = 0;
    };

    void CommanderSkillTreeMenu();

    /// Game-thread call: asks the server to give back the points spent in the tree.
    static void ResetCommanderSkillTree(const String& skillTreeName);
    static void WaitForSkillTreeToHavePointValue(int32_t index, int32_t pointValue);
    /// Game thread: the points spent in the tree at `index`.
    static int32_t GetSkillTreePointValue(int32_t index);
    /// Game-thread call: the template of the first node of the tree, in the tree's order, whose blocked state is
    /// `blockedStatus`; empty when there is none.
    static String FindFirstNodeWithBlockedStatus(int32_t treeIndex, bool blockedStatus);
    static std::vector<SkillTreeRecord> ReadSkillTrees();

    /// From the last tree to the first: open its tab and reset it when points are spent in it.
    static void ResetSpentTrees();
    /// Makes sure the commander has 3 skill points or more.
    static void EnsureSkillPoints();
    /// Opens the first blocked or open node of the first tree.
    static void ClickNode(bool blockedStatus);

    static void DescribeTests(Taf::SuiteTable<CommanderExpertiseTest>& table);
};

class CommanderAcademyMenuTest {
public:
    void CommanderAcademyMenu();

    static void DescribeTests(Taf::SuiteTable<CommanderAcademyMenuTest>& table);

private:
    /// The cantina's commanders button, up to the commander list.
    static void OpenAcademy();
};

class BackButtonTest {
public:
    void CommanderSkillTreeMenuBackButton();

    static void DescribeTests(Taf::SuiteTable<BackButtonTest>& table);
};

}  // namespace Brask::Automation
