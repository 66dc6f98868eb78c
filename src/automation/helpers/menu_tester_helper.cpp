/*
 * Walks a test through the player's menus by clicking buttons by name or path and waiting for
 * panels and navigation states. Short open and close steps are shared by the longer walks, which
 * add the tabs and buttons of one menu. No state is kept between calls, so a walk relies on its
 * first button being on screen. Walks end with a wait for the closed screen to go or for the
 * view's own controls to return, so that the next one does not start over a closing panel.
 */
#include "automation/helpers/menu_tester_helper.h"

#include "automation/game_side_handlers.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "engine/scene/scene_object.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

constexpr const char* ChatClosed = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND";

/// Waits until the control at the path can be pressed: the chat is one panel whose open and closed forms take turns.
void WaitUntilReady(const String& path) {
    Taf::TAF::PollUntil("ready " + path, [path] {
        // An object that is not found counts as not ready, so the poll goes on instead of failing.
        const auto object = Engine::SceneObject::Find(path);
        return object && GameSideHandlers::IsSelectableReady(object);
    });
}

}  // namespace

void MenuTesterHelper::OpenProfile() {
    TAFBrask::ClickButton("btn_PlayerActions");
    TAFBrask::WaitForPanelLoaded("PlayerProfileMenu");
}

void MenuTesterHelper::CloseProfile() {
    TAFBrask::ClickButton("PlayerProfileMenu/TitleBar/CloseButton");
    TAFBrask::WaitForPanelUnloaded("PlayerProfileMenu");
}

// Has no closing counterpart: its callers leave through a button of the menu and wait for MoreMenu
// to unload themselves.
void MenuTesterHelper::OpenMore() {
    OpenProfile();
    TAFBrask::ClickButton("MoreButton");
    TAFBrask::WaitForPanelLoaded("MoreMenu");
}

void MenuTesterHelper::OpenTasksOperations() {
    TAFBrask::WaitForPanelLoaded("TasksOperationsHUD");
    TAFBrask::ClickButton("TasksOperationsHUD/Background");
    TAFBrask::WaitForPanelLoaded("TasksOperationsMenu");
    // The HUD and the menu replace each other, so opening is complete only when the HUD has gone
    // too.
    TAFBrask::WaitForPanelUnloaded("TasksOperationsHUD");
}

// Does not wait for the HUD to come back; the next OpenTasksOperations does that before it clicks.
void MenuTesterHelper::CloseTasksOperations() {
    TAFBrask::ClickButton("Close");
    TAFBrask::WaitForPanelUnloaded("TasksOperationsMenu");
}

void MenuTesterHelper::OpenMail() {
    TAFBrask::ClickButton("HudButton_Mail");
    TAFBrask::WaitForPanelLoaded("MailListMenu");
}

void MenuTesterHelper::CloseMail() {
    TAFBrask::ClickButton("MailListMenu/TitleBar/btn_Close");
    TAFBrask::WaitForPanelUnloaded("MailListMenu");
}

