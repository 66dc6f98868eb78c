#pragma once

// Walks the game's menus from the main HUD of a logged-in player: opens a menu, looks at its tabs and closes it
// again, by the adapter's clicks and waits. Test thread only; each step fails the way its command fails.
//
//     MenuTesterHelper::TestMail();       // the mail list opens and closes
//     MenuTesterHelper::OpenProfile();    // ... and later CloseProfile()

namespace Brask::Automation {

class MenuTesterHelper {
public:
    MenuTesterHelper() = delete;

    static void OpenProfile();
    static void CloseProfile();
    /// The profile, then its More menu.
    static void OpenMore();
    /// From the HUD's tasks card, which must show, to the tasks and operations menu, which replaces it.
    static void OpenTasksOperations();
    static void CloseTasksOperations();
    static void OpenMail();
    static void CloseMail();

    /// Every tab of the tasks and operations menu, the special projects' prize list among them.
    static void TestTasksAndOperations();
    static void TestMail();
    static void TestLeadershipEvent();
    static void TestBuffsList();
    static void TestAbout();
    static void TestResources();
    static void TestSupport();
    static void TestInventoryMenu();
    static void TestGovernanceMenu();
    static void TestChat();
};

}  // namespace Brask::Automation
