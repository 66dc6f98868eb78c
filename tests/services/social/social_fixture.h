#pragma once

#include <gmock/gmock.h>

#include <set>

#include "components/messages/chat.h"
#include "core/json.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "foundation/entity/runtime_entity.h"
#include "network/network_fixture.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "server_api/requests/player_requests.h"
#include "services/account/remote_player_info_service.h"
#include "services/account/sdk/default_tessel_wrapper.h"
#include "services/game/player/local_player_service.h"
#include "services/game/preferences/user_preference_service.h"
#include "services/social/tessel_chat_service.h"
#include "services/social/tessel_friend_service.h"
#include "support/game/definition_packages.h"
#include "tessel/platform_protocol.h"
#include "tessel/settings.h"

namespace Brask {

/// Writes down what the chat and friend services tell, one line each.
class SocialRecorder final : public IChatServiceListener, public IChatChannelListener, public IFriendServiceListener {
public:
    void OnConnectionSucceeded() override { Heard.push_back("connected"); }
    void OnConnectionFailed(const Ref<ChatError>&) override { Heard.push_back("connection failed"); }
    void OnFetchChannelListFailed(const Ref<ChatError>&) override { Heard.push_back("channel list failed"); }
    void OnDisconnected() override { Heard.push_back("disconnected"); }
    void OnMessageSent() override { Heard.push_back("sent"); }
    void OnMessageSentFailed(const String&, const String& message, const Ref<ChatError>&) override {
        Heard.push_back("not sent: " + message);
    }
    void OnSubscribed(const ChatChannel& channel) override { Heard.push_back("subscribed " + channel.Name); }
    void OnUnsubscribed(const ChatChannel& channel) override { Heard.push_back("unsubscribed " + channel.Name); }
    void OnMessagesUpdated(const ChatChannel& channel) override { Heard.push_back("updated " + channel.Name); }

    void OnFriendInviteReceived() override { Heard.push_back("invited"); }
    void OnFriendInviteAccepted() override { Heard.push_back("accepted"); }
    void OnFriendInviteDeclined() override { Heard.push_back("declined"); }
    void OnFriendDeleted() override { Heard.push_back("deleted"); }
    void OnFriendsListUpdated() override { Heard.push_back("friends updated"); }
    void OnFriendsInvitesUpdated() override { Heard.push_back("invites updated"); }
    void OnConnectionChanged(bool isConnected) override { Heard.push_back(isConnected ? "online" : "offline"); }

    /// What was heard since the last call.
    std::vector<String> Take() { return std::exchange(Heard, {}); }

    std::vector<String> Heard;
};

/// The chat and friend services of the player "Ada", on the real SDK stand-in, against one dev server on loopback for
/// the game and the platform. "Bob" is another player of the game; "Cy" has a platform account and no player. Both act
/// straight on the server.
class SocialFixture : public NetworkFixture {
protected:
    /// A player of the game and their platform persona.
    struct Person {
        std::string Token;
        String PersonaId;
        EntityId PlayerId = EntityId::Empty;
    };

    /// Set in a second client process: the address of the first one's server, which it then uses.
    static constexpr const char* PEER_SERVER_VARIABLE = "BRASK_TEST_PEER_SERVER";

    void SetUp() override {
        if (const char* shared = std::getenv(PEER_SERVER_VARIABLE)) return SetUpAsPeer(shared);
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(DataFolder() / "content", package);
        m_game.emplace(DataFolder() / "game", DataFolder() / "content", m_platform);
        m_server.Invoke([&] {
            m_game->Mount(m_server.Routes());
            m_platform.Mount(m_server.Routes());
            m_server.Routes().AddFilter([this](const DevServer::Request& request, DevServer::Response& response) {
                if (m_failingPaths.contains(request.Path())) response.Status = 500;
            });
        });
        Tessel::Settings::Set({.DevServerUrl = m_server.Url(""), .ContentFolder = DataFolder() / "tessel"});

        Bob = Join("Bob", Tessel::Platform::NewToken().Str());
        Cy.Token = Tessel::Platform::NewToken().Str();
        Cy.PersonaId = Tessel::Platform::PersonaIdOfToken(Cy.Token);
        m_server.Invoke([&] { m_platform.SetDisplayName(Cy.PersonaId, "Cy"); });
        Ada = Join("Ada", TesselBridge_KeymarkService::GetAccessToken().Str());
        m_localPlayer->SetLocalPlayerId(Ada.PlayerId);
        RegisterSocialServices();
    }

    /// Another client of the first process's server, whose player is "Dee".
    void SetUpAsPeer(const std::string& address) {
        BraskServerSettings::Instance().SetCurrentServerAddress(address);
        Tessel::Settings::Set({.DevServerUrl = "http://" + address, .ContentFolder = DataFolder() / "tessel"});
        Dee = Join("Dee", TesselBridge_KeymarkService::GetAccessToken().Str());
        m_localPlayer->SetLocalPlayerId(Dee.PlayerId);
        RegisterSocialServices();
    }

