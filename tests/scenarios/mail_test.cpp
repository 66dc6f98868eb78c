#include <array>
#include <set>

#include <gmock/gmock.h>

#include "components/definitions/shared.h"
#include "components/messages/fleets.h"
#include "components/messages/mail.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/world/i_game_camera.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/battle_reports.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/mailboxes.h"
#include "devserver/game/project_orders.h"
#include "devserver/game/rally_orders.h"
#include "devserver/game/store_orders.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/world_mails.h"
#include "devserver/game_backend.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/stomp/i_websocket_service.h"
#include "screens/social/mail_data_provider.h"
#include "screens/social/mail_processor.h"
#include "services/game/inventory/i_inventory_service.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

#include "scenarios/social_scenario.h"
#include "support/game/server_battles.h"
#include "support/heard_sounds.h"

namespace Brask {
namespace {

/// The mailbox against the dev server, with mail that the server sends as its game rules do.
class MailScenario : public SocialScenario {
protected:
    /// A task's dialogue and its tutorial may open over the base as the game starts; both are read to their end.
    void ReadDialogues() {
        constexpr const char* Next = "DialogueMenu/Box/Buttons/NextButton";
        constexpr const char* Tutorial = "TutorialPanel/Card/AdvanceTutorialButton";
        for (int line = 0; line < 20 && !IsIn("global", "Closed"); ++line) {
            if (IsIn("global", "Dialogue") && CanSee(Next)) Tap(Next);
            Step(10);
        }
        // The tutorial that the first task's dialogue leaves open.
        for (int page = 0; page < 5 && CanSee(Tutorial); ++page) {
            Tap(Tutorial);
            Step(10);
        }
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    }
    /// Waits for the toast that mail just sent raises as it arrives, as soon as no loading screen stands in its way:
    /// a button takes no tap while a panel opens, so a player who taps the mail button sees the toast first.
    [[nodiscard]] bool AwaitItsToast() { return AwaitWidget("ToastMenu/Toast"); }
    static std::string PlayerId() { return Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(); }
    /// A battle report with loot, sent now.
    std::string SendReport(int64_t crystals) {
        std::string id;
        const std::string player = PlayerId();
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            DevServer::Mail mail;
            mail.Type = "pveBattleResult";
            mail.CreatedAt = game.Live().CurrentTime();
            mail.ExpiresAt = mail.CreatedAt + 3'600'000;
            mail.Gifts["crystals"] = crystals;
            id = game.Mail().Send(player, std::move(mail));
        });
        return id;
    }
    /// The player's mails on the server, besides those of the prize-track tiers that a project's points reach.
    size_t MailsOnServer() {
        size_t count = 0;
        const std::string player = PlayerId();
        m_server.Invoke([&] {
            for (const auto& mail : m_server.Game().Mail().Of(player)) {
                count += mail.Type != DevServer::GameBackend::PrizeTierMailType;
            }
        });
        return count;
    }
    /// One side's fleet in a fight between players: its owner (the local player by `PlayerId()`), and its ships.
    struct FightingFleet {
        std::string Owner;
        const char* Ship;
        int64_t Count;
    };
    /// The fleets meet at Velmora's first node, `others` being made players first (id, faction, name); the fight is
    /// fought on the server's clock until its report comes, and the player opens it. Returns the node's template.
    std::string FightAtVelmoraAndOpenTheReport(const std::vector<std::array<const char*, 3>>& others,
                                               const std::vector<FightingFleet>& fleets) {
        std::string nodeTemplate;
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            for (const auto& [id, faction, name] : others) world.AddPlayer(id, faction, name, "");
            const auto node = world.Galaxy()->GetSectorByTemplate(String("sec_velmora"))->SpaceNodes.front();
            nodeTemplate = node->Template.Str();
            for (const FightingFleet& fleet : fleets) {
                auto params = Make<FleetCreateParamsData>();
                params->CommanderId = RuntimeEntityRef(EntityId(world.FindPlayer(fleet.Owner)->Commanders.front()->Id));
                params->Units = {{fleet.Ship, fleet.Count}};
                DevServer::FleetOrders(world, fleet.Owner).Launch(node->Id.Str(), *params);
            }
        });
        m_server.HoldClock();
        for (int second = 0; second < 600 && MailsOnServer() == 0; ++second) {
            m_server.AdvanceClock(std::chrono::seconds(1));
            Step(2);
        }
        EXPECT_EQ(MailsOnServer(), 1u) << "the fight's report; " << Log();
        EXPECT_TRUE(AwaitNewestMailOnClient()) << Log();
        ReadDialogues();
        Tap("Hud/Menus/Mail/HudButton_Mail");
        EXPECT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        EXPECT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
        return nodeTemplate;
    }
    /// On the server's thread: Wren, of the player's side, calls a faction rally on another planet of her home sector
    /// with two starfighters, and the player joins it with two of their own. Returns the rally's id, or none.
    static std::string WrensRallyThePlayerJoins(DevServer::LiveWorld& world, const std::string& player) {
        const auto leader = world.AddPlayer("wren", "Dominion", "Wren", "");
        DevServer::DebugOrders(world, "wren").GrantItem("con_faction_rally", 1);
        std::string target;
        for (const auto& node : leader->HomeSpaceNode->Sector()->SpaceNodes) {
            if (node != leader->HomeSpaceNode && node->IsPlanet && target.empty()) target = node->Id.Str();
        }
        const auto fleetOf = [&](const std::string& id) {
            FleetCreateParamsData made;
            made.CommanderId = RuntimeEntityRef(EntityId(world.FindPlayer(id)->Commanders.at(0)->Id));
            made.Units.Set("ship_dominion_starfighter", 2);
            return made;
        };
        const auto created =
            DevServer::RallyOrders(world, "wren").CreateWithNewFleet(target, RallyType::Faction, fleetOf("wren"));
        if (created->Outcome != RallyOperationOutcome::Success) return {};
        const std::string rally = created->RallyId.ToString().Str();
        const auto joined = DevServer::RallyOrders(world, player).JoinWithNewFleet(rally, fleetOf(player));
        return joined->Outcome == RallyOperationOutcome::Success ? rally : std::string();
    }
    size_t GiftsOnServer(const std::string& id) {
        size_t gifts = 0;
        const std::string player = PlayerId();
        m_server.Invoke([&] {
            if (const auto mail = m_server.Game().Mail().Find(player, id)) gifts = mail->Gifts.size();
        });
        return gifts;
    }
    static int64_t Held(const char* item) {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), item);
    }
    static Ref<MailDataProvider> Mail() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<MailDataProvider>();
    }
    static Ref<RuntimeEntity> Entity(const std::string& id) {
        return Services().EntityManager()->GetEntity(EntityId(String(id)));
    }
    static String Text(std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); }
    /// Whether a widget is shown, whether or not a tap would reach it.
    static bool Shows(const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    }
    /// Waits until the newest mail on the server has reached the client's mail processor, whose list the mailbox
    /// shows. The mailbox chooses its opening tab once, from the unread mail that it holds as it opens, so a mail that
    /// comes a moment later is listed behind a tab that is not shown.
    [[nodiscard]] bool AwaitNewestMailOnClient() {
        std::string newest;
        const std::string player = PlayerId();
        m_server.Invoke([&] {
            const auto mails = m_server.Game().Mail().Of(player);
            if (!mails.empty()) newest = mails.back().Id;
        });
        const auto processor = Services().EntityManager()->GetProcessor<MailProcessor>();
        return !newest.empty() && processor && Await([&] {
            return std::ranges::any_of(processor->MailUIProviders(), [&](const auto& mail) {
                return mail->MailEntity()->UniqueId().Id().Str() == newest;
            });
        });
    }
    /// Opens the mailbox from the HUD, once the newest mail has reached the client, and the mail at the top of its
    /// list, the newest.
    void OpenNewestMail() {
        ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
        ReadDialogues();
        Tap("Hud/Menus/Mail/HudButton_Mail");
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    }
    /// The text of a label once it is shown, or empty.
    [[nodiscard]] bool AwaitText(const std::string& path, std::string_view text) {
        return Await([&] { return Engine::SceneObject::Find(path) && Text(path) == text; });
    }
    /// How many rows a list of the open mail shows.
    static int Rows(const std::string& list) {
        const auto shown = Engine::SceneObject::Find(list);
        int rows = 0;
        for (const auto& child : shown ? shown->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            rows += child->ActiveInHierarchy() ? 1 : 0;
        }
        return rows;
    }
    /// Where a widget lies on the screen.
    static Engine::Rect Area(std::string_view path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    }
};

