#include <gmock/gmock.h>

#include <chrono>
#include <functional>

#include "components/messages/alliance_requests.h"
#include "components/messages/chat.h"
#include "components/messages/session.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/json.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/toggle.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"
#include "screens/shared/social/chat_data_provider.h"
#include "screens/shared/social/friends_data_provider.h"
#include "screens/shared/social/report_behaviour_popup.h"
#include "server_api/requests/player_requests.h"
#include "services/social/i_chat_service.h"
#include "services/social/i_friend_service.h"
#include "tessel/platform_protocol.h"
#include "world_rules/content/ftue_player_content.h"

#include "scenarios/social_scenario.h"

namespace Brask {
namespace {

/// The chat against the dev server: the local player "Kestrel" and "Bob", another player of the same faction who
/// talks straight to the platform, as his own client would.
class ChatScenario : public SocialScenario {
protected:
    struct Person {
        std::string Token;
        String PersonaId;
        EntityId PlayerId;
    };

    void EnterTheGameAndCloseItsMenus() {
        EnterTheGame();
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    }
    /// From the HUD's chat strip, through the open chat, to the friends screen over it.
    void OpenTheFriendsScreen() {
        Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
        ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
        Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Top/FriendsButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Friends"); })) << StateOf("global").Str() << Log();
    }
    /// Whether the widget is there and shown, wherever it lies.
    static bool IsShown(std::string_view path) {
        const auto widget = Engine::SceneObject::Find(path);
        return widget && widget->ActiveInHierarchy();
    }
    Person Join(const char* name) {
        Person person{Tessel::Platform::NewToken().Str(), {}, {}};
        person.PersonaId = Tessel::Platform::PersonaIdOfToken(person.Token);
        Ref<SessionData> session;
        PlayerRequests::getInstance()->CreatePlayer(Services(), name, "", fmt::format("secret of {}", name),
                                                    String(person.Token), "en_US", "", "", "Dominion",
                                                    [&](const auto& result) { session = result->Session; });
        EXPECT_TRUE(Await([&] { return session != nullptr; })) << Log();
        if (session) person.PlayerId = EntityId::FromString(session->PlayerId);
        return person;
    }
    Json Act(const Person& who, const char* operation, Json arguments) {
        arguments["token"] = who.Token;
        DevServer::PlatformBackend::Answer answer;
        m_server.Invoke([&] {
            answer =
                m_server.Platform().Handle("POST", fmt::format("/platform/{}", operation), PrintJson(arguments).Str());
        });
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        return ParseJson(answer.Body);
    }
    void Say(const Person& who, const char* text) {
        Act(who, "chat/joinWorld", {{"name", "Dominion"}});
        Act(who, "chat/send", {{"channel", "world:Dominion"}, {"text", text}});
    }
    std::vector<std::string> HeardBy(const Person& who) {
        std::vector<std::string> texts;
        const Json history = Act(who, "chat/history", {{"channel", "world:Dominion"}, {"count", 50}});
        for (const Json& message : history.at("messages"))
            texts.insert(texts.begin(), message.at("text").get<std::string>());
        return texts;
    }
    /// Opens the chat and asks for a room of the player's own with `other`, which the chat selects when it arrives.
    void OpenOneOnOneWith(const Person& other) {
        Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
        ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
        Chat()->Initiate1on1Chat(other.PlayerId);
        ASSERT_TRUE(Await([&] {
            const auto room = Chat()->SelectedRoom();
            return room && room->OtherPlayerId() == other.PlayerId && !room->ChannelId().IsNullOrEmpty();
        })) << Log();
    }
    static Ref<ChatDataProvider> Chat() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<ChatDataProvider>();
    }
    /// The faction room's rows: "H" for a day header, or who said what.
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const auto chat = Chat();
        if (!chat) return rows;
        for (const auto& row : chat->FactionRoom()->MessageList()->GetIndexedModels()) {
            const auto line = row.As<ChatMessageModel>();
            if (!line) {
                rows.push_back("H");
                continue;
            }
            const auto& message = line->Message();
            rows.push_back(message->UserDisplayName.Str() + ": " + message->Contents.Str());
        }
        return rows;
    }
    static bool Shows(const std::string& row) { return Contains(Rows(), row); }
    /// The lines of a room, as who said what.
    static std::vector<std::string> LinesOf(const Ref<ChatChannelModel>& room) {
        std::vector<std::string> lines;
        for (const auto& row : room->MessageList()->GetIndexedModels()) {
            if (const auto line = row.As<ChatMessageModel>())
                lines.push_back(line->Message()->UserDisplayName.Str() + ": " + line->Message()->Contents.Str());
        }
        return lines;
    }
    static float WidthOf(const Engine::Component& widget) {
        return widget.GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
    }
    static String Text(std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); }
    /// The collapsed strip's lines on show, as who said what.
    static std::vector<std::string> StripLines() {
        std::vector<std::string> lines;
        const auto strip =
            Engine::SceneObject::Find("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND/Lines");
        for (int i = 0; strip && i < strip->ChildCount(); ++i) {
            const auto line = strip->GetChild(i);
            if (!line->ActiveInHierarchy()) continue;
            const auto name = line->FindChild("Name");
            const auto words = line->FindChild("Contents");
            if (!name || !words) continue;
            lines.push_back(name->GetComponent<Engine::CanvasText>()->Text().Str() + ": " +
                            words->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return lines;
    }
    static std::string Listed() {
        std::string text;
        for (const auto& row : Rows()) text += row + " | ";
        return text;
    }
};

TEST_F(ChatScenario, TwoPlayersTalkOneMutesTheOtherAndAReconnectKeepsOneOfEachRoom) {
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");

    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed() << Log();

    // What one writes, the other sees within a second.
    Type("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Compose/MessageField",
         "On my way");
    Ui().Press(Engine::Key::Return);
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Compose/SendButton");
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(Await([&] { return Contains(HeardBy(bob), std::string("On my way")); })) << Log();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
    ASSERT_TRUE(Await([] { return Shows("Kestrel: On my way"); })) << Listed();
    Say(bob, "Great");
    const auto said = std::chrono::steady_clock::now();
    ASSERT_TRUE(Await([] { return Shows("Bob: Great"); })) << Listed();
    EXPECT_LT(std::chrono::steady_clock::now() - said, std::chrono::seconds(1));
    Step(10);
    SaveScreenshot("chat_room");
    // A room's page is headed by its name and kind.
    constexpr const char* Top = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Top";
    const auto heading = [&] {
        std::vector<std::string> shown;
        for (const auto& text : UiDriver::Find(Top)->GetComponentsInChildren<Engine::CanvasText>()) {
            const auto object = text->GetSceneObject();
            if (object->ActiveInHierarchy() && !object->GetComponentInParent<Engine::Button>())
                shown.push_back(text->Text().Str());
        }
        return shown;
    };
    EXPECT_EQ(heading(), (std::vector<std::string>{"Dominion", "Faction"}));

    // A report on the local player's line quotes the lines before it, counted as lines and not as rows.
    const auto room = Chat()->FactionRoom();
    int chosen = -1;
    for (int i = 0; i < room->MessageList()->Count(); ++i) {
        const auto line = room->MessageList()->Item(i).As<ChatMessageModel>();
        if (line && line->Message()->Contents == "On my way") chosen = line->MessageIndex();
    }
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(room->GetLastXMessagesTranscriptStartingFromY(1, room->MessagePosition(chosen)),
              bob.PersonaId + ":Anyone near the capital?");

    // Muted, Bob's lines leave the history at its next change, and the local player's line moves up into its place.
    Services().GetProvider<IChatService>()->MutePlayer(bob.PersonaId, RuntimeEntityRef(bob.PlayerId));
    const auto local = Services().GetProvider<ILocalPlayerService>();
    ASSERT_TRUE(Await([&] {
        const auto entity = local->LocalPlayerEntity();
        const auto mutes = entity ? entity->Current<MuteListData>() : nullptr;
        return mutes && mutes->MutedList.size() == 1;
    })) << Log();
    Say(bob, "Hello?");
    ASSERT_TRUE(Await([] { return !Shows("Bob: Great"); })) << Listed();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H", "Kestrel: On my way"})) << Listed();
    Step(10);
    SaveScreenshot("chat_muted");

    // The chat goes and comes back: the rooms are there once each, and so are the lines.
    const auto chat = Services().GetProvider<IChatService>();
    chat->Disconnect();
    ASSERT_TRUE(Await([&] { return !chat->IsConnected(); }));
    ASSERT_TRUE(Await([] { return Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); }));
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Top/RoomsButton");
    // The retry button shows only after a connection failed; the chat left on purpose is connected again by the chat's
    // own action.
    Chat()->HandleDataAction(UIDataKey(String("Chat")), "Connect", {});
    ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    ASSERT_TRUE(Await([] { return Shows("Kestrel: On my way"); })) << Listed();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H", "Kestrel: On my way"})) << Listed();
    EXPECT_EQ(Chat()->Chat()->TryGetModel<ListModelCollection>(String("RoomList"))->Count(), 1);
    Step(10);
    SaveScreenshot("chat_rooms");
    // The list of rooms is headed as such, with no kind of a room beside it.
    EXPECT_EQ(heading(), (std::vector<std::string>{"Rooms"}));

    // The friends screen opens over the chat and goes back to it.
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Top/FriendsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Friends"); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<FriendsDataProvider>() != nullptr;
    }));
    Step(30);
    SaveScreenshot("chat_friends");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_back");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str();

    // The report popup offers the complaint types, and the one chosen is what a report names.
    const int report = Services().GetProvider<IUIPopupService>()->ActivatePopup(
        ReportBehaviourPopup::POPUP_ID, UILayerId::GlobalPopupLayer, Make<ReportBehaviourInitializationData>(),
        PopupPosition::Active);
    ASSERT_TRUE(AwaitWidget("ReportBehaviourMenu(Clone)/Options")) << report << Log();
    // The opened list stands above the blocker that closes it, so the option under the finger is the one chosen.
    AwaitRest("ReportBehaviourMenu(Clone)/Options");
    Ui().Choose("ReportBehaviourMenu(Clone)/Options", 1);
    EXPECT_TRUE(Await([] { return Chat()->SelectedCategoryIndex() == 1; })) << Chat()->SelectedCategoryIndex();
    Step(10);
    SaveScreenshot("chat_report");
    // The complaints are more than the open list's height: they scroll inside it, and none hangs below it over the
    // popup's button. The last of them comes into the list with the wheel and is chosen there.
    const auto box = [](const std::string& path) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(path)->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto inside = [](const Engine::Rect& inner, const Engine::Rect& outer) {
        return inner.X >= outer.X - 0.5f && inner.XMax() <= outer.XMax() + 0.5f && inner.Y >= outer.Y - 0.5f &&
               inner.YMax() <= outer.YMax() + 0.5f;
    };
    constexpr const char* Options = "ReportBehaviourMenu(Clone)/Options";
    Tap(Options);
    Step(5);
    const std::string list = std::string(Options) + "/List";
    const auto items = UiDriver::Find(list)->GetComponentsInChildren<Engine::Toggle>();
    ASSERT_EQ(items.size(), 11u) << "the complaint types";
    const std::string last = items.back()->GetSceneObject()->Path().Str();
    EXPECT_FALSE(inside(box(last), box(list))) << "all eleven fit the list's height";
    SaveScreenshot("chat_report_list");
    Ui().Wheel(list, -20);
    Step(10);
    EXPECT_TRUE(inside(box(last), box(list))) << "the last complaint below the list after the wheel";
    SaveScreenshot("chat_report_list_scrolled");
    Tap(last);
    EXPECT_TRUE(Await([] { return Chat()->SelectedCategoryIndex() == 10; })) << Chat()->SelectedCategoryIndex();
    Close();
}