    void RegisterSocialServices() {
        m_auth.CastTo<SessionOnlyAuthService>()->Wrapper = Make<DefaultTesselWrapper>();
        m_services->Register<IUserPreferenceService>(Make<UserPreferenceService>(*m_services));
        m_services->Register<IRemotePlayerInfoService>(Make<RemotePlayerInfoService>(*m_services));
        m_services->Register<ILocalPlayerService>(m_localPlayer);
        Chat = m_services->Register<IChatService>(Make<TesselChatService>(*m_services));
        Friends = m_services->Register<IFriendService>(Make<TesselFriendService>(*m_services));
    }

    // The server reads this fixture's members.
    void TearDown() override { m_server.Stop(); }

    /// Makes a player of the game for a persona, and keeps the session.
    Person Join(const char* name, const std::string& token) {
        Ref<SessionData> session;
        PlayerRequests::getInstance()->CreatePlayer(*m_services, name, "", fmt::format("secret of {}", name), token,
                                                    "en_US", "", "", "Dominion",
                                                    [&](const auto& result) { session = result->Session; });
        EXPECT_TRUE(Await([&] { return session != nullptr; }));
        m_auth->SetCurrentSession(session);
        return {token, Tessel::Platform::PersonaIdOfToken(token), EntityId::FromString(session->PlayerId)};
    }

    /// Runs a platform operation as somebody else.
    Json Act(const Person& who, const char* operation, Json arguments) {
        arguments["token"] = who.Token;
        DevServer::PlatformBackend::Answer answer;
        m_server.Invoke([&] {
            answer = m_platform.Handle("POST", fmt::format("/platform/{}", operation), PrintJson(arguments).Str());
        });
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        return ParseJson(answer.Body);
    }
    void Say(const Person& who, const char* text) {
        Act(who, "chat/joinWorld", {{"name", "Dominion"}});
        Act(who, "chat/send", {{"channel", "world:Dominion"}, {"text", text}});
    }
    /// A line of a persona that has no player, as a store kept from before only players joined the world rooms may
    /// hold: the platform takes it as one on its own would.
    void SayWithoutPlayer(const Person& who, const char* text) {
        DevServer::PlatformBackend::WorldRoomFinder finder;
        m_server.Invoke([&] {
            finder = m_platform.WorldRoomOf();
            m_platform.SetWorldRoomOf(nullptr);
        });
        Say(who, text);
        m_server.Invoke([&] { m_platform.SetWorldRoomOf(finder); });
    }
    void Befriend(const Person& who, const char* action) {
        Act(who, "friends/change", {{"action", action}, {"other", Ada.PersonaId.Str()}});
    }

    /// Waits until the platform has answered what the stand-in asked of it before, which it asks in order, and those
    /// answers have been told.
    void AwaitEarlierPlatformCalls() {
        bool isAnswered = false;
        Friends->RefreshBlockedPlayers([&] { isAnswered = true; }, [&](const auto&) { isAnswered = true; });
        EXPECT_TRUE(Await([&] { return isAnswered; }));
    }

    /// Makes the server answer 500 on that path, or stop doing so.
    void SetFailing(const char* path, bool isFailing = true) {
        m_server.Invoke([&] { isFailing ? (void)m_failingPaths.insert(path) : (void)m_failingPaths.erase(path); });
    }

    /// Connects, and has the world room subscribed.
    ChatChannel JoinWorld() {
        Chat->RegisterChatServiceListener(Heard);
        Chat->Connect();
        EXPECT_TRUE(Await([&] { return Chat->IsConnected() && Contains(Heard->Heard, "connected"); }));
        std::optional<ChatChannel> room;
        Chat->FindWorldChatRoom("Dominion", [&](const ChatChannel& found, const auto&) { room = found; });
        EXPECT_TRUE(Await([&] { return room.has_value(); }));
        Chat->RegisterChatChannelListener(*room, Heard);
        Chat->SubscribeToChannel(room->Id, nullptr);
        EXPECT_TRUE(Await([&] { return Contains(Heard->Heard, "subscribed Dominion"); }));
        Heard->Take();
        return *room;
    }

    /// Fetches the history, and waits until the listeners are told.
    std::vector<Ref<ChatMessage>> History(const ChatChannel& room) {
        Chat->FetchMessageHistory(room.Id, 100);
        EXPECT_TRUE(Await([&] { return Contains(Heard->Heard, "updated Dominion"); }));
        Heard->Take();
        return Chat->GetMessageList(room)->Messages;
    }

    static std::vector<String> Lines(const std::vector<Ref<ChatMessage>>& messages) {
        std::vector<String> lines;
        for (const auto& message : messages) lines.push_back(message->UserDisplayName + ": " + message->Contents);
        return lines;
    }

    Person Ada, Bob, Cy, Dee;
    DevServer::PlatformBackend m_platform{DataFolder() / "platform", [](const String&, const String&) {}};
    std::optional<DevServer::GameBackend> m_game;
    std::set<std::string, std::less<>> m_failingPaths;  ///< Only on the server's thread.
    const Ref<LocalPlayerService> m_localPlayer = Make<LocalPlayerService>(*m_services);
    Ref<TesselChatService> Chat;
    Ref<TesselFriendService> Friends;
    const Ref<SocialRecorder> Heard = Make<SocialRecorder>();
};

}  // namespace Brask