TEST_F(MailScenario, AReportsToastLeavesTheOpenCommanderDetailsTitleInView) {
    EnterTheGame();
    ReadDialogues();
    // The HUD's commander details, and the full card of a commander that its "Skills" opens: each has its title at
    // its top.
    constexpr const char* Details =
        "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/"
        "CommanderOpenDetailButton_VISBOUND";
    ASSERT_TRUE(AwaitWidget(Details)) << Log();
    Tap(Details);
    ASSERT_TRUE(Await([] { return IsIn("global", "MainHud Commander Details"); })) << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("MainHudCommanderDetails/Header/CommanderCloseDetailButton_VISBOUND")) << Log();
    SendReport(40);
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    Step(5);
    SaveScreenshot("toast_over_commander_details");
    const auto toast = Area("ToastMenu/Toast");
    EXPECT_FALSE(toast.Overlaps(Area("MainHudCommanderDetails/Header")))
        << "the toast reaches " << toast.Max().y << ", the title starts at "
        << Area("MainHudCommanderDetails/Header").Min().y;
    EXPECT_FALSE(toast.Overlaps(Area("Hud/TopBar"))) << "the toast lies over the HUD's top bar";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(MailScenario, APrizeTiersToastSetsItsTitleAboveItsLinesOfRewards) {
    EnterTheGame();
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        DevServer::Mail mail;
        mail.Type = DevServer::GameBackend::PrizeTierMailType;
        mail.Content["PrizetrackMail"] = {{"prize_level", "txt_prize_tier_silver"},
                                          {"reward_granted", "reward_conflict_tier_2"},
                                          {"points_earned", 300.0}};
        mail.Content["SimpleMail"] = {{"body", "txt_mail_prize_tier_body"}, {"localize", true}};
        mail.CreatedAt = game.Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        game.Mail().Send(player, std::move(mail));
    });
    ASSERT_TRUE(AwaitItsToast()) << Log();
    ASSERT_TRUE(Await([] { return Text("ToastMenu/Toast/Title").Str().starts_with("Prize track"); }))
        << Text("ToastMenu/Toast/Title");
    ASSERT_TRUE(Await([] { return Text("ToastMenu/Toast/Message").Str().find('\n') != std::string::npos; }))
        << "the rewards take a line each: " << Text("ToastMenu/Toast/Message");
    const String rewards = Text("ToastMenu/Toast/Message");
    Step(5);
    SaveScreenshot("prize_tier_toast");
    const auto toast = Area("ToastMenu/Toast");
    const auto title = Area("ToastMenu/Toast/Title");
    const auto message = Area("ToastMenu/Toast/Message");
    // Every line the message draws lies inside its own rectangle, which lies under the title's and inside the toast.
    const auto text = UiDriver::Find<Engine::CanvasText>("ToastMenu/Toast/Message");
    ASSERT_TRUE(text);
    EXPECT_GE(message.Height + 0.5f, text->PreferredHeight()) << "the message's lines reach past its rectangle";
    EXPECT_FALSE(title.Overlaps(message)) << "title " << title.Min().y << "-" << title.Max().y << ", message "
                                          << message.Min().y << "-" << message.Max().y;
    EXPECT_GE(title.Min().y, message.Max().y - 0.5f) << "the title stands above the message";
    for (const auto& [name, area] : {std::pair{"title", title}, std::pair{"message", message}}) {
        EXPECT_GE(area.Min().y, toast.Min().y - 0.5f) << name << " reaches below the toast";
        EXPECT_LE(area.Max().y, toast.Max().y + 0.5f) << name << " reaches above the toast";
    }

    // The open mail shows the tier, the points that reached it, what the tier gave, as its toast did, and the default
    // header of a text without its own.
    Tap("ToastMenu/Toast");
    OpenNewestMail();
    ASSERT_TRUE(AwaitText("PrizeTrackWidget(Clone)/Points/Value", "300")) << Log();
    EXPECT_EQ(Text("PrizeTrackWidget(Clone)/Tier/Value"),
              Services().GetProvider<ILocalizationService>()->Translate("txt_prize_tier_silver"));
    EXPECT_EQ(Text("PrizeTrackWidget(Clone)/Reward/Value"), rewards);
    EXPECT_TRUE(Shows("PrizeTrackWidget(Clone)/Reward/Value"));
    // The rewards, a line each, begin level with their caption: the first of them reads beside it, not a line above.
    const auto textTop = [](const std::string& path) {
        const auto label = UiDriver::Find<Engine::CanvasText>(path);
        const auto area = Area(path);
        const float height = std::min(label->PreferredHeight(), area.Height);
        switch (label->GetAlignment()) {
            case Engine::Alignment::UpperLeft:
            case Engine::Alignment::UpperCenter:
            case Engine::Alignment::UpperRight: return area.Max().y;
            case Engine::Alignment::LowerLeft:
            case Engine::Alignment::LowerCenter:
            case Engine::Alignment::LowerRight: return area.Min().y + height;
            default: return area.Center().y + height / 2;
        }
    };
    Step(5);
    EXPECT_NEAR(textTop("PrizeTrackWidget(Clone)/Reward/Value"), textTop("PrizeTrackWidget(Clone)/Reward/Caption"), 2)
        << "the rewards \"" << Text("PrizeTrackWidget(Clone)/Reward/Value") << "\" begin above or below their caption";
    EXPECT_EQ(Text("SimpleWidget(Clone)/Header"), "Incoming transmission");
    // Its buttons save it and mark it unread again on the server, and undo both.
    const auto flags = [&] {
        std::pair<bool, bool> savedAndRead;
        m_server.Invoke([&] {
            const auto mails = m_server.Game().Mail().Of(player);
            savedAndRead = {mails.back().Saved, mails.back().Read};
        });
        return savedAndRead;
    };
    ASSERT_TRUE(Await([&] { return flags() == std::pair(false, true); })) << "opening the mail reads it";
    Tap("SelectedMailMenu/Body/Mail/Actions/SaveButton");
    EXPECT_TRUE(Await([&] { return flags() == std::pair(true, true); }));
    Tap("SelectedMailMenu/Body/Mail/Actions/ReadButton");
    EXPECT_TRUE(Await([&] { return flags() == std::pair(true, false); }));
    Tap("SelectedMailMenu/Body/Mail/Actions/SaveButton");
    Tap("SelectedMailMenu/Body/Mail/Actions/ReadButton");
    EXPECT_TRUE(Await([&] { return flags() == std::pair(false, true); }));
    Step(10);
    SaveScreenshot("mail_prize_tier");
}

TEST_F(MailScenario, AReportRaisesItsToastOpensIsClaimedOnceAndIsDeleted) {
    EnterTheGame();
    const int64_t before = Held("crystals");
    const std::string id = SendReport(40);

    // The toast announces it over the base, and the badge counts it.
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    EXPECT_TRUE(Await([] { return Text("ToastMenu/Toast/Title") == "Battle report"; }))
        << Text("ToastMenu/Toast/Title");
    ASSERT_TRUE(Await([] { return Text("Hud/Menus/Mail/UnreadMail/Dot/Count") == "1"; }))
        << Text("Hud/Menus/Mail/UnreadMail/Dot/Count");
    Step(10);
    SaveScreenshot("mail_toast");
    Tap("ToastMenu/Toast");
    ASSERT_TRUE(Await([] { return !CanSee("ToastMenu/Toast"); }));

    ReadDialogues();
    // The mailbox opens on the reports, where the report is the only mail.
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Mail() && Mail()->Mailbox()->MailList()->Count() == 1; })) << Log();
    EXPECT_EQ(Mail()->Mailbox()->TryGetModel<PrimitiveModel>(String("SelectedTab"))->AsString(), "ReportsTab");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    // The reports' tab counts the unread report; the inbox has nothing unread.
    EXPECT_EQ(Text("Tabs/ReportsTab/Unread/Dot/Count"), "1");
    const auto inboxDot = Engine::SceneObject::Find("Tabs/InboxTab/Unread/Dot");
    EXPECT_FALSE(inboxDot && inboxDot->ActiveInHierarchy());
    Step(10);
    SaveScreenshot("mail_mailbox");
    // Each count stands apart from the next one's name, so that "0" and "Unread reports" do not read as one.
    constexpr const char* Counts = "MailListMenu/Body/Mailbox/Counts/";
    for (const auto& [count, next] : {std::pair("UnreadInbox", "UnreadReports"), std::pair("UnreadReports", "Saved")}) {
        const float gap =
            Area(std::string(Counts) + next + "/Caption").X - Area(std::string(Counts) + count + "/Value").XMax();
        EXPECT_GE(gap, 32.0f) << count << "'s count and " << next << "'s name";
    }

    // Opened, it is read on the server.
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); }))
        << StateOf("global").Str() << " "
        << UiDriver::WhatIsHit("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton") << " "
        << (Mail()->SelectedMail()->Wrapper() != nullptr) << Log();
    ASSERT_TRUE(Await([&] { return Entity(id)->Current<MailData>()->Read; })) << Log();
    ASSERT_TRUE(AwaitWidget("SelectedMailMenu/Body/Mail/Actions/DeleteButton"));
    Step(10);
    SaveScreenshot("mail_selected");

    // The reward widget claims the loot and goes back to the mailbox; it is granted once, however often it is asked
    // for.
    constexpr const char* Claim = "RewardsWidget(Clone)/ClaimButton";
    ASSERT_TRUE(AwaitWidget(Claim)) << Mail()->SelectedMail()->Contents()->Count() << " sections; " << Log();
    EXPECT_EQ(Text("RewardsWidget(Clone)/Items/ItemRow(Clone)/Count"), "40");
    Tap(Claim);
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([&] { return !Entity(id)->ContainsData<ItemListMailData>(); })) << Log();
    ASSERT_TRUE(Await([&] { return GiftsOnServer(id) == 0; }));
    ASSERT_TRUE(Await([&] { return Held("crystals") == before + 40; })) << Held("crystals");
    // Opened again, it has nothing left to claim, and offers no claim.
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("SelectedMailMenu/Body/Mail/Actions/DeleteButton"));
    Step(10);
    EXPECT_FALSE(Engine::SceneObject::Find(Claim)) << "a claim offered over an empty attachment";
    EXPECT_EQ(Held("crystals"), before + 40);

    // Deleted from the open mail, it leaves the mailbox and the server.
    Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([&] { return MailsOnServer() == 0; })) << Log();
    ASSERT_TRUE(Await([] { return Mail()->Mailbox()->MailList()->Count() == 0; })) << Log();
    Close();
}

// The server goes away and comes back while the player reads a report: the game's connection opens again and its
// views are subscribed afresh, and the player is still in the report, which shows what it showed.
TEST_F(MailScenario, AReportStaysOpenAndWholeWhileTheServerGoesAndComesBack) {
    EnterTheGame();
    SendReport(40);
    ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str() << Log();
    constexpr const char* Count = "RewardsWidget(Clone)/Items/ItemRow(Clone)/Count";
    ASSERT_TRUE(AwaitText(Count, "40")) << Log();
    const String base = StateOf("base");

    const auto socket = Services().GetProvider<IWebsocketService>();
    m_server.Stop();
    ASSERT_TRUE(Await([&] { return !socket->HasWebsocketConnection(); })) << Log();
    Step(10);
    EXPECT_TRUE(IsIn("global", "Selected Mail")) << StateOf("global").Str();
    EXPECT_EQ(Text(Count), "40");
    SaveScreenshot("mail_report_in_an_outage");
    m_server.Start();
    ASSERT_TRUE(PassUntil([&] { return socket->HasWebsocketConnection(); }, 90)) << Log();
    // The views are subscribed afresh, and what none of them brings again is swept from the store.
    Step(400);
    EXPECT_TRUE(IsIn("global", "Selected Mail")) << StateOf("global").Str();
    EXPECT_EQ(StateOf("base"), base);
    EXPECT_TRUE(Shows(Count));
    EXPECT_EQ(Text(Count), "40");
    SaveScreenshot("mail_report_after_an_outage");
    Close();
}