TEST_F(ChatScenario, APlayerBlockedFromTheirLineIsListedUnderTheRoomsAndLetBackFromThere) {
    constexpr const char* Chat = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed() << Log();

    // Bob's name on his line opens what can be done to him; blocking him takes his lines away.
    const auto bobsName = [&]() -> std::string {
        const auto rows = Engine::SceneObject::Find(std::string(Chat) + "Room/Lines/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto button = row->FindChild("NameButton");
            const auto name = button ? button->FindChild("Heading/Title") : nullptr;
            if (button && button->ActiveInHierarchy() && name->GetComponent<Engine::CanvasText>()->Text() == "Bob")
                return button->Path().Str();
        }
        return {};
    };
    ASSERT_TRUE(Await([&] { return !bobsName().empty(); })) << Log();
    AwaitRest(bobsName());
    Tap(bobsName());
    constexpr const char* Block = "PlayerInteractionTooltip(Clone)/Anchor/Body/ChatOnly/Actions/MuteSlot/MuteButton";
    ASSERT_TRUE(AwaitTappable(Block)) << Log();
    Step(5);
    SaveScreenshot("chat_player_tooltip");
    Tap(Block);
    constexpr const char* Confirm = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    Step(30);
    SaveScreenshot("chat_block_confirmation");
    ASSERT_TRUE(AwaitTappable(Confirm)) << Log();
    std::vector<std::string> texts;
    for (const auto& label :
         UiDriver::Find("GenericMessageBox_Styled(Clone)")->GetComponentsInChildren<Engine::CanvasText>())
        texts.push_back(label->Text().Str());
    EXPECT_THAT(texts, testing::Contains("Block Bob")) << "the title names him as the question does";
    Tap(Confirm);
    const auto muted = [] {
        const auto entity = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
        const auto mutes = entity ? entity->Current<MuteListData>() : nullptr;
        return mutes ? mutes->MutedList.size() : 0;
    };
    ASSERT_TRUE(Await([&] { return muted() == 1; })) << Log();
    Say(bob, "Hello?");
    ASSERT_TRUE(Await([] { return !Shows("Bob: Anyone near the capital?"); })) << Listed() << Log();
    EXPECT_FALSE(Shows("Bob: Hello?")) << Listed();

    // The room list shows him under the rooms; letting him back takes him off and brings his lines back.
    Tap(std::string(Chat) + "Top/RoomsButton");
    const auto listed = [] { return Model<ListModelCollection>("Chat.MutedPlayers.All")->Count(); };
    ASSERT_TRUE(Await([&] { return listed() == 1; })) << Log();
    const std::string row = std::string(Chat) + "Muted/Players/MutedRow(Clone)/";
    ASSERT_TRUE(AwaitTappable(row + "UnmuteButton")) << Log();
    // The caption heads the blocked players while there are any, and goes with the last of them.
    const std::string caption = std::string(Chat) + "Muted/Caption";
    const auto captioned = [&] {
        const auto object = Engine::SceneObject::Find(caption);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await(captioned));
    Step(5);
    SaveScreenshot("chat_blocked_players");
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(row + "Name")->Text(), String("Bob"));
    Tap(row + "UnmuteButton");
    ASSERT_TRUE(Await([&] { return listed() == 0; })) << Log();
    EXPECT_TRUE(Await([&] { return !captioned(); })) << "a caption over nobody";
    Say(bob, "Back again");
    EXPECT_TRUE(Await([] { return Shows("Bob: Back again"); })) << Listed() << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The name on a line leads from the chat to the player's profile and to the player's alliance.