// Opens the menu anew for each of its four tabs, since each pass ends with the menu gone.
void MenuTesterHelper::TestTasksAndOperations() {
    OpenTasksOperations();
    TAFBrask::ClickButton("ConflictEvents");
    CloseTasksOperations();

    // The special projects' screen leaves the tasks menu behind, so the next tab opens it again.
    OpenTasksOperations();
    TAFBrask::ClickButton("SpecialProjects");
    TAFBrask::ClickButton("SpecialProjectsTemplate(Clone)/ActionButton");
    TAFBrask::WaitForPanelLoaded("EventsSpecialProjectsMenu");
    TAFBrask::ClickButton("ViewButton");
    TAFBrask::ClickButton("PrizeCategory(Clone)/TopList/ExpandButton/Expand");
    Taf::TAF::Sleep(1.0f);
    TAFBrask::ClickButton("btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("EventsSpecialProjectsMenu");

    OpenTasksOperations();
    TAFBrask::ClickButton("LeadershipEvents");
    CloseTasksOperations();

    OpenTasksOperations();
    TAFBrask::ClickButton("Operations");
    // Leaves by the side tab's own button instead of CloseTasksOperations, so the wait for the
    // unload is repeated here.
    TAFBrask::ClickButton("SideTab/Close");
    TAFBrask::WaitForPanelUnloaded("TasksOperationsMenu");

    // No further opening follows that would wait for the HUD, so the walk does it before it
    // returns.
    TAFBrask::WaitForPanelLoaded("TasksOperationsHUD");
}

void MenuTesterHelper::TestMail() {
    OpenMail();
    CloseMail();
}

void MenuTesterHelper::TestLeadershipEvent() {
    OpenMore();
    TAFBrask::ClickButton("MoreMenu/Buttons/LeadershipEvent");
    TAFBrask::WaitForPanelLoaded("EventsFactionLeadershipMenu");
    // The close button's bare name below is shared by several screens, so MoreMenu has to be gone
    // before the tabs and that button are clicked.
    TAFBrask::WaitForPanelUnloaded("MoreMenu");
    TAFBrask::ClickButton("BecomeTheTab/Off/btn_TabChatOff");
    TAFBrask::ClickButton("PrizetrackTab/Off/btn_TabChatOff");
    TAFBrask::ClickButton("LeaderboardTab/Off/btn_TabChatOff");
    TAFBrask::ClickButton("btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("EventsFactionLeadershipMenu");
}

void MenuTesterHelper::TestBuffsList() {
    OpenProfile();
    TAFBrask::ClickButton("BuffsButton");
    // The buffs screen takes the profile's place, so CloseProfile is not called in this walk.
    TAFBrask::WaitForPanelUnloaded("PlayerProfileMenu");
    TAFBrask::WaitForNavStateEnter("Globally Accessible Menus>Active Buffs");
    TAFBrask::WaitForPanelLoaded("ActiveBuffsMenu");
    TAFBrask::ClickButton("btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("ActiveBuffsMenu");
}

void MenuTesterHelper::TestAbout() {
    OpenMore();
    // The button carries the name of the panel that it opens.
    TAFBrask::ClickButton("AboutMenu");
    TAFBrask::WaitForPanelLoaded("AboutMenu");
    TAFBrask::WaitForPanelUnloaded("MoreMenu");
    TAFBrask::ClickButton("btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("AboutMenu");
}

// Reaches the same InventoryMenu as TestInventoryMenu, but from the currency bar.
void MenuTesterHelper::TestResources() {
    TAFBrask::ClickButton("CurrencyBar/Chromium/ResourcesButton");
    TAFBrask::WaitForNavStateEnter("Globally Accessible Menus>Inventory");
    TAFBrask::WaitForPanelLoaded("InventoryMenu");
    TAFBrask::ClickButton("InventoryMenu/Header/CloseButton");
    TAFBrask::WaitForPanelUnloaded("InventoryMenu");
}

void MenuTesterHelper::TestSupport() {
    OpenProfile();
    TAFBrask::ClickButton("SendFeedbackToDevButton");
    // The message box comes up with the profile still open behind it, so the box is closed first
    // and the profile after it.
    BraskTestHelper::CloseGenericMessageBox();
    CloseProfile();
}

void MenuTesterHelper::TestInventoryMenu() {
    // The button has the same name as the panel, as with AboutMenu; the close button is therefore
    // given by its full path.
    TAFBrask::ClickButton("InventoryMenu");
    TAFBrask::WaitForNavStateEnter("Inventory");
    TAFBrask::ClickButton("InventoryMenu/Header/CloseButton");
    TAFBrask::WaitForPanelUnloaded("InventoryMenu");
}

void MenuTesterHelper::TestGovernanceMenu() {
    TAFBrask::ClickButton("HudButton_Governance");
    TAFBrask::WaitForNavStateEnter("GovernanceHub");
    TAFBrask::ClickButton("GovernanceHubMenu/TitleBar/CloseButton");
    TAFBrask::WaitForPanelUnloaded("GovernanceHubMenu");
}

void MenuTesterHelper::TestChat() {
    // Opening and closing only swap forms inside ChatMenu, so there is no panel load or unload to
    // wait for.
    TAFBrask::ClickButton(ChatClosed);
    TAFBrask::ClickButton("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Title/CloseButton");
    // Closed again once its bar can open it anew.
    WaitUntilReady(ChatClosed);
}

}  // namespace Brask::Automation