// The mailbox covers the whole base: while it is open the base is not drawn and its camera stays where it was, and
// both come back as it closes.
TEST_F(MailScenario, TheBaseUnderTheMailboxIsNotDrawnUntilTheMailboxCloses) {
    EnterTheGame();
    ReadDialogues();
    const auto rig = IGameCamera::Active();
    ASSERT_TRUE(rig);
    const auto camera = rig->Camera();
    ASSERT_TRUE(camera->Enabled());

    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([&] { return !camera->Enabled(); })) << "the base is drawn under the mailbox";
    // The touch camera, which turns its camera on again whenever it finds it off, rests too.
    Step(30);
    EXPECT_FALSE(camera->Enabled()) << "the touch camera turned its camera on again under the mailbox";

    Tap("MailListMenu/TopBar/BackButton");
    ASSERT_TRUE(Await([&] { return camera->Enabled(); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([] { return CanSee("Hud/Menus/Mail/HudButton_Mail"); }));
}

// Opening the report that a toast announces ends the toast: it does not lie over the report that it told of.
TEST_F(MailScenario, OpeningAReportEndsItsToast) {
    EnterTheGame();
    ReadDialogues();
    SendReport(40);
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("SelectedMailMenu/Body/Mail/Actions/DeleteButton"));
    Step(30);
    SaveScreenshot("mail_opened_from_toast");
    EXPECT_FALSE(CanSee("ToastMenu/Toast")) << "the toast lies over the report it announced";
    // A report that tells of no battle says nothing of one.
    EXPECT_FALSE(Engine::SceneObject::Find("BattleResultWidget(Clone)"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The mail button carries a red dot with the count of unread mail while there is any; reading the mail takes it away.
TEST_F(MailScenario, TheMailButtonsDotCountsUnreadMailAndGoesOnceItIsRead) {
    EnterTheGame();
    ReadDialogues();
    constexpr const char* Dot = "Hud/Menus/Mail/UnreadMail/Dot";
    const auto dotShows = [] {
        const auto dot = Engine::SceneObject::Find(Dot);
        return dot && dot->ActiveInHierarchy();
    };
    ASSERT_TRUE(AwaitWidget("Hud/Menus/Mail/HudButton_Mail")) << Log();
    EXPECT_FALSE(dotShows()) << "a dot over an empty mailbox";
    // The empty mailbox says that it is.
    constexpr const char* Empty = "MailListMenu/Body/Mailbox/Mails/Empty";
    const auto saysEmpty = [] {
        const auto note = Engine::SceneObject::Find(Empty);
        return note && note->ActiveInHierarchy();
    };
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await(saysEmpty)) << Log();
    EXPECT_EQ(Text(Empty), "No mail here yet.");
    Step(10);
    SaveScreenshot("mailbox_empty");
    Tap("MailListMenu/TitleBar/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    SendReport(10);
    SendReport(20);
    ASSERT_TRUE(Await(dotShows)) << Log();
    EXPECT_TRUE(Await([] { return Text("Hud/Menus/Mail/UnreadMail/Dot/Count") == "2"; }))
        << Text("Hud/Menus/Mail/UnreadMail/Dot/Count");
    Step(10);
    SaveScreenshot("hud_mail_dot");

    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    Tap("ToastMenu/Toast");
    ASSERT_TRUE(Await([] { return !CanSee("ToastMenu/Toast"); }));
    for (int read = 0; read < 2; ++read) {
        Tap("Hud/Menus/Mail/HudButton_Mail");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
        Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
        if (read == 0) {
            EXPECT_FALSE(saysEmpty()) << "one report is left";
        } else {
            EXPECT_TRUE(Await(saysEmpty)) << "both are deleted";
        }
        Tap("MailListMenu/TitleBar/btn_Close");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
        if (read == 0) {
            EXPECT_TRUE(Await([] { return Text("Hud/Menus/Mail/UnreadMail/Dot/Count") == "1"; }))
                << Text("Hud/Menus/Mail/UnreadMail/Dot/Count");
        }
    }
    EXPECT_TRUE(Await([&] { return !dotShows(); })) << "the dot stays once all mail is read";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The mailbox counts what is marked, and its buttons say what they will do to the marked mail.
class MailboxOnScreen : public MailScenario, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    /// Shown, whether or not it takes touches.
    static bool Shown(const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    }
    void Configure(ApplicationOptions& options) override {
        MailScenario::Configure(options);
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
};

// The mailbox counts what is marked and its buttons say what they will do; each row shows whether it is marked, and
// its mark keeps on the row's line, at 16:9 and wider.
TEST_P(MailboxOnScreen, TheMailboxCountsWhatIsMarkedAndEachRowShowsItsMark) {
    EnterTheGame();
    ReadDialogues();
    SendReport(10);
    SendReport(20);
    ASSERT_TRUE(AwaitItsToast()) << Log();
    Tap("ToastMenu/Toast");
    ASSERT_TRUE(Await([] { return !CanSee("ToastMenu/Toast"); }));
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    constexpr const char* Box = "MailListMenu/Body/Mailbox/";
    const std::string actions = std::string(Box) + "Actions/";
    ASSERT_TRUE(AwaitWidget(std::string(Box) + "Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    EXPECT_EQ(Text(actions + "Marked"), "0 marked");
    EXPECT_TRUE(Await([&] { return Text(actions + "SelectAllButton/Label") == "Select all"; }));
    EXPECT_TRUE(Await([&] { return Text(std::string(Box) + "Counts/Saved/Value") == "0 of 50"; }))
        << "saved against what may be kept: " << Text(std::string(Box) + "Counts/Saved/Value");
    // Sent a moment ago.
    EXPECT_TRUE(Await([&] { return Text(std::string(Box) + "Mails/Rows/MailRow(Clone)/Top/Sent") == "Just now"; }))
        << Text(std::string(Box) + "Mails/Rows/MailRow(Clone)/Top/Sent");

    // A row's own button marks it, and the row shows that it is marked until it is unmarked again.
    const std::string row = std::string(Box) + "Mails/Rows/MailRow(Clone)/";
    EXPECT_FALSE(Shown(row + "Top/MarkedMark"));
    EXPECT_EQ(Text(row + "Bottom/MarkButton/Label"), "Mark");
    Tap(row + "Bottom/MarkButton");
    EXPECT_TRUE(Await([&] { return Text(actions + "Marked") == "1 marked"; })) << Text(actions + "Marked");
    EXPECT_TRUE(Await([&] { return Shown(row + "Top/MarkedMark"); }));
    EXPECT_EQ(Text(row + "Top/MarkedMark"), "Marked");
    EXPECT_EQ(Text(row + "Bottom/MarkButton/Label"), "Unmark");
    Tap(row + "Bottom/MarkButton");
    EXPECT_TRUE(Await([&] { return Text(actions + "Marked") == "0 marked"; })) << Text(actions + "Marked");
    EXPECT_TRUE(Await([&] { return !Shown(row + "Top/MarkedMark"); }));
    EXPECT_EQ(Text(row + "Bottom/MarkButton/Label"), "Mark");

    Tap(actions + "SelectAllButton");
    EXPECT_TRUE(Await([&] { return Text(actions + "Marked") == "2 marked"; })) << Text(actions + "Marked");
    EXPECT_TRUE(Await([&] { return Shown(row + "Top/MarkedMark"); })) << "every row is marked";
    EXPECT_EQ(Text(actions + "SelectAllButton/Label"), "Clear marks");
    EXPECT_EQ(Text(actions + "MarkReadButton/Label"), "Mark read") << "both are unread";
    Tap(actions + "MarkReadButton");
    EXPECT_TRUE(Await([&] { return Text(actions + "MarkReadButton/Label") == "Mark unread"; }))
        << Text(actions + "MarkReadButton/Label");
    const auto box = [](const std::string& path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return std::pair(corners[0], corners[2]);
    };
    const auto [rowMin, rowMax] = box(row.substr(0, row.size() - 1));
    const auto [markMin, markMax] = box(row + "Top/MarkedMark");
    EXPECT_GE(markMin.x, rowMin.x - 0.5f);
    EXPECT_LE(markMax.x, rowMax.x + 0.5f);
    for (const char* label : {"Top/MarkedMark", "Bottom/MarkButton/Label"}) {
        const auto text = UiDriver::Find<Engine::CanvasText>(row + label);
        EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << label << " on one line";
    }
    Step(10);
    SaveScreenshot(fmt::format("mail_list_marked_{}x{}", GetParam().first, GetParam().second));
    Tap(actions + "SelectAllButton");
    EXPECT_TRUE(Await([&] { return Text(actions + "Marked") == "0 marked"; })) << Text(actions + "Marked");
    EXPECT_TRUE(Await([&] { return !Shown(row + "Top/MarkedMark"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(MailScenario, ALostBattlesReportOffersNothingToClaim) {
    EnterTheGame();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        DevServer::Mail mail;
        mail.Type = "pveBattleResult";
        mail.CreatedAt = game.Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        mail.Content["PVEBattleResultMail"] = {{"won", false}, {"xp_gained", 0}};
        game.Mail().Send(PlayerId(), std::move(mail));
    });
    ReadDialogues();
    ASSERT_TRUE(AwaitItsToast()) << Log();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("SelectedMailMenu/Body/Mail/Actions/DeleteButton"));
    Step(10);
    SaveScreenshot("mail_lost_battle");
    EXPECT_FALSE(Engine::SceneObject::Find("RewardsWidget(Clone)")) << "an empty attachment with its claim";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A battle against another player is reported as the server reports it, with nothing of conflict points or
// contributions: what the report leaves out reads as none, and the report opens like any other.
TEST_F(MailScenario, APlayerBattlesReportWithoutContributionsOpens) {
    EnterTheGame();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        DevServer::Mail mail;
        mail.Type = DevServer::BattleReports::PlayerBattleMailType;
        mail.CreatedAt = game.Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        mail.Content["BattleResultMail"] = {
            {"won", false}, {"retreated", false}, {"xp_gained", 0}, {"num_enemy_players", 1}, {"num_ally_players", 0}};
        game.Mail().Send(PlayerId(), std::move(mail));
    });
    ReadDialogues();
    ASSERT_TRUE(AwaitItsToast()) << Log();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("SelectedMailMenu/Body/Mail/Actions/DeleteButton"));
    Step(10);
    SaveScreenshot("mail_player_battle");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A report says how the battle ended and what each side lost, for a battle against a computer fleet and one against
// another player alike, as the dev server writes them.
TEST_F(MailScenario, ABattleReportSaysWhetherItWasWonAndWhatEachSideLost) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    struct Report {
        const char* type;
        const char* record;
        const char* ownLosses;
        bool won;
    };
    const Json lancets = Json::array({{{"item", "ship_dominion_starfighter"}, {"amount", 3}}});
    const Json cinders = Json::array({{{"item", "ship_insurgent_bomber"}, {"amount", 2}}});
    for (const Report& report :
         {Report{DevServer::BattleReports::ComputerBattleMailType, "PVEBattleResultMail", "player_losses", false},
          Report{DevServer::BattleReports::PlayerBattleMailType, "BattleResultMail", "allied_losses", true}}) {
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            DevServer::Mail mail;
            mail.Type = report.type;
            mail.CreatedAt = game.Live().CurrentTime();
            mail.ExpiresAt = mail.CreatedAt + 3'600'000;
            mail.Content[report.record] = {{"won", report.won}, {report.ownLosses, lancets}, {"enemy_losses", cinders}};
            if (std::string_view(report.record) == "BattleResultMail") {
                mail.Content[report.record]["num_ally_players"] = 1;
                mail.Content[report.record]["num_enemy_players"] = 1;
            }
            game.Mail().Send(player, std::move(mail));
        });
        ReadDialogues();
        ASSERT_TRUE(AwaitItsToast()) << Log();
        Tap("Hud/Menus/Mail/HudButton_Mail");
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
        constexpr const char* Result = "BattleResultWidget(Clone)";
        const std::string heading = std::string(Result) + (report.won ? "/Won" : "/Lost");
        ASSERT_TRUE(Await([&] { return Shows(heading); })) << report.type << Log();
        EXPECT_TRUE(Await([&] { return !Shows(std::string(Result) + (report.won ? "/Lost" : "/Won")); }));
        EXPECT_EQ(Text(heading), report.won ? "Victory" : "Defeat");
        ASSERT_TRUE(Await([&] { return Shows(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Count"); }));
        EXPECT_EQ(Text(std::string(Result) + "/AlliedLosses/ItemRow(Clone)/Name"), "Lancet");
        EXPECT_EQ(Text(std::string(Result) + "/AlliedLosses/ItemRow(Clone)/Count"), "3");
        EXPECT_EQ(Text(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Name"), "Cinder");
        EXPECT_EQ(Text(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Count"), "2");
        // Each side's ships with their icons, under the headings of the rows' columns.
        for (const char* side : {"Allied", "Enemy"}) {
            const std::string losses = std::string(Result) + "/" + side + "Losses/ItemRow(Clone)/";
            const std::string headings = std::string(Result) + "/" + side + "Caption/";
            EXPECT_EQ(Text(headings + "Ship/Tier"), "Tier") << side;
            EXPECT_EQ(Text(headings + "Ship/Hull"), "Hull") << side;
            EXPECT_EQ(Text(headings + "Count"), "Lost") << side;
            EXPECT_EQ(Text(losses + "Ship/Tier"), "1") << side;
            EXPECT_FALSE(Text(losses + "Ship/Hull").IsNullOrEmpty()) << side;
        }
        EXPECT_TRUE(Await([&] {
            return ShownImage(std::string(Result) + "/AlliedLosses/ItemRow(Clone)/Icon") ==
                       "icon_ship_dominion_starfighter" &&
                   ShownImage(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Icon") == "icon_ship_insurgent_bomber";
        })) << ShownImage(std::string(Result) + "/AlliedLosses/ItemRow(Clone)/Icon")
            << " / " << ShownImage(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Icon");
        Step(10);
        SaveScreenshot(report.won ? "mail_battle_won" : "mail_battle_lost");

        Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
        ASSERT_TRUE(Await([&] { return MailsOnServer() == 0; })) << Log();
        Tap("MailListMenu/TitleBar/btn_Close");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Reports of a won and a lost battle tell themselves apart in the list before either is opened, each naming whom the
// fleet fought, and a won fight that cost nothing says so under its heading rather than leaving the heading over an
// empty list.
TEST_F(MailScenario, WonAndLostReportsDifferInTheListAndAFightThatCostNothingSaysSo) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    const Json shrikes = Json::array({{{"item", "ship_insurgent_bomber"}, {"amount", 4}}});
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        for (const bool won : {false, true}) {
            DevServer::Mail mail;
            mail.Type = DevServer::BattleReports::ComputerBattleMailType;
            mail.CreatedAt = game.Live().CurrentTime() + (won ? 1 : 0);
            mail.ExpiresAt = mail.CreatedAt + 3'600'000;
            mail.Content["PVEBattleResultMail"] = {
                {"won", won},
                {"enemy_losses", won ? shrikes : Json::array()},
                {"player_losses", won ? Json::array() : shrikes},
                {"pve_fleet_spawn_details", {{"npc_faction_template", "factionconfig_Insurgency"}, {"level", 1}}}};
            game.Mail().Send(player, std::move(mail));
        }
    });
    ReadDialogues();
    ASSERT_TRUE(AwaitItsToast()) << Log();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    constexpr const char* Rows = "MailListMenu/Body/Mailbox/Mails/Rows";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Rows) + "/MailRow(Clone)/Bottom/Subject"); })) << Log();
    const auto subjects = [&] {
        std::multiset<String> texts;
        for (const auto& row : UiDriver::Find(Rows)->Children()) {
            const auto subject = row->FindChild("Bottom/Subject");
            if (row->ActiveSelf() && subject) texts.insert(subject->GetComponent<Engine::CanvasText>()->Text());
        }
        return texts;
    };
    // Each names the side that the fleet fought.
    const std::multiset<String> expected{"Victory: your fleet against The Insurgency",
                                         "Defeat: your fleet against The Insurgency"};
    EXPECT_TRUE(Await([&] { return subjects() == expected; })) << fmt::format("{}", fmt::join(subjects(), " / "));
    Step(10);
    SaveScreenshot("mail_won_and_lost_in_the_list");

    // The newest, the won report, heads the list.
    Tap(std::string(Rows) + "/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    constexpr const char* Result = "BattleResultWidget(Clone)";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Result) + "/EnemyLosses/ItemRow(Clone)/Count"); })) << Log();
    ASSERT_TRUE(Shows(std::string(Result) + "/Won"));
    EXPECT_TRUE(Shows(std::string(Result) + "/NoAlliedLosses")) << "a heading over an empty list";
    EXPECT_EQ(Text(std::string(Result) + "/NoAlliedLosses"), "None");
    EXPECT_FALSE(Shows(std::string(Result) + "/NoEnemyLosses"));
    Step(10);
    SaveScreenshot("mail_won_without_losses");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A won battle pays the player's commander; its report shows the commander, and when the pay took the commander up a
// level, the level-up with its burst. A pay that stays within the level shows no level-up.
TEST_F(MailScenario, ABattleReportShowsItsCommanderAndALevelUpWhenThePayGaveOne) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    struct Pay {
        int64_t xp;
        bool levelsUp;
    };
    for (const Pay& pay : {Pay{500, true}, Pay{1, false}}) {
        int32_t levelBefore = 0, levelAfter = 0;
        std::string name;
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            const auto& commander = game.Live().FindPlayer(player)->Commanders.front();
            levelBefore = commander->Level;
            DevServer::CommanderOrders(game.Live(), player).GrantXp(*commander, pay.xp);
            levelAfter = commander->Level;
            name = commander->Name.Str();
            DevServer::Mail mail;
            mail.Type = "pveBattleResult";
            mail.CreatedAt = game.Live().CurrentTime();
            mail.ExpiresAt = mail.CreatedAt + 3'600'000;
            mail.Content["PVEBattleResultMail"] = {{"won", true}, {"xp_gained", pay.xp}};
            mail.Content["CommanderMail"] = DevServer::BattleReports::CommanderReport(*commander);
            game.Mail().Send(player, std::move(mail));
        });
        ASSERT_EQ(levelAfter > levelBefore, pay.levelsUp)
            << "the pay must " << (pay.levelsUp ? "" : "not ") << "take the commander up a level";

        // The report arrives with its toast, which a tap puts away.
        ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
        Tap("ToastMenu/Toast");
        ASSERT_TRUE(Await([] { return !CanSee("ToastMenu/Toast"); }));
        ReadDialogues();
        const HeardSounds heard;
        Tap("Hud/Menus/Mail/HudButton_Mail");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); }))
            << StateOf("global").Str() << " " << UiDriver::WhatIsHit("Hud/Menus/Mail/HudButton_Mail") << Log();
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
        const auto shows = [](const std::string& path) {
            const auto shown = Engine::SceneObject::Find(path);
            return shown && shown->ActiveInHierarchy();
        };
        const std::string commander = "CommanderWidget(Clone)";
        ASSERT_TRUE(Await([&] { return shows(commander + "/Facts/Name"); })) << Log();
        ASSERT_TRUE(Await([&] { return Text(commander + "/Facts/Name") == String(name); }))
            << Text(commander + "/Facts/Name");
        EXPECT_EQ(Text(commander + "/Facts/Level"), String(fmt::format("Level {}", levelAfter + 1)));
        EXPECT_EQ(Text(commander + "/Facts/XpGained"), String(fmt::format("+{} XP", pay.xp)));
        // Where the pay leaves the commander in the level; a pay that crossed into the next level counts only
        // what it brought into the new one.
        EXPECT_THAT(Text(commander + "/Facts/XpProgress").Str(),
                    testing::HasSubstr(pay.levelsUp ? "the next level at" : "1 more from this"));
        EXPECT_TRUE(Await([&] { return shows(commander + "/LevelUp") == pay.levelsUp; })) << pay.xp;
        Step(20);
        // The second report reuses the first one's widget, which must not bring the level-up it showed along.
        EXPECT_EQ(heard.Heard("Play_UI_LevelUp"), pay.levelsUp) << "the level-up's call; " << heard;
        if (pay.levelsUp) SaveScreenshot("mail_commander_level_up");

        // Deleted, it leaves the mailbox empty for the next report.
        Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
        ASSERT_TRUE(Await([&] { return MailsOnServer() == 0; })) << Log();
        Tap("MailListMenu/TitleBar/btn_Close");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fight against another player leaves a report that names the enemy and the place: the player's fleet and an
// ally's meet an insurgent's at a node, and the report that the dev server writes says who was fought, where, how many
// took part, who was each side's strongest, and what the fight cost the player and both sides, class by class.
TEST_F(MailScenario, AReportOnAFightWithAnotherPlayerNamesTheEnemyAndThePlace) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    // The ally brings the most, so that the player's side's strongest is the ally.
    const std::string nodeTemplate =
        FightAtVelmoraAndOpenTheReport({{"wren", "Dominion", "Wren"}, {"corsair", "Insurgency", "Corsair"}},
                                       {{player, "ship_dominion_starfighter", 6},
                                        {"wren", "ship_dominion_starfighter", 12},
                                        {"corsair", "ship_insurgent_starfighter", 1}});
    ASSERT_TRUE(IsIn("global", "Selected Mail"));

    constexpr const char* Fight = "PlayerBattleWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Fight) + "Enemy/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(std::string(Fight) + "Enemy/Value") == "Corsair"; }))
        << Text(std::string(Fight) + "Enemy/Value");
    EXPECT_EQ(Text(std::string(Fight) + "EnemyStrengthMvp/Player"), "Corsair");
    EXPECT_TRUE(Await([&] { return Text(std::string(Fight) + "AlliedStrengthMvp/Player") == "Wren"; }))
        << Text(std::string(Fight) + "AlliedStrengthMvp/Player");
    EXPECT_EQ(Text(std::string(Fight) + "Allies/Value"), "2");
    EXPECT_EQ(Text(std::string(Fight) + "Enemies/Value"), "1");
    EXPECT_FALSE(Shows(std::string(Fight) + "Duel")) << "two against one";
    EXPECT_FALSE(Shows(std::string(Fight) + "Rally")) << "not fought in a rally";
    // The place, by its name rather than its template.
    const String place = Text("BattleResultWidget(Clone)/Place/Value");
    EXPECT_FALSE(place.IsNullOrEmpty());
    EXPECT_NE(place.Str(), nodeTemplate);
    EXPECT_FALSE(place.StartsWith("txt_")) << place;
    // What the enemy lost shows in the whole fight's result, not in the player's own one, which stands against the
    // enemy only in a fight of one against one.
    ASSERT_TRUE(Await([&] { return UiDriver::Find(std::string(Fight) + "TotalResult/Classes")->ChildCount() > 0; }));
    EXPECT_NE(Text(std::string(Fight) + "TotalResult/Strengths/Enemy"), "0");
    EXPECT_EQ(Text(std::string(Fight) + "PlayerResult/Strengths/Enemy"), "0");
    // The columns say whose losses they hold, and the strengths' row what it counts.
    for (const char* result : {"PlayerResult", "TotalResult"}) {
        const std::string headings = std::string(Fight) + result + "/Headings/";
        EXPECT_EQ(Text(headings + "AllyShips"), "Your losses") << result;
        EXPECT_EQ(Text(headings + "AllyCount"), "Ships") << result;
        EXPECT_EQ(Text(headings + "EnemyShips"), "The enemy's losses") << result;
        EXPECT_EQ(Text(std::string(Fight) + result + "/Strengths/Caption"), "Strength lost, all ships") << result;
        // Whose fight the table counts reads on one line ("Your fleet against the / enemy" broke at 1280 wide).
        const auto title = UiDriver::Find<Engine::CanvasText>(std::string(Fight) + result + "/Title");
        const float room = title->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
        EXPECT_LE(title->PreferredWidth(), room) << title->Text();
    }
    // The subject names the side fought, whose player the body names.
    EXPECT_EQ(Text("SelectedMailMenu/Body/Mail/Subject"), "Victory: your fleet against The Insurgency");
    Step(10);
    SaveScreenshot("mail_player_battle_report");
    Ui().Wheel("SelectedMailMenu/Body/Mail/Scroll", -3);
    Step(20);
    SaveScreenshot("mail_player_battle_report_scrolled");
    Ui().Wheel("SelectedMailMenu/Body/Mail/Scroll", -30);
    Step(20);
    SaveScreenshot("mail_player_battle_report_scrolled_end");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The player's own name as their side's strongest: the mail shows the local player's model, and lets it go again.
TEST_F(MailScenario, AReportOnADuelThatThePlayerLedNamesThePlayerAsTheirSidesStrongest) {
    EnterTheGame();
    ReadDialogues();
    FightAtVelmoraAndOpenTheReport(
        {{"corsair", "Insurgency", "Corsair"}},
        {{PlayerId(), "ship_dominion_starfighter", 12}, {"corsair", "ship_insurgent_starfighter", 1}});
    ASSERT_TRUE(IsIn("global", "Selected Mail"));

    constexpr const char* Fight = "PlayerBattleWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Fight) + "Enemy/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(std::string(Fight) + "AlliedStrengthMvp/Player") == "Kestrel"; }))
        << Text(std::string(Fight) + "AlliedStrengthMvp/Player");
    EXPECT_EQ(Text(std::string(Fight) + "EnemyStrengthMvp/Player"), "Corsair");
    EXPECT_TRUE(Shows(std::string(Fight) + "Duel")) << "one against one";

    // The fight's cost as the report counts it: the enemy's whole fleet, and the player's ships that the hull lost
    // sends to repair; each class shown as the number of ships lost, under the headings that say they are losses.
    std::map<std::string, int64_t> lost;  // ships, by "Ally" or "Enemy"
    std::map<std::string, double> strengthLost;
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        const auto mails = m_server.Game().Mail().Of(player);
        if (mails.empty()) return;
        const Json& report = mails.front().Content.at("BattleResultMail");
        for (const auto& [side, key] : {std::pair{"Ally", "allied_losses"}, std::pair{"Enemy", "enemy_losses"}}) {
            for (const Json& entry : report.at(key)) {
                // A flagship is of no class that the matchup shows.
                if (!entry.at("item").get<std::string>().ends_with("_flagship"))
                    lost[side] += entry.at("amount").get<int64_t>();
            }
        }
        for (const auto& [side, key] :
             {std::pair{"Ally", "fleet_strength_lost"}, std::pair{"Enemy", "enemy_strength_lost"}}) {
            for (const Json& value : report.at(key).at("damage_strengths_values")) {
                strengthLost[side] += value.get<double>();
            }
        }
    });
    EXPECT_GT(lost["Ally"], 0) << "the winner's damaged ships are lost to the fight";
    EXPECT_EQ(lost["Enemy"], 1) << "the enemy's fighter";
    for (const char* result : {"PlayerResult", "TotalResult"}) {
        const std::string matchup = std::string(Fight) + result + "/";
        ASSERT_TRUE(Await([&] { return UiDriver::Find(matchup + "Classes")->ChildCount() > 0; })) << result;
        std::map<std::string, int64_t> shown;
        for (const auto& row : UiDriver::Find(matchup + "Classes")->Children()) {
            if (!row->ActiveSelf()) continue;
            for (const char* side : {"Ally", "Enemy"}) {
                const String count =
                    row->FindChild(std::string(side) + "Count")->GetComponent<Engine::CanvasText>()->Text();
                EXPECT_FALSE(count.StartsWith("-")) << result << " " << side << ": " << count;
                shown[side] += std::stoll(count.IsNullOrEmpty() ? "0" : count.Str());
            }
        }
        EXPECT_EQ(shown, lost) << result;
        for (const char* side : {"Ally", "Enemy"}) {
            EXPECT_EQ(Text(matchup + "Strengths/" + side),
                      fmt::format("{}", static_cast<int64_t>(std::nearbyint(strengthLost[side]))))
                << result << " " << side;
        }
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The mail screens on a phone's screen of that width, 720 pixels high.
class MailOnScreen : public MailScenario, public testing::WithParamInterface<int> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam();
        options.Runtime.Height = 720;
    }
    /// Where a widget lies across the screen, from its left edge to its right.
    static std::pair<float, float> Across(const std::string& path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return {corners[0].x, corners[2].x};
    }
};

