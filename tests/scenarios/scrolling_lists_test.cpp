#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "devserver/dev_server.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"
#include "devserver/game_backend.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

class ScrollingLists;
struct ListCase;
void PrintTo(const ListCase& list, std::ostream* out);

/// A list as a player reaches it: how it is opened and filled, the state that shows it, the scrolling list itself and
/// a row that it shows once it is filled.
struct ListCase {
    const char* Name;
    void (ScrollingLists::*Open)();
    const char* State;
    const char* List;
    const char* Row;
};

void PrintTo(const ListCase& list, std::ostream* out) {
    *out << list.Name;
}

/// The lists that a player scrolls with a mouse's wheel, each filled beyond its view as a player of some days fills
/// it: a notch of the wheel brings the next row up whole, whatever the rows' height, or brings the list to its end.
class ScrollingLists : public GameScenario, public testing::WithParamInterface<ListCase> {
public:
    void OpenMail() {
        SendReports(12);
        // The mailbox opens on the tab of what is unread, so the player opens it once the badge counts the reports.
        const auto unread = [] {
            const auto count = Engine::SceneObject::Find("Hud/Menus/Mail/UnreadMail/Dot/Count");
            return count ? count->GetComponent<Engine::CanvasText>()->Text() : String("(no badge)");
        };
        ASSERT_TRUE(Await([&] { return unread() == "12"; })) << unread() << Log();
        Navigate("open_mail");
    }
    void OpenBuildList() {
        ASSERT_TRUE(Services()
                        .GetProvider<INavigationService>()
                        ->GetActiveNavigationState<PlayerBaseNavState>()
                        ->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    }
    void OpenUnalignedBoard() { Navigate("open_unaligned_leaderboard"); }
    void OpenOperations() { OpenTasksAndOps("ShowOperations"); }
    void OpenInventory() { Navigate("open_inventory"); }
    void OpenAlliances() {
        // Pilots of the player's side found alliances open to all, which the list recommends.
        m_server.Invoke([&] {
            for (int i = 0; i < 8; ++i) {
                CreateAllianceRequestData request;
                request.DisplayName = fmt::format("WNG{}", i);
                request.Description = "Pilots who fly together";
                request.AllianceMembershipStatus = AllianceMembershipStatus::Open;
                const auto created = m_server.Game().AlliancesOf(fmt::format("pilot_{:02}", i)).Create(request);
                EXPECT_EQ(created->AllianceCreationOutcome,
                          AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
            }
        });
        Navigate("open_alliances_hub");
        Step(10);
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_alliance_list"));
    }

protected:
    void EnterGame() {
        // A crowd of players of the player's side in no alliance, for the boards of players.
        m_server.Invoke([&] {
            for (int i = 0; i < 24; ++i) {
                m_server.Game().Live().AddPlayer(fmt::format("pilot_{:02}", i), "Dominion",
                                                 fmt::format("Pilot {:02}", i), "");
            }
        });
        EnterGameAs("Kestrel", "Dominion");
        ReadGuidance();
    }
    void Navigate(const char* transition) {
        const auto navigation = Services().GetProvider<INavigationService>();
        if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
        navigation->HandleNavigationRequest(String(transition));
    }
    /// One of the lists of the tasks and operations hub, from its landing page.
    void OpenTasksAndOps(const char* list) {
        Navigate("open_tasks_and_ops");
        ASSERT_TRUE(Await([] { return IsIn("global", "Tasks And Ops Lists"); })) << StateOf("global") << Log();
        ASSERT_TRUE(Await([] { return Model("TasksAndOps.Events") != nullptr; })) << Log();
        Step(5);
        Services().GetProvider<IUIActionRegistry>()->TriggerAction(list);
    }
    /// Reports of fights, as many as a player finds after a day away.
    void SendReports(int count) {
        const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            for (int i = 0; i < count; ++i) {
                DevServer::Mail mail;
                mail.Type = "pveBattleResult";
                mail.CreatedAt = game.Live().CurrentTime() - i * 60'000;
                mail.ExpiresAt = mail.CreatedAt + 3'600'000;
                mail.Gifts["crystals"] = 10;
                game.Mail().Send(player, std::move(mail));
            }
        });
    }
};

TEST_P(ScrollingLists, ANotchOfTheWheelBringsTheNextRowUpWhole) {
    const ListCase& list = GetParam();
    EnterGame();
    ASSERT_NO_FATAL_FAILURE((this->*list.Open)());
    ASSERT_TRUE(Await([&] { return (IsIn("global", list.State) || IsIn("base", list.State)) && CanSee(list.Row); }))
        << StateOf("global") << " / " << StateOf("base") << Log();
    ReadGuidance();
    AwaitRest(list.Row);
    EXPECT_TRUE(ANotchBringsTheNextRowUp(list.List));
    SaveScreenshot(fmt::format("scrolling_list_{}", list.Name));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ScrollingLists,
    testing::Values(ListCase{"Mail", &ScrollingLists::OpenMail, "Mailbox", "MailListMenu/Body/Mailbox/Mails",
                             "MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)"},
                    ListCase{"BuildList", &ScrollingLists::OpenBuildList, "PurchaseBuildingMenu",
                             "PurchaseBuildingMenu/Card/List", "PurchaseBuildingMenu/Card/CloseButton"},
                    ListCase{"PlayersBoard", &ScrollingLists::OpenUnalignedBoard, "Unaligned Leaderboard",
                             "UnalignedPlayersLeaderboardMenu/Body/Board/Rows",
                             "UnalignedPlayersLeaderboardMenu/Body/Board/Rows/RowList/PlayerRow(Clone)"},
                    ListCase{"Operations", &ScrollingLists::OpenOperations, "Tasks And Ops Lists",
                             "TasksOperationsMenu/Body/List/Events",
                             "TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)"},
                    ListCase{"Inventory", &ScrollingLists::OpenInventory, "Inventory Store",
                             "InventoryMenu/Header/Items", "InventoryMenu/Header/Items/Rows/ItemRow(Clone)"},
                    ListCase{"Alliances", &ScrollingLists::OpenAlliances, "Alliance List",
                             "AllianceSearchMenu/Body/Content/AllianceScrollView",
                             "AllianceSearchMenu/Body/Content/AllianceScrollView/Rows/AllianceRow(Clone)"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Brask