// The open chat stands over the player's stamp, which shows over the world beside the HUD: neither its name nor its id
// is drawn over the chat's header and tabs.
TEST_F(ChatScenario, TheOpenChatCoversThePlayersStamp) {
    EnterTheGameAndCloseItsMenus();
    constexpr const char* Stamp = "WatermarkOverlay/Watermark/Name";
    ASSERT_TRUE(Await([] {
        const auto stamp = Engine::SceneObject::Find(Stamp);
        return stamp && stamp->ActiveInHierarchy() && Text(Stamp) == "KESTREL";
    })) << Log();
    // The canvas draws its objects in the order of its tree, so what comes later in it lies over what comes before.
    const auto drawnAt = [](std::string_view path) {
        int order = 0, found = -1;
        const std::function<void(const Ref<Engine::SceneObject>&)> walk = [&](const Ref<Engine::SceneObject>& at) {
            if (at == Engine::SceneObject::Find(path)) found = order;
            ++order;
            for (const auto& child : at->Children()) walk(child);
        };
        walk(UiDriver::Find("/UIRoot"));
        return found;
    };
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    constexpr const char* Header = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Title";
    ASSERT_TRUE(AwaitWidget(Header)) << Log();
    EXPECT_TRUE(UiDriver::Find(Stamp)->ActiveInHierarchy()) << "the stamp is still there, beneath";
    EXPECT_LT(drawnAt(Stamp), drawnAt(Header));
    EXPECT_LT(drawnAt("WatermarkOverlay/Watermark/Persona"),
              drawnAt("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Backdrop"));
    Step(10);
    SaveScreenshot("chat_over_the_stamp");
    // Nobody has written in the faction's room yet, and it says so until someone does.
    constexpr const char* Empty =
        "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Lines/Empty";
    const auto shown = [](std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    const std::string written = std::string(Empty) + "/Written";
    EXPECT_TRUE(Await([&] { return shown(written) && Text(written) == "Nobody has written here yet."; })) << Listed();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    EXPECT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed() << Log();
    EXPECT_FALSE(shown(Empty));
}

TEST_F(ChatScenario, APlayersNameInTheChatOpensTheirProfileAndTheirAlliance) {
    constexpr const char* Chat = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    constexpr const char* Tooltip = "PlayerInteractionTooltip(Clone)/Anchor/Body/";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    m_server.Invoke([&] {
        CreateAllianceRequestData request;
        request.DisplayName = "BOBS";
        request.Description = "Bob's own";
        EXPECT_EQ(m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Create(request)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    });
    Say(bob, "Anyone near the capital?");
    const auto bobsName = [&]() -> std::string {
        const auto rows = Engine::SceneObject::Find(std::string(Chat) + "Room/Lines/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto button = row->FindChild("NameButton");
            const auto name = button ? button->FindChild("Heading/Title") : nullptr;
            if (button && button->ActiveInHierarchy() &&
                name->GetComponent<Engine::CanvasText>()->Text() == "[BOBS] Bob")
                return button->Path().Str();
        }
        return {};
    };
    const auto openBobsTooltip = [&] {
        Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
        ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(Await([&] { return !bobsName().empty(); })) << Listed() << Log();
        AwaitRest(bobsName());
        Tap(bobsName());
    };

    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    Tap(std::string(Tooltip) + "ViewProfileButton");
    // The profile takes the chat's place at once, with no look at what lies under the chat between them.
    Step(30);
    ASSERT_TRUE(IsIn("global", "Player Profile")) << StateOf("global").Str() << Log();
    const auto profileName = [] {
        const auto name = Engine::SceneObject::Find("PlayerProfileMenu/Card/PlayerName");
        return name && name->ActiveInHierarchy() ? name->GetComponent<Engine::CanvasText>()->Text() : String("(none)");
    };
    EXPECT_TRUE(Await([&] { return profileName() == "Bob"; })) << profileName().Str() << Log();
    EXPECT_FALSE(CanSee("PlayerProfileMenu/Card/OwnButtons")) << "another player's profile";
    Step(20);
    SaveScreenshot("chat_players_profile");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    // A tap beside the open tooltip closes it, and reaches nothing beneath: the chat stays open.
    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    ASSERT_TRUE(AwaitWidget(std::string(Tooltip) + "ViewProfileButton")) << Log();
    Ui().TapAt(Engine::Screen::Size() * Vector2(0.97F, 0.03F));
    EXPECT_TRUE(Await([&] { return !CanSee(std::string(Tooltip) + "ViewProfileButton"); }))
        << "a tap beside the tooltip left it open";
    EXPECT_TRUE(IsIn("global", "Chat Rooms")) << StateOf("global").Str();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    Tap(std::string(Tooltip) + "AllianceButtonSlot/ViewAllianceButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global").Str() << Log();
    const auto alliance = [] {
        const auto name = Model<PrimitiveModel>("Alliance.Name");
        return name ? name->AsString() : String("(none)");
    };
    EXPECT_TRUE(Await([&] { return alliance() == "BOBS"; })) << alliance().Str();
    Step(20);
    SaveScreenshot("chat_players_alliance");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    // The tooltip's chat button opens a room of the two, which the chat selects when it arrives.
    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    ASSERT_TRUE(AwaitTappable(std::string(Tooltip) + "ChatButton")) << Log();
    Tap(std::string(Tooltip) + "ChatButton");
    EXPECT_TRUE(Await([&] {
        const auto room = ChatScenario::Chat()->SelectedRoom();
        return room && room->OtherPlayerId() == bob.PlayerId && !room->ChannelId().IsNullOrEmpty();
    })) << Log();
    Close();
}

// A report filed from the report popup reaches the support desk with the complaint chosen: on a player from their
// line, and then on the player's alliance from its screen. A player report that was
// opened and dismissed files nothing when the alliance is reported.
TEST_F(ChatScenario, APlayerAndTheirAllianceAreReportedFromThePopupWithTheComplaintChosen) {
    constexpr const char* Chat = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    constexpr const char* Tooltip = "PlayerInteractionTooltip(Clone)/Anchor/Body/";
    constexpr const char* Popup = "ReportBehaviourMenu(Clone)/";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    std::string allianceId;
    m_server.Invoke([&] {
        CreateAllianceRequestData request;
        request.DisplayName = "BOBS";
        request.Description = "Buy cheap crystals";
        m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Create(request);
        allianceId = m_server.Game().Live().FindPlayer(bob.PlayerId.Id().Str())->Alliance.Str();
    });
    Say(bob, "Anyone near the capital?");
    Say(bob, "Buy cheap crystals");
    // The name on Bob's latest line: a report quotes the lines that led up to the one reported. The rows share one
    // name, so the button is tapped as the object it is.
    const auto bobsName = [&]() -> Ref<Engine::SceneObject> {
        const auto rows = Engine::SceneObject::Find(std::string(Chat) + "Room/Lines/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto button = row->FindChild("NameButton");
            const auto name = button ? button->FindChild("Heading/Title") : nullptr;
            const auto line = row->FindChild("Contents");
            if (button && button->ActiveInHierarchy() &&
                name->GetComponent<Engine::CanvasText>()->Text() == "[BOBS] Bob" && line &&
                line->GetComponent<Engine::CanvasText>()->Text() == "Buy cheap crystals")
                return button;
        }
        return nullptr;
    };
    const auto openBobsTooltip = [&] {
        if (!IsIn("global", "Chat Rooms")) Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
        ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(Await([&] { return bobsName() != nullptr; })) << Listed() << Log();
        AwaitRest(std::string(Chat) + "Room/Lines/Rows");
        Ui().Tap(*bobsName());
        ASSERT_TRUE(AwaitTappable(std::string(Tooltip) + "ChatOnly/Actions/ReportButton")) << Log();
    };
    const auto petitions = [&] {
        std::vector<DevServer::Request> filed;
        m_server.Invoke([&] { filed = m_server.Game().Petitions; });
        return filed;
    };
    const auto title = [&] { return UiDriver::Find<Engine::CanvasText>(std::string(Popup) + "Title")->Text(); };

    // Bob, from his line: the popup names what is reported, and the complaint chosen is the one filed.
    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    Tap(std::string(Tooltip) + "ChatOnly/Actions/ReportButton");
    ASSERT_TRUE(AwaitWidget(std::string(Popup) + "Options")) << Log();
    EXPECT_EQ(title(), "Report a player");
    AwaitRest(std::string(Popup) + "Options");
    Ui().Choose(std::string(Popup) + "Options", 1);
    Step(10);
    SaveScreenshot("report_player");
    ASSERT_TRUE(AwaitTappable(std::string(Popup) + "SendButton")) << Log();
    Tap(std::string(Popup) + "SendButton");
    ASSERT_TRUE(Await([&] { return petitions().size() == 1; })) << Log();
    const auto player = petitions().front();
    EXPECT_EQ(player.Query("complaintType"), "VulgarContent");
    EXPECT_EQ(player.Query("contentType"), "CHAT");
    EXPECT_EQ(player.Query("target1accountId"), bob.PersonaId.Str());
    EXPECT_EQ(player.Query("contentId"), bob.PersonaId.Str() + "|PP");
    EXPECT_THAT(player.Query("petitionDetail"), testing::EndsWith(bob.PersonaId.Str() + ":Anyone near the capital?"))
        << "the lines before the one reported, without it";
    EXPECT_TRUE(Await([&] { return !Engine::SceneObject::Find(std::string(Popup) + "Options"); }))
        << "the popup closes once it is sent";
    Step(30);
    SaveScreenshot("report_player_sent");
    // The desk's answer shows, and blocking the player reported is offered; the player keeps him.
    const auto boxesShown = [&] {
        std::vector<std::string> texts;
        // The boxes of the popup layers, the one on top first.
        const auto top = []() -> std::string {
            for (const char* box : {"UIRoot/GlobalPopupLayer/GenericMessageBox_Styled(Clone)",
                                    "UIRoot/LocalPopupLayer/GenericMessageBox_Styled(Clone)"}) {
                if (CanSee(std::string(box) + "/ButtonLayoutGroup/GoodButton/btn_neutral")) return box;
            }
            return {};
        };
        for (int box = 0; box < 4; ++box) {
            if (!Await([&] { return !top().empty(); })) break;
            const std::string shown = top();
            for (const auto& label : UiDriver::Find(shown)->GetComponentsInChildren<Engine::CanvasText>())
                texts.push_back(label->Text().Str());
            const std::string no = shown + "/ButtonLayoutGroup/SecondButton/btn_neutral";
            Tap(CanSee(no) ? no : shown + "/ButtonLayoutGroup/GoodButton/btn_neutral");
            Step(30);
        }
        return texts;
    };
    const auto answered = boxesShown();
    EXPECT_THAT(answered, testing::Contains("Report sent"));
    EXPECT_THAT(answered, testing::Contains("Block Bob"));

    // Opened once more and dismissed, the player's report files nothing, also when his alliance is reported next.
    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    Tap(std::string(Tooltip) + "ChatOnly/Actions/ReportButton");
    ASSERT_TRUE(AwaitTappable(std::string(Popup) + "Close")) << Log();
    Tap(std::string(Popup) + "Close");
    ASSERT_TRUE(Await([&] { return !Engine::SceneObject::Find(std::string(Popup) + "Options"); })) << Log();
    ASSERT_NO_FATAL_FAILURE(openBobsTooltip());
    Tap(std::string(Tooltip) + "AllianceButtonSlot/ViewAllianceButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitTappable("AllianceHomeMenu/AllianceActionButtons/ReportButton")) << Log();
    Tap("AllianceHomeMenu/AllianceActionButtons/ReportButton");
    ASSERT_TRUE(AwaitWidget(std::string(Popup) + "Options")) << Log();
    EXPECT_EQ(title(), "Report an alliance");
    AwaitRest(std::string(Popup) + "Options");
    Ui().Choose(std::string(Popup) + "Options", 2);
    ASSERT_TRUE(AwaitTappable(std::string(Popup) + "SendButton")) << Log();
    Tap(std::string(Popup) + "SendButton");
    ASSERT_TRUE(Await([&] { return petitions().size() == 2; })) << Log();
    Step(30);
    EXPECT_EQ(petitions().size(), 2u) << "one report for one tap";
    const auto alliance = petitions().back();
    EXPECT_EQ(alliance.Query("complaintType"), "VulgarLanguage");
    EXPECT_EQ(alliance.Query("contentType"), "NAME");
    EXPECT_EQ(alliance.Query("contentId"), allianceId + "|AD");
    EXPECT_EQ(alliance.Query("petitionDetail"), "Alliance Description: Buy cheap crystals ; Alliance Name: BOBS");
    Step(10);
    SaveScreenshot("report_alliance_sent");
    // The desk's answer is shown, and nobody is offered to be blocked for an alliance's report.
    const auto answer = boxesShown();
    EXPECT_THAT(answer, testing::Contains("Report sent"));
    EXPECT_THAT(answer, testing::Not(testing::Contains("Block Bob")));
    Close();
}

TEST_F(ChatScenario, TheCollapsedChatShowsALongNameWholeBesideALongLine) {
    EnterTheGameAndCloseItsMenus();
    const Person speaker = Join("Meridian_Halcyon");
    Say(speaker, "Anyone near the capital with a spare hauler and some chromium to trade?");
    // The strip's line for it: the name on one line at its whole width, and the words in the room beside it.
    const auto nameOnStrip = [] {
        Ref<Engine::CanvasText> name;
        const auto lines =
            Engine::SceneObject::Find("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND/Lines");
        for (int i = 0; lines && i < lines->ChildCount(); ++i) {
            const auto line = lines->GetChild(i);
            const auto label = line->ActiveInHierarchy() ? line->FindChild("Name") : nullptr;
            const auto text = label ? label->GetComponent<Engine::CanvasText>() : nullptr;
            if (text && text->Text() == "Meridian_Halcyon") name = text;
        }
        return name;
    };
    ASSERT_TRUE(Await([&] { return nameOnStrip() != nullptr; })) << Log();
    Step(5);
    const auto name = nameOnStrip();
    ASSERT_TRUE(name) << "the line stays a few seconds";
    EXPECT_GE(WidthOf(*name) + 0.5f, name->PreferredWidth()) << "the name is broken over lines";
    const auto words = name->GetSceneObject()->Parent()->FindChild("Contents")->GetComponent<Engine::CanvasText>();
    EXPECT_GT(WidthOf(*words), 40.0f) << "no room is left for the words";
    SaveScreenshot("chat_strip_long_name");
    Close();
}

// The strip shows each line once, whichever way it reached it: live, from the history, or from the history read again
// once the chat is back after its connection went.
TEST_F(ChatScenario, TheCollapsedChatShowsEachLineOnceAlsoAfterTheChatCameBack) {
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    const auto once = [](const std::string& line) { return std::ranges::count(StripLines(), line) == 1; };
    ASSERT_TRUE(Await([&] { return once("Bob: Anyone near the capital?"); })) << Log();
    // Its few seconds as a new line pass, and it stays on the strip as the room's latest.
    for (int second = 0; second < 8; ++second) Pass(1);
    EXPECT_THAT(StripLines(), testing::ElementsAre("Bob: Anyone near the capital?"));

    const auto chat = Services().GetProvider<IChatService>();
    chat->Disconnect();
    ASSERT_TRUE(Await([&] { return !chat->IsConnected(); }));
    ASSERT_TRUE(Await([] { return Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); }));
    Chat()->HandleDataAction(UIDataKey(String("Chat")), "Connect", {});
    ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    ASSERT_TRUE(Await([] { return Chat()->FactionRoom()->Entries().size() >= 2; })) << Log();
    Step(30);
    for (int second = 0; second < 8; ++second) Pass(1);
    EXPECT_THAT(StripLines(), testing::ElementsAre("Bob: Anyone near the capital?"));

    // A line said meanwhile comes as a new line, and the earlier one stays beside it once.
    Say(bob, "Hello?");
    ASSERT_TRUE(Await([&] { return once("Bob: Hello?"); })) << testing::PrintToString(StripLines());
    for (int second = 0; second < 8; ++second) Pass(1);
    EXPECT_THAT(StripLines(), testing::UnorderedElementsAre("Bob: Anyone near the capital?", "Bob: Hello?"));
    SaveScreenshot("chat_strip_after_reconnect");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
}

// The collapsed chat ends on the room's two newest lines: also when three came at once, the third waiting behind the
// two on show, and when they came while the room was open, where the strip does not show them.
TEST_F(ChatScenario, TheCollapsedChatEndsOnTheRoomsNewestLinesHoweverTheyCame) {
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    const auto together = [&](std::vector<const char*> texts) {
        Act(bob, "chat/joinWorld", {{"name", "Dominion"}});
        m_server.Invoke([&] {
            for (const char* text : texts) {
                const Json line{{"token", bob.Token}, {"channel", "world:Dominion"}, {"text", text}};
                m_server.Platform().Handle("POST", "/platform/chat/send", PrintJson(line).Str());
            }
        });
    };
    // The words of the strip's lines: a line that comes before the chat has heard its writer's name shows none.
    const auto words = [] {
        std::vector<std::string> texts;
        for (const std::string& line : StripLines()) texts.push_back(line.substr(line.find(": ") + 2));
        return texts;
    };
    together({"One", "Two", "Three"});
    ASSERT_TRUE(Await([] { return Shows("Bob: Three"); })) << Listed() << Log();
    EXPECT_TRUE(Await([&] { return words() == std::vector<std::string>{"Two", "Three"}; }))
        << testing::PrintToString(StripLines());

    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    together({"Four", "Five", "Six"});
    ASSERT_TRUE(Await([] { return Shows("Bob: Six"); })) << Listed() << Log();
    Step(100);
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Title/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    EXPECT_TRUE(Await([&] { return words() == std::vector<std::string>{"Five", "Six"}; }))
        << testing::PrintToString(StripLines());
    Step(10);
    SaveScreenshot("chat_strip_newest_lines");
    Close();
}

// More lines than the platform keeps for the player between two polls drop the chat's feed: the strip says the chat
// is offline, and the chat takes its connection up again by itself and shows the room's lines again, the latest
// among them, with the lines said after.
TEST_F(ChatScenario, TheChatSaysItIsOfflineWhenItsFeedIsDroppedAndComesBackByItself) {
    constexpr const char* Offline = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND/Offline";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    ASSERT_TRUE(Await([] { return Contains(StripLines(), std::string("Bob: Anyone near the capital?")); })) << Log();
    EXPECT_FALSE(IsShown(Offline));

    m_server.Invoke([&] {
        for (int i = 0; i < 250; ++i) {
            const Json line{{"token", bob.Token}, {"channel", "world:Dominion"}, {"text", fmt::format("Line {}", i)}};
            m_server.Platform().Handle("POST", "/platform/chat/send", PrintJson(line).Str());
        }
    });
    ASSERT_TRUE(Await([] { return IsShown(Offline); })) << "the dropped feed is told" << Log();
    EXPECT_EQ(Text(Offline), String("Connecting to the chat…"));
    ASSERT_TRUE(Await([] { return !IsShown(Offline); })) << "and taken up again" << Log();
    ASSERT_TRUE(Await([] { return Shows("Bob: Line 249"); })) << Listed();
    // The strip's lines have their few seconds on show, and the next line said comes as a new one.
    for (int second = 0; second < 8; ++second) Pass(1);
    Say(bob, "Back on the line");
    ASSERT_TRUE(Await([] { return Shows("Bob: Back on the line"); })) << Listed() << Log();
    ASSERT_TRUE(Await([] { return Contains(StripLines(), std::string("Bob: Back on the line")); }))
        << testing::PrintToString(StripLines()) << Log();
    EXPECT_TRUE(Services().GetProvider<IChatService>()->IsConnected());
    Close();
}

// After a restart of the client, the collapsed chat shows the room's latest lines again, read from its history.
TEST_F(ChatScenario, TheCollapsedChatShowsTheRoomsLinesAgainAfterARestart) {
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    ASSERT_TRUE(Await([] { return !StripLines().empty(); })) << Log();

    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    ASSERT_TRUE(Await([] { return Chat() && Chat()->FactionRoom()->Entries().size() >= 2; })) << Log();
    Step(30);
    EXPECT_TRUE(Await([] { return StripLines() == std::vector<std::string>{"Bob: Anyone near the capital?"}; }))
        << testing::PrintToString(StripLines());
    SaveScreenshot("chat_strip_after_restart");
    Close();
}

// The server goes down while two members of an alliance talk in its room. The open room keeps its lines and says that
// the chat is on its way back, in a header whose notes each keep to one line; once the server is back, the box that
// said it was gone goes by itself, and the player is still in the room, with the line written meanwhile still in the
// field. When the server goes again and the player answers the box, its OK leaves them there too: the loading screen
// that then covers the room is the game's connection's, come under the box once it had been shut a while, and it goes
// as the connection opens again.
TEST_F(ChatScenario, AnAlliancesRoomSaysItIsReconnectingInAnOutageAndItsLinesComeBackAfter) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    const std::string kestrel = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] {
        CreateAllianceRequestData request;
        request.DisplayName = "KEST";
        m_server.Game().AlliancesOf(kestrel).Create(request);
        std::string allianceId;
        for (const auto& [id, alliance] : m_server.Game().Alliances().All()) {
            if (alliance.Name == "KEST") allianceId = id;
        }
        m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Join(allianceId);
    });
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return !Chat()->AllianceRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    Chat()->SelectRoom(Chat()->AllianceRoom());
    const std::string channel = Chat()->AllianceRoom()->ChannelId().Str();
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Reporting in"}});
    ASSERT_TRUE(Await([&] { return Contains(LinesOf(Chat()->AllianceRoom()), std::string("Bob: Reporting in")); }))
        << Log();
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Holding the gate"}});
    ASSERT_TRUE(Await([&] { return LinesOf(Chat()->AllianceRoom()).size() == 2; })) << Log();
    Say(bob, "Anyone near the capital?");
    ASSERT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed();

    m_server.Stop();
    ASSERT_TRUE(PassUntil([&] { return CanSee("NetworkWarning"); }, 61)) << Log();
    ASSERT_TRUE(Await([] { return Services().GetProvider<IChatService>()->IsConnected() == false; }));
    Step(10);
    const std::string room = std::string(Open) + "Body/Chat/Room/Lines/";
    // Under the box that says the server is gone.
    const auto shown = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown(room + "Empty/Written")) << "nobody has written here, it says";
    // The room keeps its lines while the chat is away.
    EXPECT_EQ(LinesOf(Chat()->AllianceRoom()),
              (std::vector<std::string>{"Bob: Reporting in", "Bob: Holding the gate"}));
    // The header's notes, those of them that show: "Connecting" shows from the socket's loss until the chat service's
    // own end is heard, and either may come first.
    for (const char* note : {"Title/Status/Connecting", "Title/Status/AutoTranslate"}) {
        const auto object = Engine::SceneObject::Find(std::string(Open) + note);
        if (!object || !object->ActiveInHierarchy()) continue;
        const auto text = object->GetComponent<Engine::CanvasText>();
        EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << note << " on one line";
    }
    SaveScreenshot("chat_alliance_room_in_an_outage");
    // The box that says the server is gone stands over the room, and the player writes a line meanwhile.
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    ASSERT_TRUE(Await([] { return CanSee(Box); })) << Log();
    const auto field = [] { return Model<StringModel>("Chat.MessageField")->AsString().Str(); };
    Chat()->HandleDataAction(UIDataKey(String("Chat")), "SetMessageText", {Value(String("Holding the ford"))});
    // The outage lasts: the heartbeat misses the server again and again, and the room keeps its lines meanwhile.
    for (int second = 0; second < 20; ++second) Pass(1);
    ASSERT_TRUE(CanSee(Box)) << Log();
    EXPECT_EQ(LinesOf(Chat()->AllianceRoom()),
              (std::vector<std::string>{"Bob: Reporting in", "Bob: Holding the gate"}));

    // The server answers again: the box goes by itself and loads nothing again, so the player is still in the
    // alliance's room with the line in its field, and the room has both of its lines again.
    m_server.Start();
    ASSERT_TRUE(Await([&] { return !CanSee("NetworkWarning"); })) << Log();
    EXPECT_TRUE(Await([] { return !Engine::SceneObject::Find(Box); })) << "the box of a passed outage stays";
    EXPECT_TRUE(IsIn("global", "Chat Rooms")) << StateOf("global").Str();
    EXPECT_EQ(Chat()->SelectedRoom(), Chat()->AllianceRoom());
    EXPECT_EQ(field(), "Holding the ford");
    EXPECT_TRUE(Await([] {
        return LinesOf(Chat()->AllianceRoom()) ==
               std::vector<std::string>{"Bob: Reporting in", "Bob: Holding the gate"};
    })) << testing::PrintToString(LinesOf(Chat()->AllianceRoom()));
    Step(10);
    SaveScreenshot("chat_alliance_room_after_an_outage");

    // The server goes again, and the player answers its box while it is away: the OK leaves them in the room with
    // the line still in the field, and the box does not come back while the same outage lasts.
    m_server.Stop();
    // Its box is the heartbeat's, which takes the place of the box of a request that met the server gone first.
    const auto outageBox = [&] {
        const auto message = Engine::SceneObject::Find("GenericMessageBox_Styled(Clone)/Message");
        return CanSee(Box) && message &&
               message->GetComponent<Engine::CanvasText>()->Text().Str().find("cannot be reached") != std::string::npos;
    };
    ASSERT_TRUE(PassUntil(outageBox, 61)) << Log();
    // The game's connection has been shut since the server went: once the connectivity time-out is over, the loading
    // screen covers the room until the connection opens again, under the box, which neither brings nor takes it.
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    const auto socketLoading = [&] {
        return Contains(transitions->OpenRequests(), TransitionId::VIEW_SERVICE_LOADING);
    };
    ASSERT_TRUE(PassUntil(socketLoading, 20)) << Log();
    ASSERT_TRUE(CanSee(Box)) << Log();
    const String base = StateOf("base");
    Tap(Box);
    ASSERT_TRUE(Await([] { return !Engine::SceneObject::Find(Box); })) << Log();
    for (int second = 0; second < 20; ++second) Pass(1);
    EXPECT_FALSE(Engine::SceneObject::Find(Box)) << "the box of the same outage came back";
    ASSERT_EQ(StateOf("base"), base) << "the OK loaded the game again";
    EXPECT_THAT(transitions->OpenRequests(), testing::ElementsAre(TransitionId::VIEW_SERVICE_LOADING))
        << "the OK asked for a loading of its own";
    Step(10);
    SaveScreenshot("chat_alliance_room_under_the_loading_screen_of_an_outage");
    ASSERT_TRUE(Chat()) << Log();
    EXPECT_TRUE(IsIn("global", "Chat Rooms")) << StateOf("global").Str();
    EXPECT_EQ(Chat()->SelectedRoom(), Chat()->AllianceRoom());
    EXPECT_EQ(field(), "Holding the ford");
    m_server.Start();
    ASSERT_TRUE(Await([&] { return !CanSee("NetworkWarning"); })) << Log();
    EXPECT_TRUE(Await([] { return !Chat()->AllianceRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    EXPECT_TRUE(Await([&] { return !transitions->IsLoadingScreenActive(); })) << "the room stays covered";
    EXPECT_TRUE(IsIn("global", "Chat Rooms")) << StateOf("global").Str();
    EXPECT_EQ(Chat()->SelectedRoom(), Chat()->AllianceRoom());
    EXPECT_EQ(field(), "Holding the ford");
    EXPECT_TRUE(Await([] {
        return LinesOf(Chat()->AllianceRoom()) ==
               std::vector<std::string>{"Bob: Reporting in", "Bob: Holding the gate"};
    })) << testing::PrintToString(LinesOf(Chat()->AllianceRoom()));
    Tap(std::string(Open) + "Title/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    // The collapsed chat on the base shows the latest line of the room last open.
    EXPECT_TRUE(Await([] { return !StripLines().empty(); })) << Log();
    Step(10);
    SaveScreenshot("chat_strip_after_an_outage");
    Close();
}

// A line that the player sends while the server is away is not lost: the chat says it is reconnecting, the line stays
// in the field with a word that it was not sent, and once the room is back the player sends it from there.
TEST_F(ChatScenario, ALineSentInAnOutageStaysInTheFieldWithAWordAndGoesOutOnceTheRoomIsBack) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/";
    const std::string compose = std::string(Open) + "Body/Chat/Room/Compose/";
    const auto field = [] { return Model<StringModel>("Chat.MessageField")->AsString().Str(); };
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Anyone near the capital?");
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed();

    // The names of the room's writers have come, and no request is on its way.
    Step(50);
    // The server goes; the game's connection closes at once, and the chat with it, before the heartbeat misses it.
    m_server.Stop();
    ASSERT_TRUE(Await([] { return Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    // As the field and the button do, before the heartbeat is due and the game says that the server is gone.
    Chat()->HandleDataAction(UIDataKey(String("Chat")), "SetMessageText", {Value(String("Holding the gate"))});
    Chat()->HandleDataAction(UIDataKey(String("Chat")), "SendMessage", {});
    constexpr const char* Message = "GenericMessageBox_Styled(Clone)/Message";
    ASSERT_TRUE(Await([&] { return IsShown(Message); })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(Message)->Text(),
              "Your message could not be sent. It is still in the field.");
    EXPECT_EQ(field(), "Holding the gate");
    Step(10);
    SaveScreenshot("chat_line_not_sent_in_an_outage");
    Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");

    // The server is back before the heartbeat misses it: the room comes back with the line still in the field, and
    // the player is still in the chat to send it.
    m_server.Start();
    ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    EXPECT_TRUE(IsIn("global", "Chat Rooms")) << StateOf("global").Str();
    EXPECT_EQ(field(), "Holding the gate");
    EXPECT_TRUE(Await([] { return Shows("Bob: Anyone near the capital?"); })) << Listed();
    Step(10);
    SaveScreenshot("chat_line_kept_after_an_outage");
    Tap(compose + "SendButton");
    EXPECT_TRUE(Await([&] { return Contains(HeardBy(bob), std::string("Holding the gate")); })) << Log();
    EXPECT_TRUE(Await([] { return Shows("Kestrel: Holding the gate"); })) << Listed();
    EXPECT_TRUE(Await([&] { return field().empty(); }));
    std::vector<String> errors = m_log.Errors();
    std::erase_if(errors, [](const String& line) { return line.Contains("The dev server cannot be reached"); });
    EXPECT_EQ(errors, std::vector<String>());
    Close();
}

// An alliance's room is in the chat of each member from the moment the player founds or joins the alliance; a member
// who leaves is let out of it.
TEST_F(ChatScenario, AnAlliancesRoomIsThereForEachMemberFromTheMomentTheyFoundOrJoinIt) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    const auto listedRooms = [&] {
        std::vector<std::string> names;
        for (const auto& row : UiDriver::Find(std::string(Open) + "Rooms/Rows")->Children()) {
            if (row->ActiveSelf() && row->Name().StartsWith("RoomRow"))
                names.push_back(
                    row->FindChild("Words")->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return names;
    };
    const auto sendAs = [&](const Person& who, const std::string& channel, const char* text) {
        DevServer::PlatformBackend::Answer answer;
        m_server.Invoke([&] {
            answer = m_server.Platform().Handle(
                "POST", "/platform/chat/send",
                PrintJson(Json{{"token", who.Token}, {"channel", channel}, {"text", text}}).Str());
        });
        return answer.Status;
    };
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    EXPECT_TRUE(Chat()->AllianceRoom()->ChannelId().IsNullOrEmpty()) << "a room of no alliance";

    // Kestrel founds the alliance, and its room joins the list at once.
    const std::string kestrel = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    std::string allianceId;
    m_server.Invoke([&] {
        CreateAllianceRequestData request;
        request.DisplayName = "KEST";
        EXPECT_EQ(m_server.Game().AlliancesOf(kestrel).Create(request)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        for (const auto& [id, alliance] : m_server.Game().Alliances().All()) {
            if (alliance.Name == "KEST") allianceId = id;
        }
    });
    ASSERT_TRUE(Await([] { return !Chat()->AllianceRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    const std::string channel = Chat()->AllianceRoom()->ChannelId().Str();
    Tap(std::string(Open) + "Top/RoomsButton");
    EXPECT_TRUE(Await([&] { return listedRooms() == std::vector<std::string>{"Dominion", "Alliance chat room"}; }))
        << fmt::format("{}", fmt::join(listedRooms(), ", "));
    EXPECT_EQ(sendAs(bob, channel, "Let me in"), 403) << "the room of an alliance that Bob is not in";

    // Bob joins: he is in the room, and what he writes there reaches Kestrel's alliance room, not the faction's.
    m_server.Invoke([&] {
        EXPECT_EQ(m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Join(allianceId)->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    });
    EXPECT_TRUE(std::ranges::any_of(Act(bob, "chat/channels", Json::object()).at("channels"),
                                    [&](const Json& each) { return each.at("id") == channel; }));
    EXPECT_EQ(sendAs(bob, channel, "Reporting in"), 200);
    EXPECT_TRUE(Await([&] { return Contains(LinesOf(Chat()->AllianceRoom()), std::string("Bob: Reporting in")); }))
        << Log();
    EXPECT_FALSE(Contains(Rows(), std::string("Bob: Reporting in"))) << Listed();
    Step(10);
    SaveScreenshot("chat_alliance_room");

    // Bob leaves, and the room no longer takes his lines.
    m_server.Invoke([&] { m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Leave(); });
    EXPECT_EQ(sendAs(bob, channel, "Still here?"), 403);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
}

// A line is headed by its writer's name once: in the faction room behind the tag of the writer's alliance, as for an
// ally so for a player of another alliance; in the alliance's room by the name alone.
TEST_F(ChatScenario, ALineIsHeadedByItsWritersNameOnceWithTheirAlliancesTagWhereTheRoomShowsIt) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    const std::string lines = std::string(Open) + "Room/Lines/Rows";
    // The headings of the lines on show, each as the words of its shown labels.
    const auto headings = [&] {
        std::vector<std::string> shown;
        const auto rows = Engine::SceneObject::Find(lines);
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto heading = row->ActiveInHierarchy() ? row->FindChild("NameButton") : nullptr;
            if (!heading) continue;
            std::string words;
            for (const auto& label : heading->GetComponentsInChildren<Engine::CanvasText>()) {
                if (!label->GetSceneObject()->ActiveInHierarchy() || label->Text().IsNullOrEmpty()) continue;
                words += (words.empty() ? "" : " ") + label->Text().Str();
            }
            shown.push_back(words);
        }
        return shown;
    };
    const auto found = [&](const std::string& playerId, const char* name) {
        m_server.Invoke([&] {
            CreateAllianceRequestData request;
            request.DisplayName = name;
            EXPECT_EQ(m_server.Game().AlliancesOf(playerId).Create(request)->AllianceCreationOutcome,
                      AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        });
    };
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    const Person cy = Join("Cyrus");
    found(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(), "KEST");
    found(cy.PlayerId.Id().Str(), "CYCY");
    m_server.Invoke([&] {
        for (const auto& [id, alliance] : m_server.Game().Alliances().All()) {
            if (alliance.Name == "KEST") m_server.Game().AlliancesOf(bob.PlayerId.Id().Str()).Join(id);
        }
    });
    Say(bob, "Ally here");
    Say(cy, "Neighbour here");
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Shows("Bob: Ally here") && Shows("Cyrus: Neighbour here"); })) << Listed() << Log();
    EXPECT_TRUE(Await([&] { return headings() == std::vector<std::string>{"[KEST] Bob", "[CYCY] Cyrus"}; }))
        << fmt::format("{}", fmt::join(headings(), " | "));
    Step(10);
    SaveScreenshot("chat_headings");

    ASSERT_TRUE(Await([] { return !Chat()->AllianceRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    Act(bob, "chat/send", {{"channel", Chat()->AllianceRoom()->ChannelId().Str()}, {"text", "Only us"}});
    Tap(std::string(Open) + "Top/RoomsButton");
    // The faction's room heads the list, the alliance's comes next.
    ASSERT_TRUE(Await([] { return Chat()->IsSelectingRoom(); }));
    TapAction("Chat.RoomList[1]", "SelectRoom");
    ASSERT_TRUE(Await([] { return Chat()->SelectedRoom() == Chat()->AllianceRoom(); }));
    EXPECT_TRUE(Await([&] { return headings() == std::vector<std::string>{"Bob"}; }))
        << fmt::format("{}", fmt::join(headings(), " | "));
    Step(10);
    SaveScreenshot("chat_alliance_heading");
    Close();
}

TEST_F(ChatScenario, APlayerStartsAOneOnOneChatAndBothWriteInIt) {
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    // The request opens the room of the two, which the chat selects when it arrives.
    OpenOneOnOneWith(bob);
    const auto room = Chat()->SelectedRoom();
    const std::string channel = room->ChannelId().Str();
    Json channels = Act(bob, "chat/channels", Json::object());
    EXPECT_TRUE(std::ranges::any_of(channels.at("channels"), [&](const Json& each) {
        return each.at("id") == channel;
    })) << PrintJson(channels).Str();

    Type("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Compose/MessageField",
         "Meet at the gate");
    Ui().Press(Engine::Key::Return);
    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Compose/SendButton");
    ASSERT_TRUE(Await([&] {
        const Json history = Act(bob, "chat/history", {{"channel", channel}, {"count", 10}});
        return std::ranges::any_of(history.at("messages"),
                                   [](const Json& m) { return m.at("text") == "Meet at the gate"; });
    })) << Log();
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Coming"}});
    ASSERT_TRUE(Await([&] { return Contains(LinesOf(room), std::string("Bob: Coming")); })) << Log();

    // Asking again opens the same room, and no second one.
    Chat()->Initiate1on1Chat(bob.PlayerId);
    Step(10);
    EXPECT_EQ(Chat()->CustomRooms().Count(), 1);
    EXPECT_EQ(Chat()->SelectedRoom(), room);
    SaveScreenshot("chat_one_on_one");
    Close();
}

TEST_F(ChatScenario, ALineInARoomNotOpenShowsACountedDotUntilTheRoomIsRead) {
    constexpr const char* Strip = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND";
    constexpr const char* StripDot = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND/Unread/Dot";
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/";
    const std::string topDot = std::string(Open) + "Body/Chat/Top/Unread/Dot";
    const auto closeTheChat = [&] {
        Tap(std::string(Open) + "Title/CloseButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    };
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Tap(Strip);
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return !Chat()->FactionRoom()->ChannelId().IsNullOrEmpty(); })) << Log();
    EXPECT_FALSE(IsShown(topDot)) << "a dot with nothing to read";

    // A room of the two with a line in it, read as the chat closes.
    Chat()->Initiate1on1Chat(bob.PlayerId);
    ASSERT_TRUE(Await([&] {
        const auto room = Chat()->SelectedRoom();
        return room && room->OtherPlayerId() == bob.PlayerId && !room->ChannelId().IsNullOrEmpty();
    })) << Log();
    const auto room = Chat()->SelectedRoom();
    const std::string channel = room->ChannelId().Str();
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Hi"}});
    ASSERT_TRUE(Await([&] { return Contains(LinesOf(room), std::string("Bob: Hi")); })) << Log();
    closeTheChat();
    Step(5);
    EXPECT_FALSE(IsShown(StripDot)) << "a dot over rooms that were read";

    // Bob's next lines wait in his room: the strip counts them on a dot.
    Pass(1);  // Closing read the room to its last line's second, as the platform stamps lines.
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Still there?"}});
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Need a hauler"}});
    ASSERT_TRUE(Await([&] { return IsShown(StripDot); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(std::string(StripDot) + "/Count") == "2"; }))
        << Text(std::string(StripDot) + "/Count");
    Step(10);
    SaveScreenshot("chat_strip_unread");

    // Opened, the chat shows his room and its lines are read.
    Tap(Strip);
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str();
    EXPECT_EQ(Chat()->SelectedRoom(), room);
    EXPECT_TRUE(Await([&] { return !IsShown(topDot); })) << Text(topDot + "/Count");

    // While the room list is up, his room is not open: a new line of his shows the dot beside the rooms' button,
    // until the chat closes on his room.
    Tap(std::string(Open) + "Body/Chat/Top/RoomsButton");
    Pass(1);  // The platform stamps lines to the second, and a line of the second last read counts as read.
    Act(bob, "chat/send", {{"channel", channel}, {"text", "Hello?"}});
    ASSERT_TRUE(Await([&] { return IsShown(topDot); })) << Log();
    EXPECT_EQ(Text(topDot + "/Count"), "1");
    Step(10);
    SaveScreenshot("chat_rooms_unread");
    closeTheChat();
    Step(5);
    EXPECT_FALSE(IsShown(StripDot)) << Text(std::string(StripDot) + "/Count");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
}

// The friends screen of a new player: each of its three lists says that it has nobody in it, and a list's sentence
// gives way to the row of the player who comes into it.
TEST_F(ChatScenario, TheFriendsScreensEmptyListsSaySoUntilAPlayerComesIntoThem) {
    constexpr const char* Screen = "FriendsMenu/Body/Friends/";
    EnterTheGameAndCloseItsMenus();
    ASSERT_NO_FATAL_FAILURE(OpenTheFriendsScreen());

    struct Empty {
        const char* List;
        const char* Says;
    };
    const Empty lists[] = {{"FriendsList", "No friends yet. A player's profile sends them an invitation."},
                           {"Invites", "No invitations are waiting."},
                           {"Blocked", "You have blocked nobody."}};
    for (const Empty& list : lists) {
        SCOPED_TRACE(list.List);
        const std::string empty = std::string(Screen) + list.List + "/Empty";
        ASSERT_TRUE(Await([&] { return IsShown(empty); })) << Log();
        EXPECT_EQ(Text(empty), String(list.Says));
    }
    Step(5);
    SaveScreenshot("friends_empty");

    // Bob's invitation takes the place of its list's sentence; accepted, he is a friend and nobody waits.
    const Person bob = Join("Bob");
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    Act(bob, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});
    const std::string invite = std::string(Screen) + "Invites/InviteRow(Clone)/";
    ASSERT_TRUE(AwaitTappable(invite + "AcceptButton")) << Log();
    // A row shows before its name is bound to it.
    EXPECT_TRUE(Await([&] { return Text(invite + "Name") == String("Bob"); })) << Text(invite + "Name");
    EXPECT_FALSE(IsShown(std::string(Screen) + "Invites/Empty")) << "a list with a row says nothing of being empty";
    Tap(invite + "AcceptButton");
    const std::string friendRow = std::string(Screen) + "FriendsList/FriendRow(Clone)/Name";
    ASSERT_TRUE(Await([&] { return IsShown(friendRow); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(friendRow) == String("Bob"); })) << Text(friendRow);
    EXPECT_FALSE(IsShown(std::string(Screen) + "FriendsList/Empty"));
    EXPECT_TRUE(Await([&] { return IsShown(std::string(Screen) + "Invites/Empty"); })) << "nobody waits any more";
    EXPECT_TRUE(IsShown(std::string(Screen) + "Blocked/Empty"));
    Step(5);
    SaveScreenshot("friends_one_friend");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The friends screen says so while the friends service is not connected: nothing once it connects, a line while the
// connection is lost, and nothing again once the game's connection signs in anew and connects the friends too.
TEST_F(ChatScenario, TheFriendsScreenSaysSoWhileTheFriendsServiceIsNotConnected) {
    constexpr const char* Offline = "FriendsMenu/Body/Friends/Offline";
    EnterTheGameAndCloseItsMenus();
    ASSERT_NO_FATAL_FAILURE(OpenTheFriendsScreen());
    const auto friends = Services().GetProvider<IFriendService>();
    ASSERT_TRUE(Await([&] { return friends->IsConnected(); })) << Log();
    EXPECT_TRUE(Await([&] { return !IsShown(Offline); })) << "connected, and says it is not";

    // The server no longer has the events from where the client stands, which loses the connection.
    m_server.InjectFault("*", "/platform/events",
                         DevServer::Response::Json(R"({"reason": "Those events are gone"})", 410));
    // The wait for events that is out already comes back once the server has held it its while.
    ASSERT_TRUE(Await([&] { return !friends->IsConnected(); })) << Log();
    EXPECT_TRUE(Await([&] { return IsShown(Offline); })) << "not connected, and says nothing";
    EXPECT_EQ(Text(Offline), String("Connecting to your friends; the lists come up to date with it."));
    Step(5);
    SaveScreenshot("friends_offline");

    // The game's connection, signed in again, connects the friends too.
    m_server.ClearFaults();
    m_server.DropConnections();
    ASSERT_TRUE(PassUntil([&] { return friends->IsConnected(); }, 60)) << Log();
    EXPECT_TRUE(Await([&] { return !IsShown(Offline); })) << "connected again, and says it is not";
}

// The back key on the question whether to decline a friend's invitation is its No: the row's buttons are offered
// again and the invitation waits; asked again and answered Yes, it is declined.
TEST_F(ChatScenario, TheBackKeyOnTheQuestionWhetherToDeclineAnInvitationIsItsNo) {
    constexpr const char* Invites = "FriendsMenu/Body/Friends/Invites/";
    constexpr const char* Yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const std::string decline = std::string(Invites) + "InviteRow(Clone)/DeclineButton";
    EnterTheGameAndCloseItsMenus();
    ASSERT_NO_FATAL_FAILURE(OpenTheFriendsScreen());
    const Person bob = Join("Bob");
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    Act(bob, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});

    const auto declineIsOffered = [] {
        const auto row = Services().GetProvider<IUIDataProvidingService>()->TryGetModel(
            *UIDataKey::CreateDataKey("Friends.FriendsInvites[0]"));
        const auto context = row ? row->TryGetOwnActionContext("FriendsDeclineInvite") : nullptr;
        return context && context->Context() == ActionContextValue::Valid;
    };
    ASSERT_TRUE(AwaitTappable(decline)) << Log();
    ASSERT_TRUE(Await(declineIsOffered));
    Tap(decline);
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();
    EXPECT_FALSE(declineIsOffered()) << "the row's buttons wait on the answer";
    PressBack();
    ASSERT_TRUE(Await([&] { return !CanSee(Yes); })) << "the question stays";
    Step(5);
    EXPECT_TRUE(declineIsOffered()) << "the row's buttons stay busy";
    EXPECT_TRUE(IsIn("global", "Friends")) << StateOf("global").Str();
    EXPECT_EQ(Text(std::string(Invites) + "InviteRow(Clone)/Name"), String("Bob")) << "the invitation went";

    Tap(decline);
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();
    Tap(Yes);
    EXPECT_TRUE(Await([&] {
        const auto empty = Engine::SceneObject::Find(std::string(Invites) + "Empty");
        return empty && empty->ActiveInHierarchy();
    })) << "the invitation waits still";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// An invitation that comes while the question whether to decline another is up brings the list anew; the row asked
// about still waits on the answer, and its No offers its buttons again.
TEST_F(ChatScenario, AnInvitationThatComesWhileTheQuestionIsUpLeavesTheRowAskedAboutWaiting) {
    constexpr const char* Yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const std::string decline = "FriendsMenu/Body/Friends/Invites/InviteRow(Clone)/DeclineButton";
    EnterTheGameAndCloseItsMenus();
    ASSERT_NO_FATAL_FAILURE(OpenTheFriendsScreen());
    const Person bob = Join("Bob");
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    Act(bob, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});

    const auto invites = [] {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel(
            *UIDataKey::CreateDataKey("Friends.FriendsInvites"));
    };
    // Whether the row of the player of that name offers Decline; false while the list has no such row.
    const auto declineIsOffered = [&](const char* name) {
        const auto list = invites().As<ListModelCollection>();
        for (int i = 0; list && i < list->Count(); ++i) {
            const auto row = list->Item(i).As<SocialFriendModel>();
            if (!row || row->DisplayName() != String(name)) continue;
            const auto context = row->TryGetOwnActionContext("FriendsDeclineInvite");
            return context && context->Context() == ActionContextValue::Valid;
        }
        return false;
    };
    ASSERT_TRUE(AwaitTappable(decline)) << Log();
    ASSERT_TRUE(Await([&] { return declineIsOffered("Bob"); }));
    Tap(decline);
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();

    const Person carol = Join("Carol");
    Act(carol, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});
    ASSERT_TRUE(Await([&] { return declineIsOffered("Carol"); })) << "Carol's invitation came" << Log();
    EXPECT_FALSE(declineIsOffered("Bob")) << "the row asked about offers its buttons while the question is up";
    EXPECT_TRUE(CanSee(Yes)) << "the question stays";

    PressBack();
    ASSERT_TRUE(Await([&] { return !CanSee(Yes); })) << "the question stays";
    EXPECT_TRUE(Await([&] { return declineIsOffered("Bob"); })) << "its No leaves the row busy";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The profile of a player who has invited the local player offers to decline the invitation beside accepting it;
// declined after the question, the invitation is gone from the profile, which stays.
TEST_F(ChatScenario, AProfileDeclinesTheInvitationOfItsPlayerAfterAsking) {
    constexpr const char* Buttons = "PlayerProfileMenu/Card/FriendButtons/";
    constexpr const char* Yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const std::string decline = std::string(Buttons) + "DeclineInviteButton";
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    Say(bob, "Friends?");
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    Act(bob, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});
    // The friends screen lists the invitation; back in the chat, Bob's name opens his profile.
    ASSERT_NO_FATAL_FAILURE(OpenTheFriendsScreen());
    ASSERT_TRUE(AwaitTappable("FriendsMenu/Body/Friends/Invites/InviteRow(Clone)/DeclineButton")) << Log();
    PressBack();
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    const auto bobsName = []() -> std::string {
        const auto rows = Engine::SceneObject::Find(
            "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/Room/Lines/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto button = row->FindChild("NameButton");
            if (button && button->ActiveInHierarchy()) return button->Path().Str();
        }
        return {};
    };
    ASSERT_TRUE(Await([&] { return !bobsName().empty(); })) << Log();
    AwaitRest(bobsName());
    Tap(bobsName());
    Tap("PlayerInteractionTooltip(Clone)/Anchor/Body/ViewProfileButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global").Str() << Log();

    ASSERT_TRUE(AwaitTappable(decline)) << Log();
    EXPECT_TRUE(CanSee(std::string(Buttons) + "AcceptButton"));
    Step(20);
    SaveScreenshot("profile_invitation");
    Tap(decline);
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();
    AwaitRest(Yes);
    Tap(Yes);
    // Shown, not only reachable: the closing question covers the row for a frame.
    EXPECT_TRUE(AwaitTappable(std::string(Buttons) + "AddFriendButton")) << "the profile stays";
    EXPECT_TRUE(Await([&] { return !IsShown(decline); })) << "the invitation waits still";
    EXPECT_FALSE(IsShown(std::string(Buttons) + "AcceptButton"));
    EXPECT_TRUE(Services().GetProvider<IFriendService>()->GetFriendInvites().empty()) << "the server keeps it";
    EXPECT_TRUE(IsIn("global", "Player Profile")) << StateOf("global").Str();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Thirty-one friends fill more than a page of the room list: the list pages on to the last friend and back, and says
// which page it shows of how many.
TEST_F(ChatScenario, ARoomListOfMoreThanAPageOfFriendsPagesOnAndBack) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    const std::string paging = std::string(Open) + "Paging/";
    const auto friendRows = [&] {
        int rows = 0;
        for (const auto& row : UiDriver::Find(std::string(Open) + "Rooms/Rows")->Children()) {
            if (row->ActiveSelf() && row->Name().StartsWith("FriendRow")) ++rows;
        }
        return rows;
    };
    EnterTheGameAndCloseItsMenus();
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    std::vector<Person> pilots;
    for (int i = 0; i < 31; ++i) {
        pilots.push_back(Join(fmt::format("Pilot{:02}", i).c_str()));
        Act(pilots.back(), "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});
    }
    int accepted = 0;
    for (const auto& pilot : pilots) {
        Services().GetProvider<IFriendService>()->AcceptInvitation(
            pilot.PersonaId, [&] { ++accepted; }, [](const auto&) {});
    }
    // The answers come one after another, however slowly a loaded server gives them: the wait goes on while each
    // next one comes within a wait's time.
    for (int before = -1; accepted < 31 && accepted > before;) {
        before = accepted;
        (void)Await([&] { return accepted > before; });
    }
    ASSERT_EQ(accepted, 31) << Log();

    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    Tap(std::string(Open) + "Top/RoomsButton");
    ASSERT_TRUE(Await([&] { return IsShown(paging + "FirstPage"); })) << Log();
    EXPECT_TRUE(Await([&] { return Text(paging + "FirstPage") == "Page 1 of 2"; })) << Text(paging + "FirstPage");
    EXPECT_FALSE(IsShown(paging + "Back/PrevButton")) << "nothing before the first page";

    Tap(paging + "On/NextButton");
    ASSERT_TRUE(Await([&] { return IsShown(paging + "Back/Page"); }));
    EXPECT_TRUE(Await([&] { return Text(paging + "Back/Page") == "Page 2 of 2"; })) << Text(paging + "Back/Page");
    EXPECT_FALSE(IsShown(paging + "On/NextButton")) << "nothing after the last page";
    EXPECT_TRUE(Await([&] { return friendRows() == 1; })) << "thirty friends on the first page, one on the second";
    Step(10);
    SaveScreenshot("chat_rooms_second_page");

    Tap(paging + "Back/FirstButton");
    EXPECT_TRUE(Await([&] { return Text(paging + "FirstPage") == "Page 1 of 2" && IsShown(paging + "FirstPage"); }));
    EXPECT_TRUE(Await([&] { return friendRows() > 1; }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
}

// A friend is removed from their row of the room list, after the question: the row goes, and the room list no longer
// offers a conversation with them.
TEST_F(ChatScenario, AFriendIsRemovedFromTheirRowOfTheRoomListAfterAsking) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    constexpr const char* Yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto friendRow = [&]() -> std::string {
        for (const auto& row : UiDriver::Find(std::string(Open) + "Rooms/Rows")->Children()) {
            if (row->ActiveSelf() && row->Name().StartsWith("FriendRow")) return row->Path().Str();
        }
        return {};
    };
    EnterTheGameAndCloseItsMenus();
    const String kestrel = Services().GetProvider<IAuthService>()->GetActivePersonaId();
    const Person bob = Join("Bob");
    Act(bob, "friends/change", {{"action", "invite"}, {"other", kestrel.Str()}});
    bool accepted = false;
    Services().GetProvider<IFriendService>()->AcceptInvitation(
        bob.PersonaId, [&] { accepted = true; }, [](const auto&) {});
    ASSERT_TRUE(Await([&] { return accepted; })) << Log();

    Tap("ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatClosed_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global").Str() << Log();
    Tap(std::string(Open) + "Top/RoomsButton");
    ASSERT_TRUE(Await([&] { return !friendRow().empty(); })) << Log();
    const std::string row = friendRow();
    EXPECT_TRUE(Await([&] { return Text(row + "/Name") == String("Bob"); })) << Text(row + "/Name");
    ASSERT_TRUE(AwaitTappable(row + "/RemoveButton")) << Log();
    Step(10);
    SaveScreenshot("chat_rooms_friend");
    Tap(row + "/RemoveButton");
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();
    EXPECT_TRUE(Services().GetProvider<IFriendService>()->IsFriend(bob.PersonaId)) << "nothing goes before the answer";
    Tap(Yes);
    EXPECT_TRUE(Await([&] { return friendRow().empty(); })) << "the friend's row stays";
    EXPECT_FALSE(Services().GetProvider<IFriendService>()->IsFriend(bob.PersonaId));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A conversation is left from its row of the room list: it goes from the list and stays gone when the server sends the
// rooms again, and the chat is back in the faction's room. The faction's own row offers no leaving.
TEST_F(ChatScenario, APlayerLeavesAConversationFromItsRowAndIsBackInTheFactionsRoom) {
    constexpr const char* Open = "ChatMenu/ChatAnchor/ChatContainer_VISBOUND/ChatOpen_VISBOUND/Body/Chat/";
    const auto rows = [&] {
        std::vector<Ref<Engine::SceneObject>> shown;
        for (const auto& row : UiDriver::Find(std::string(Open) + "Rooms/Rows")->Children()) {
            if (row->ActiveSelf() && row->Name().StartsWith("RoomRow")) shown.push_back(row);
        }
        return shown;
    };
    const auto nameOf = [](const Ref<Engine::SceneObject>& row) {
        return row->FindChild("Words")->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str();
    };
    EnterTheGameAndCloseItsMenus();
    const Person bob = Join("Bob");
    OpenOneOnOneWith(bob);

    Tap(std::string(Open) + "Top/RoomsButton");
    ASSERT_TRUE(Await([&] { return rows().size() == 2; })) << rows().size();
    const auto faction = rows()[0];
    const auto talk = rows()[1];
    EXPECT_EQ(nameOf(faction), "Dominion");
    EXPECT_FALSE(faction->FindChild("LeaveButton")->ActiveSelf()) << "the faction's room is not left";
    ASSERT_TRUE(talk->FindChild("LeaveButton")->ActiveSelf());
    // The button is reachable whole, and right of the row's open button.
    const auto& leave = *talk->FindChild("LeaveButton");
    EXPECT_TRUE(UiDriver::CanReach(leave, Vector2(0.05f, 0.5f)) && UiDriver::CanReach(leave, Vector2(0.95f, 0.5f)));
    EXPECT_GT(UiDriver::PointOn(leave, Vector2(0.0f, 0.5f)).x,
              UiDriver::PointOn(*talk->FindChild("OpenButton"), Vector2(1.0f, 0.5f)).x);
    SaveScreenshot("chat_leave_conversation");

    Ui().Tap(leave);
    ASSERT_TRUE(Await([&] { return Chat()->CustomRooms().Count() == 0; })) << Log();
    EXPECT_EQ(Chat()->SelectedRoom(), Chat()->FactionRoom());
    EXPECT_TRUE(Await([&] { return rows().size() == 1; })) << rows().size();
    // The server's next list of rooms does not bring it back.
    Step(60);
    EXPECT_EQ(Chat()->CustomRooms().Count(), 0);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    Close();
}

}  // namespace
}  // namespace Brask