// What a duel cost each side, in both tables of its report: each side's strength lost, of every ship lost, stands under
// the heading of that side's losses, and the heading "Ships" stands only over the counts of the ships of each class.
TEST_P(MailOnScreen, AReportsStrengthsLostStandUnderTheSidesLossesNotUnderTheShipCounts) {
    EnterTheGame();
    ReadDialogues();
    FightAtVelmoraAndOpenTheReport(
        {{"corsair", "Insurgency", "Corsair"}},
        {{PlayerId(), "ship_dominion_starfighter", 12}, {"corsair", "ship_insurgent_starfighter", 1}});
    ASSERT_TRUE(IsIn("global", "Selected Mail"));
    constexpr const char* Fight = "PlayerBattleWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Fight) + "Enemy/Value"); })) << Log();
    for (const char* result : {"PlayerResult", "TotalResult"}) {
        const std::string table = std::string(Fight) + result + "/";
        ASSERT_TRUE(Await([&] { return UiDriver::Find(table + "Classes")->ChildCount() > 0; })) << result;
        Step(5);
        for (const char* side : {"Ally", "Enemy"}) {
            const auto [left, right] = Across(table + "Strengths/" + side);
            const auto [lossesLeft, lossesRight] = Across(table + "Headings/" + side + "Ships");
            const auto [countLeft, countRight] = Across(table + "Headings/" + side + "Count");
            EXPECT_GE(left, lossesLeft - 1) << result << " " << side;
            EXPECT_LE(right, lossesRight + 1) << result << " " << side << ": under its losses' heading";
            EXPECT_TRUE(right <= countLeft || left >= countRight) << result << " " << side << ": under \"Ships\"";
        }
    }
    Ui().Wheel("SelectedMailMenu/Body/Mail/Scroll", -30);
    Step(20);
    SaveScreenshot(String(fmt::format("mail_duel_report_{}", GetParam())));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(Screens, MailOnScreen, testing::Values(1280, 1680),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x720"; });

// A fight against a computer fleet names the fleet and its level, and the place.
TEST_F(MailScenario, AReportOnAFightWithAComputerFleetNamesItAndThePlace) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    std::string commander;
    commander = WinABattleOnTheServer(m_server, player);
    ASSERT_FALSE(commander.empty()) << "no computer fleet to fight";
    ASSERT_TRUE(Await([&] { return MailsOnServer() >= 1; })) << Log();
    ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    constexpr const char* Fight = "ComputerBattleWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Fight) + "Enemy/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return !Text(std::string(Fight) + "Enemy/Value").IsNullOrEmpty(); }));
    EXPECT_FALSE(Text(std::string(Fight) + "Enemy/Value").StartsWith("txt_"));
    // The widget's values come in as the mail's blocks are bound, one after another.
    EXPECT_TRUE(Await([&] { return Text(std::string(Fight) + "Level/Value") != "0"; })) << "the fleet's level";
    // The ships destroyed count for the home sector's leadership event, and the report says as much as the server
    // counted; away from any conflict the fight earned no conflict points, and the report says nothing of them.
    int64_t counted = 0;
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const auto home = live.FindPlayer(player)->HomeSpaceNode->Sector();
        counted = DevServer::SectorLeadershipEvents(live).ContributionOf(player, home->Id.Str());
    });
    EXPECT_GT(counted, 0);
    EXPECT_TRUE(Await([&] {
        return Shows(std::string(Fight) + "Contribution/Value") &&
               Text(std::string(Fight) + "Contribution/Value") == String(std::to_string(counted));
    })) << "the contribution that the server counted, "
        << counted;
    EXPECT_FALSE(Shows(std::string(Fight) + "ConflictPoints/Value")) << "no conflict there";
    EXPECT_TRUE(Await([&] {
        return Shows("BattleResultWidget(Clone)/Place/Value") &&
               !Text("BattleResultWidget(Clone)/Place/Value").IsNullOrEmpty();
    })) << "the place";
    EXPECT_FALSE(Engine::SceneObject::Find("PlayerBattleWidget(Clone)")) << "no players' part for a computer fleet";
    Step(10);
    SaveScreenshot("mail_computer_battle_report");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A rally that the player brought a fleet to, disbanded by its leader, arrives as a mail that says whose rally it was
// and where it was to gather and strike, and that it has ended.
TEST_F(MailScenario, ADisbandedRallysMailNamesItsLeaderAndItsPlaces) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        auto& world = game.Live();
        const std::string rally = WrensRallyThePlayerJoins(world, player);
        ASSERT_FALSE(rally.empty()) << "Wren's rally, with the player's fleet";
        ASSERT_EQ(DevServer::RallyOrders::CancelAndTell(world, game.Mail(), "wren", rally)->Outcome,
                  RallyOperationOutcome::Success);
    });
    ASSERT_TRUE(Await([&] { return MailsOnServer() == 1; })) << Log();
    ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    constexpr const char* Rally = "RallyWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Rally) + "Leader/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(std::string(Rally) + "Leader/Value") == "Wren"; }));
    for (const char* place : {"GatheringSector", "GatheringNode", "DestinationSector", "DestinationNode"}) {
        const String name = Text(std::string(Rally) + place + "/Value");
        EXPECT_FALSE(name.IsNullOrEmpty() || name.StartsWith("txt_")) << place << ": " << name;
    }
    EXPECT_TRUE(Shows(std::string(Rally) + "Ended")) << "the rally has ended";
    // The text that the client writes for it names the leader too.
    EXPECT_THAT(Text("SimpleWidget(Clone)/Body").Str(), testing::HasSubstr("Wren disbanded the rally"));
    Step(10);
    SaveScreenshot("mail_rally_disbanded");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A rally that left before the player's fleet got to it: once the fleet reaches the gathering node, a mail says so.
TEST_F(MailScenario, AFleetThatReachesARallyAfterItLeftBringsAMailThatItCameTooLate) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    m_server.HoldClock();
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const std::string rally = WrensRallyThePlayerJoins(world, player);
        ASSERT_FALSE(rally.empty()) << "Wren's rally, with the player's fleet";
        // The leader sets out before the player's fleet has got there.
        ASSERT_EQ(DevServer::RallyOrders(world, "wren").Launch(rally)->Outcome, RallyOperationOutcome::Success);
    });
    for (int second = 0; second < 900 && MailsOnServer() == 0; ++second) {
        m_server.AdvanceClock(std::chrono::seconds(1));
        Step(2);
    }
    ASSERT_EQ(MailsOnServer(), 1u) << "the late arrival's mail; " << Log();
    ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    constexpr const char* Rally = "RallyWidget(Clone)/";
    ASSERT_TRUE(Await([&] { return Shows(std::string(Rally) + "Leader/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(std::string(Rally) + "Leader/Value") == "Wren"; }));
    EXPECT_FALSE(Shows(std::string(Rally) + "Ended")) << "the rally goes on without the fleet";
    const String gathering = Text(std::string(Rally) + "GatheringNode/Value");
    EXPECT_FALSE(gathering.IsNullOrEmpty() || gathering.StartsWith("txt_")) << gathering;
    EXPECT_THAT(Text("SimpleWidget(Clone)/Body").Str(), testing::HasSubstr("too late for Wren's rally"));
    EXPECT_THAT(Text("SimpleWidget(Clone)/Body").Str(), testing::HasSubstr(gathering.Str()));
    Step(10);
    SaveScreenshot("mail_rally_late_arrival");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A mail of a kind that has no layout of its own shows its text and then the news it carries, and none that it does
// not: here resources on their way from another player, and the coalition that they come from.
TEST_F(MailScenario, AMailWithoutALayoutOfItsOwnShowsTheNewsItCarries) {
    EnterTheGame();
    ReadDialogues();
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        DevServer::Mail mail;
        mail.Type = "resourceTransfer";
        mail.CreatedAt = game.Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        mail.Content["SimpleMail"] = {{"body", "Supplies for the front."}, {"localize", false}};
        mail.Content["ResourceTransferMail"] = {
            {"player_name", "Wren"}, {"player_id", "wren"}, {"eta", game.Live().CurrentTime() + 90 * 60 * 1000}};
        mail.Content["AllianceMail"] = {{"name", "Reavers"}, {"leader", "Wren"}};
        mail.Content["CoalitionMail"] = {{"name", "Outer Rim"}, {"coalition_leader_name", "Corsair"}};
        game.Mail().Send(player, std::move(mail));
    });
    ASSERT_TRUE(Await([&] { return MailsOnServer() == 1; })) << Log();
    ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
    ReadDialogues();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([&] { return Shows("ResourceTransferWidget(Clone)/Sender/Value"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text("ResourceTransferWidget(Clone)/Sender/Value") == "Wren"; }));
    EXPECT_THAT(Text("ResourceTransferWidget(Clone)/From/Value").Str(), testing::HasSubstr("Reavers"));
    EXPECT_THAT(Text("ResourceTransferWidget(Clone)/Eta/Value").Str(), testing::MatchesRegex("01:(29|30):[0-9][0-9]"))
        << "an hour and a half away, as hours, minutes and seconds";
    EXPECT_EQ(Text("CoalitionWidget(Clone)/Leader/Value"), "Corsair");
    EXPECT_EQ(Text("SimpleWidget(Clone)/Body"), "Supplies for the front.");
    for (const char* absent :
         {"NewLeaderWidget(Clone)", "FleetWidget(Clone)", "GovernorshipOfferWidget(Clone)", "SectorWidget(Clone)"})
        EXPECT_FALSE(Shows(absent)) << absent << ": news that the mail does not carry";
    Step(10);
    SaveScreenshot("mail_default_layout_news");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(MailScenario, TheEndOfAConflictPhaseArrivesAsAMailWithItsSummary) {
    EnterTheGame();
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        CreateAllianceRequestData found;
        found.DisplayName = "KEST";
        found.Description = "The player's own";
        game.AlliancesOf(player).Create(found);
        DevServer::ConflictOrders conflicts(game.Live());
        conflicts.Start("sec_aurelon", "conflict_aurelon");
        // The player's alliance alone gave the defence anything, and so leads the reader's side.
        DevServer::DebugOrders(game.Live(), player).AddConflictContribution("sec_aurelon", 40);
        game.Step();
        conflicts.End("sec_aurelon");
        game.Step();
    });
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    EXPECT_TRUE(Await([] { return Text("ToastMenu/Toast/Title") == "A conflict phase is over"; }))
        << Text("ToastMenu/Toast/Title");
    Tap("ToastMenu/Toast");
    ReadDialogues();

    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    // Labels take no touches, so they are looked for as the active objects they are.
    constexpr const char* Sector = "PhaseSummaryWidget(Clone)/Sector/Value";
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(Sector) && Text(Sector) == "Aurelon"; }))
        << Mail()->SelectedMail()->Contents()->Count() << " sections; " << Log();
    // The reader defends the sector, and the attackers took no planet.
    EXPECT_TRUE(Engine::SceneObject::Find("PhaseSummaryWidget(Clone)/Won"));
    EXPECT_FALSE(Engine::SceneObject::Find("PhaseSummaryWidget(Clone)/Lost"));
    EXPECT_EQ(Text("PhaseSummaryWidget(Clone)/Established/Value"), "0");
    EXPECT_EQ(Text("SelectedMailMenu/Body/Mail/Title"), "Conflict phase 3 of 3 is over");
    // The reader's side defended the final phase and kept both of its beachheads, neither of which was taken.
    EXPECT_TRUE(Shows("PhaseSummaryWidget(Clone)/Role/Defending"));
    EXPECT_FALSE(Shows("PhaseSummaryWidget(Clone)/Role/Attacking"));
    EXPECT_TRUE(Shows("PhaseSummaryWidget(Clone)/Role/Final"));
    EXPECT_TRUE(Await([] { return Rows("PhaseSummaryWidget(Clone)/PhaseBeachheads") == 2; }))
        << Rows("PhaseSummaryWidget(Clone)/PhaseBeachheads");
    EXPECT_TRUE(Shows("PhaseSummaryWidget(Clone)/PhaseBeachheads/BeachheadRow(Clone)/Held"));
    EXPECT_FALSE(Shows("PhaseSummaryWidget(Clone)/PhaseBeachheads/BeachheadRow(Clone)/Taken"));
    EXPECT_EQ(Text("PhaseSummaryWidget(Clone)/PhaseTop/Value"), "300") << "the last beachhead's points";
    EXPECT_FLOAT_EQ(
        UiDriver::Find<Engine::CanvasImage>("PhaseSummaryWidget(Clone)/AttackerShare/Bar/Fill")->FillAmount(), 0.5f)
        << "the attackers needed half the sector";
    constexpr const char* Leader = "PhaseSummaryWidget(Clone)/Leaders/Local/Cards/LeaderCard(Clone)";
    EXPECT_TRUE(AwaitText(std::string(Leader) + "/Name", "KEST")) << Log();
    EXPECT_EQ(Text(std::string(Leader) + "/Score"), "40");
    EXPECT_TRUE(Await([] { return Rows("PhaseSummaryWidget(Clone)/Leaders/Local/Cards") == 3; }));
    EXPECT_TRUE(Shows("PhaseSummaryWidget(Clone)/Leaders/Opposing/Cards/LeaderCard(Clone)/Empty"))
        << "no alliance of the attackers gave anything";
    Step(10);
    SaveScreenshot("mail_conflict_phase");
    Close();
}

TEST_F(MailScenario, TheEndOfTheHomeSectorsLeadershipEventTellsThePlayersPlaceAndTheRewardsEarned) {
    EnterTheGame();
    const std::string player = PlayerId();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        auto& world = game.Live();
        DevServer::SectorLeadershipEvents events(world);
        events.StepSchedule();
        // The event of the player's home sector is at its end, and the player's battles scored 350 points in it.
        const auto home = world.FindPlayer(player)->HomeSpaceNode->Sector();
        home->LeadershipEventInterval->GalaxyTimeEndDate = world.CurrentTime() - 1;
        events.Contribute(player, home->Id.Str(), 350);
        game.Step();
    });
    OpenNewestMail();
    constexpr const char* Event = "SectorLeadershipEventWidget(Clone)/";
    ASSERT_TRUE(AwaitText(std::string(Event) + "Contribution/Value", "350"))
        << Mail()->SelectedMail()->Contents()->Count() << " sections; " << Log();
    EXPECT_EQ(Text(std::string(Event) + "Rank/Value"), "1");
    EXPECT_EQ(Text(std::string(Event) + "Size/Value"), "1");
    EXPECT_TRUE(AwaitText(std::string(Event) + "Leader/Value", "Kestrel"));
    // 350 points reach the bronze and the silver tier; the silver is the highest.
    EXPECT_EQ(Text("ContributionRewardsWidget(Clone)/Highest/Value"), "Silver");
    EXPECT_TRUE(Await([] { return Rows("ContributionRewardsWidget(Clone)/Tiers") == 2; }))
        << Rows("ContributionRewardsWidget(Clone)/Tiers");
    EXPECT_EQ(Text("SelectedMailMenu/Body/Mail/Title"), "Leadership event over");
    Step(10);
    SaveScreenshot("mail_sector_leadership_event");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(MailScenario, ASpecialProjectMailsItsGoalReachedAndItsEndWithThePlayersShare) {
    EnterTheGame();
    const std::string player = PlayerId();
    const auto credit = [&](int64_t points) {
        m_server.Invoke([&] {
            auto& game = m_server.Game();
            game.Step();
            // The faction's running project, whichever number it has.
            for (int n = 0; n < 4; ++n) {
                try {
                    DevServer::ProjectOrders(game.Live(), player).Credit(fmt::format("special_project_{}", n), points);
                    break;
                } catch (const DevServer::RefusedOrder&) {
                }
            }
            game.Step();
        });
    };
    // The player alone takes the faction to its goal of 5000.
    credit(5000);
    ASSERT_TRUE(Await([&] { return MailsOnServer() == 1; })) << Log();
    // The points also reach the four tiers of the player's prize track, each reported once by a mail of its own,
    // which leave the mailbox here so that the project's own mail is the newest.
    std::vector<std::string> tiers;
    m_server.Invoke([&] {
        for (const auto& mail : m_server.Game().Mail().Of(player)) {
            if (mail.Type == DevServer::GameBackend::PrizeTierMailType) tiers.push_back(mail.Id);
        }
    });
    EXPECT_EQ(tiers.size(), 4u);
    m_server.Invoke([&] {
        for (const auto& id : tiers) m_server.Game().Mail().Delete(player, id);
    });
    OpenNewestMail();
    ASSERT_TRUE(AwaitText("SpecialProjectCompletionWidget(Clone)/Contribution/Value", "5000"))
        << Mail()->SelectedMail()->Contents()->Count() << " sections; " << Log();
    EXPECT_EQ(Text("SpecialProjectCompletionWidget(Clone)/Participants/Value"), "1");
    EXPECT_EQ(Text("SelectedMailMenu/Body/Mail/Title"), "Special project");
    Step(10);
    SaveScreenshot("mail_special_project_completed");
    Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
    Tap("MailListMenu/TitleBar/btn_Close");

    // Its week is up: the mail ranks the player first and lists every tier of the track, the highest first.
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        game.Live().AdvanceClock(std::chrono::hours(7 * 24) + std::chrono::seconds(1));
        game.Step();
    });
    ASSERT_TRUE(Await([&] { return MailsOnServer() == 1; })) << Log();
    OpenNewestMail();
    constexpr const char* Ended = "SpecialProjectEndedWidget(Clone)/";
    ASSERT_TRUE(AwaitText(std::string(Ended) + "Contribution/Value", "5000"))
        << Mail()->SelectedMail()->Contents()->Count() << " sections; " << Log();
    EXPECT_EQ(Text(std::string(Ended) + "Rank/Value"), "1");
    EXPECT_TRUE(AwaitText(std::string(Ended) + "Leader/Value", "Kestrel"));
    EXPECT_EQ(Text("ContributionRewardsWidget(Clone)/Highest/Value"), "Prime");
    // The tiers' rows come as their list is bound, which may be a few frames after the widget's texts.
    EXPECT_TRUE(Await([] { return Rows("ContributionRewardsWidget(Clone)/Tiers") == 4; }))
        << Rows("ContributionRewardsWidget(Clone)/Tiers") << " tiers";
    Step(10);
    SaveScreenshot("mail_special_project_ended");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// One kind of the world's news: the event that the server's world plays, on the server's thread with the player's id,
/// the type of the mail it leaves, and what the open mail shows, widget by widget, once its texts are bound.
struct WorldNews {
    const char* Kind;
    std::function<void(DevServer::GameBackend& game, const std::string& player)> Event;
    const char* MailType;
    /// The mailbox's tab that lists it.
    const char* Tab;
    std::function<std::vector<std::pair<std::string, std::string>>()> Shows;
};

// Each event of the world leaves the players it concerns a mail that says what happened: the player opens it, reads
// it, and deletes it before the next.
TEST_F(MailScenario, TheWorldsEventsEachLeaveAMailThatSaysWhatHappened) {
    EnterTheGame();
    const std::string player = PlayerId();
    m_server.HoldClock();
    // The English name of a template's display data, as the player reads it.
    const auto nameOf = [](std::string_view templateName) {
        const auto& services = Services();
        const auto display = services.EntityManager()->EntityTemplateProvider()->FindData<UIDisplayData>(templateName);
        return display && display->UIDisplayFields
                   ? services.GetProvider<ILocalizationService>()->Translate(display->UIDisplayFields->DisplayName)
                   : String("(none)");
    };
    // What the events made, by which the mails are checked.
    std::string resource, commander, building, home, homeSector, newHome, newHomeSector, operation;
    int64_t mined = 0, capacity = 0, level = 0;
    const auto stepFor = [](DevServer::GameBackend& game, std::chrono::seconds time) {
        game.Live().AdvanceClock(time);
        game.Step();
    };
    const WorldNews news[] = {
        {"a mining trip, recalled as it mines",
         [&](DevServer::GameBackend& game, const std::string& id) {
             auto& world = game.Live();
             const auto owner = world.FindPlayer(id);
             const auto asteroid = owner->HomeSpaceNode->Sector()->SpaceNodes.back();
             // Combat ships, which carry their loot, miners and a hauler, led by the commander's flagship, which
             // mines a little too.
             DevServer::DebugOrders(world, id).GrantItem("ship_dominion_cargo", 1);
             FleetCreateParamsData params;
             params.CommanderId = RuntimeEntityRef(EntityId(owner->Commanders.front()->Id));
             params.Units.Set("ship_dominion_starfighter", 2);
             params.Units.Set("ship_dominion_miner", 2);
             params.Units.Set("ship_dominion_cargo", 1);
             commander = owner->Commanders.front()->Name.Str();
             const auto launched = DevServer::FleetOrders(world, id).Launch(asteroid->Id.Str(), params);
             const auto fleet = world.Galaxy()->GetFleet(launched->FleetId.ToString());
             for (int second = 0; second < 3600 && fleet->Activity != FleetActivity::Mining; second += 10)
                 stepFor(game, std::chrono::seconds(10));
             stepFor(game, std::chrono::minutes(10));
             resource = fleet->Mining ? fleet->Mining->ResourceType.Str() : std::string();
             capacity = fleet->Cargo->Capacity;
             DevServer::FleetOrders(world, id).Recall(fleet->Id.Str());
             mined = fleet->Cargo->GetCurrentAmount();
             world.Flush();
         },
         DevServer::WorldMails::MiningMailType, "ReportsTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"MiningWidget(Clone)/Amount/Value", std::to_string(mined)},
                     {"MiningWidget(Clone)/Resource/Value", nameOf(resource).Str()},
                     {"MiningWidget(Clone)/CapacityUsed/Value", std::to_string(mined * 100 / capacity)},
                     {"FleetWidget(Clone)/Capacity/Value", std::to_string(capacity)},
                     {"FleetWidget(Clone)/Ships/Value", "6"},
                     {"FleetWidget(Clone)/Mining/Value", "3"},
                     {"FleetWidget(Clone)/Cargo/Value", "1"},
                     {"CommanderWidget(Clone)/Facts/Name", commander}};
         }},
        {"the headquarters' next level, bought at once",
         [&](DevServer::GameBackend& game, const std::string& id) {
             auto& world = game.Live();
             Ref<FTUEBuilding> headquarters;
             for (const auto& each : world.FindPlayer(id)->Buildings) {
                 if (each->IsHeadquarters) headquarters = each;
             }
             building = headquarters->Template.Str();
             level = headquarters->Level + 1;
             DevServer::DebugOrders(world, id).GrantItem("crystals", 5000);
             auto upgrade = Make<UpgradeBuildingRequestData>();
             upgrade->BuildingId = RuntimeEntityRef(EntityId(headquarters->Id));
             upgrade->Instant = true;
             DevServer::BaseOrders(world, id).Upgrade(*upgrade);
             world.Flush();
         },
         DevServer::WorldMails::BuildingMailType, "ReportsTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"BuildingWidget(Clone)/Building/Value", nameOf(building).Str()},
                     {"BuildingWidget(Clone)/Level/Value", std::to_string(level)}};
         }},
        {"an operation whose time is up",
         [&](DevServer::GameBackend& game, const std::string& id) {
             game.Step();
             StartOperationRequestData start;
             start.OperationId = String(id + "_operation_0");
             DevServer::TaskOrders(game.Live(), id).StartOperation(start);
             for (int hour = 0; hour < 48 && game.Mail().Of(id).empty(); ++hour) stepFor(game, std::chrono::hours(1));
             for (const auto& mail : game.Mail().Of(id)) {
                 if (mail.Content.contains("OperationMail"))
                     operation = mail.Content["OperationMail"].value("name", "");
             }
         },
         DevServer::WorldMails::OperationMailType, "ReportsTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"OperationWidget(Clone)/Operation/Value", nameOf(operation).Str()}};
         }},
        {"the base's planet, taken by the other faction",
         [&](DevServer::GameBackend& game, const std::string& id) {
             auto& world = game.Live();
             const auto owner = world.FindPlayer(id);
             home = owner->HomeSpaceNode->Template.Str();
             homeSector = owner->HomeSpaceNode->Sector()->Template.Str();
             world.AddPlayer("raider", "Insurgency", "Raider", "");
             DevServer::ConflictOrders conflicts(world);
             conflicts.Start(owner->HomeSpaceNode->Sector()->Id.Str(), "conflict_aurelon");
             conflicts.Occupy("raider", owner->HomeSpaceNode->Sector()->Id.Str(), home, 10);
             newHome = owner->HomeSpaceNode->Template.Str();
             newHomeSector = owner->HomeSpaceNode->Sector()->Template.Str();
             world.Flush();
         },
         DevServer::WorldMails::RelocationMailType, "InboxTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"RelocationWidget(Clone)/FromPlanet/Value", nameOf(home).Str()},
                     {"RelocationWidget(Clone)/FromSector/Value", nameOf(homeSector).Str()},
                     {"RelocationWidget(Clone)/ToPlanet/Value", nameOf(newHome).Str()},
                     {"RelocationWidget(Clone)/ToSector/Value", nameOf(newHomeSector).Str()}};
         }},
        {"ships that the shipyard trained",
         [&](DevServer::GameBackend& game, const std::string& id) {
             auto& world = game.Live();
             const auto shipyard = world.FindPlayer(id)->UnitTrainers().at(0);
             DevServer::DebugOrders(world, id).GrantItem("credits", 1000);
             DevServer::DebugOrders(world, id).GrantItem("polymerite", 1000);
             TrainUnitRequestData train;
             train.BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
             train.Unit = "ship_dominion_starfighter";
             train.Count = 3;
             DevServer::BaseOrders(world, id).Train(train);
             for (int minute = 0; minute < 60 && shipyard->UnitTrainer->UnitBeingTrained; ++minute)
                 stepFor(game, std::chrono::minutes(1));
             game.Step();
         },
         DevServer::GameBackend::UnitsTrainedMailType, "ReportsTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"UnitTrainingWidget(Clone)/Ship/Value", nameOf("ship_dominion_starfighter").Str()},
                     {"UnitTrainingWidget(Clone)/Count/Value", "3"},
                     {"SimpleWidget(Clone)/Header", "Incoming transmission"}};
         }},
        {"credits that a member of the player's alliance sends",
         [&](DevServer::GameBackend& game, const std::string& id) {
             auto& world = game.Live();
             CreateAllianceRequestData found;
             found.DisplayName = "WREN";
             found.Description = "The player's own";
             game.AlliancesOf(id).Create(found);
             world.AddPlayer("wren", "Dominion", "Wren", "");
             game.AlliancesOf("wren").Join(game.Alliances().OfPlayer(id)->Id);
             DevServer::DebugOrders(world, "wren").GrantItem("credits", 300);
             // The alliance settings ask a sender of gifts for a headquarters of level 3.
             for (const auto& building : world.FindPlayer("wren")->Buildings) {
                 if (building->Template == "bld_dominion_headquarters") building->Level = 3;
             }
             SendResourceGiftRequestData gift;
             auto credits = Make<ItemWithAmountData>();
             credits->Item = "credits";
             credits->Amount = 120;
             gift.ResourcesToSend.push_back(credits);
             DevServer::WorldMails mails = game.Mails();
             const auto sent = DevServer::StoreOrders(world, "wren").SendGift(id, gift, game.Alliances(), mails);
             EXPECT_EQ(sent->ResourceGiftOutcome, ResourceGiftSendResultData::ResourceGiftOutcomeEnum::Success);
             world.Flush();
         },
         DevServer::WorldMails::TransferMailType, "InboxTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             return {{"ResourceTransferWidget(Clone)/Sender/Value", "Wren"},
                     {"ResourceTransferWidget(Clone)/From/Value", "[WREN] Wren"}};
         }},
        {"those credits, arrived",
         [&](DevServer::GameBackend& game, const std::string&) { stepFor(game, std::chrono::hours(24)); },
         DevServer::WorldMails::GiftMailType, "InboxTab",
         [&]() -> std::vector<std::pair<std::string, std::string>> {
             // The 120 sent, less the tenth that the alliance settings take as tax.
             return {{"RewardsWidget(Clone)/Items/ItemRow(Clone)/Count", "108"}};
         }},
    };
    for (const WorldNews& each : news) {
        SCOPED_TRACE(each.Kind);
        m_server.Invoke([&] { each.Event(m_server.Game(), player); });
        std::string type;
        m_server.Invoke([&] {
            for (const auto& mail : m_server.Game().Mail().Of(player)) type = mail.Type;
        });
        ASSERT_EQ(type, each.MailType) << "the newest mail on the server; " << Log();
        ASSERT_TRUE(AwaitNewestMailOnClient()) << Log();
        ReadDialogues();
        Tap("Hud/Menus/Mail/HudButton_Mail");
        ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
        Tap(std::string("Tabs/") + each.Tab);
        ASSERT_TRUE(Await([&] {
            return Mail()->Mailbox()->TryGetModel<PrimitiveModel>(String("SelectedTab"))->AsString() == each.Tab;
        }));
        Step(5);
        ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
        Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
        for (const auto& [path, text] : each.Shows()) {
            EXPECT_TRUE(AwaitText(path, text))
                << path << ": " << (Engine::SceneObject::Find(path) ? Text(path).Str() : "not shown");
        }
        Step(10);
        SaveScreenshot(std::string("mail_world_") + each.MailType);
        if (each.MailType == std::string_view(DevServer::WorldMails::MiningMailType)) {
            // The whole report shows on a landscape screen, down to its commander's experience, above the buttons.
            const auto rect = [](const std::string& path) {
                return UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
            };
            const auto body = rect("SelectedMailMenu/Body/Mail/Scroll");
            const auto xp = rect("CommanderWidget(Clone)/Facts/XpProgress");
            EXPECT_GE(std::min(xp[0].y, xp[2].y), std::min(body[0].y, body[2].y)) << "the experience's line in view";
            EXPECT_LE(std::max(xp[0].y, xp[2].y), std::max(body[0].y, body[2].y)) << "the experience's line in view";
        }
        if (each.MailType == std::string_view(DevServer::WorldMails::GiftMailType)) {
            // What arrived is claimed from the mail, which goes back to the mailbox.
            const int64_t before = Held("credits");
            Tap("RewardsWidget(Clone)/ClaimButton");
            ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
            EXPECT_TRUE(Await([&] { return Held("credits") == before + 108; })) << Held("credits");
        } else {
            Tap("SelectedMailMenu/Body/Mail/Actions/DeleteButton");
            ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str();
        }
        Tap("MailListMenu/TitleBar/btn_Close");
        ASSERT_TRUE(Await([] { return !IsIn("global", "Mailbox"); })) << StateOf("global").Str();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MailboxOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

}  // namespace
}  // namespace Brask
