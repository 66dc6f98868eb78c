// Friends, invitations and blocked users, through the dev server.

#include "tessel/entry_table.h"
#include "tessel/platform_client.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr ErrorDomain ERRORS{"Friends2Error", /*HTTP_ERROR*/ 104, /*SERVER_RESPONDED_WITH_ERROR*/ 107};

/// One entry of a list.
struct User final : Object {
    String PersonaId = "";
    String DisplayName = "";
};

/// The lists work at any time; only the notifications need the connection.
class Friends {
public:
    explicit Friends(Runtime& runtime)
        : m_runtime(runtime),
          m_client(runtime.Get<PlatformClient>()),
          m_notificationListeners(runtime),
          m_disconnectedListeners(runtime),
          m_feed(
              runtime, "friends", [this](const Json& event) { OnEvent(event); },
              [this](Disconnection reason) { OnEnded(reason); }) {}

    Listeners<NativeFriendsNotification>& NotificationListeners() { return m_notificationListeners; }
    Listeners<int32_t>& DisconnectedListeners() { return m_disconnectedListeners; }

    void Connect(const Reply<Handle>& reply) {
        m_client.Call("position", {}, ERRORS,
                      [this, reply, disconnects = m_disconnects](const Json& answer, Failure failure) {
                          if (!failure && disconnects != m_disconnects)
                              failure = Fail(SdkError::ConnectionError, "Disconnected meanwhile.");
                          if (!failure) m_feed.Open(answer.at("position"));
                          reply(Publish(failure));
                      });
    }

    void Disconnect() {
        ++m_disconnects;
        if (!m_feed.IsOpen()) return;
        m_feed.Close();
        m_runtime.Post([this] { OnEnded(Disconnection::Explicit); });
    }

    /// A `count` of 0 asks for the whole list. Display names always come with it.
    void Fetch(const char* list, int32_t start, int32_t count, Bool32 /*withDisplayNames*/, UserListFn done,
               CallbackData data) {
        const Reply<int32_t, int32_t, int32_t, HandleArray, Handle> reply(done, data);
        m_client.Call("friends/list", {{"list", list}, {"start", start}, {"count", count}}, ERRORS,
                      [start, reply](const Json& answer, const Failure& failure) {
                          std::vector<Ref<Object>> users;
                          for (const Json& json : answer.value("users", Json::array())) {
                              const auto user = Make<User>();
                              json.at("id").get_to(user->PersonaId);
                              json.at("name").get_to(user->DisplayName);
                              users.push_back(user);
                          }
                          reply(start, CountOf(users), answer.value("total", 0), PublishAll(users), Publish(failure));
                      });
    }

    void Change(const char* action, const String& personaId, ErrorFn done, CallbackData data) {
        m_client.Call(
            "friends/change", {{"action", action}, {"other", personaId.Str()}}, ERRORS,
            [reply = Reply<Handle>(done, data)](const Json&, const Failure& failure) { reply(Publish(failure)); });
    }

private:
    void OnEvent(const Json& event) const {
        const auto from = event.at("from").get<String>();
        const auto name = event.at("name").get<String>();
        for (const auto& listener : m_notificationListeners.All())
            listener({from.CStr(), name.CStr(), event.at("type").get<int32_t>()});
    }

    void OnEnded(Disconnection reason) const {
        for (const auto& listener : m_disconnectedListeners.All()) listener(static_cast<int32_t>(reason));
    }

    Runtime& m_runtime;
    PlatformClient& m_client;
    Listeners<NativeFriendsNotification> m_notificationListeners;
    Listeners<int32_t> m_disconnectedListeners;
    int m_disconnects = 0;  ///< Tells a connect that a disconnect overtook.
    EventFeed m_feed;
};

void AddConnectionEntries(EntryTable& table) {
    table.AddFor<Friends>(TesselBridge_FriendsNotificationService_connect,
                          [](Friends& friends, ErrorFn done, CallbackData data) { friends.Connect({done, data}); });
    table.AddEnding<Friends>(TesselBridge_FriendsNotificationService_disconnect,
                             [](Friends& friends) { friends.Disconnect(); });
    table.AddFor<Friends>(TesselBridge_FriendsNotificationService_addFriendsNotificationListener,
                          [](Friends& friends, auto listener, CallbackData data) {
                              return friends.NotificationListeners().Add({listener, data});
                          });
    table.AddEnding<Friends>(
        TesselBridge_FriendsNotificationService_removeFriendsNotificationListener,
        [](Friends& friends, Handle listener) { friends.NotificationListeners().Remove(listener); });
    table.AddFor<Friends>(TesselBridge_FriendsNotificationService_addFriendsDisconnectedListener,
                          [](Friends& friends, auto listener, CallbackData data) {
                              return friends.DisconnectedListeners().Add({listener, data});
                          });
    table.AddEnding<Friends>(
        TesselBridge_FriendsNotificationService_removeFriendsDisconnectedListener,
        [](Friends& friends, Handle listener) { friends.DisconnectedListeners().Remove(listener); });
}

}  // namespace

void AddFriendsEntries(EntryTable& table) {
    table.AddFor<Friends>(TesselBridge_FriendsService_fetchFriendList,
                          [](Friends& friends, auto... rest) { friends.Fetch("friends", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_fetchInboundInvitations,
                          [](Friends& friends, auto... rest) { friends.Fetch("inbound", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_fetchOutboundInvitations,
                          [](Friends& friends, auto... rest) { friends.Fetch("outbound", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_fetchBlockedUserList,
                          [](Friends& friends, auto... rest) { friends.Fetch("blocked", rest...); });

    table.AddFor<Friends>(TesselBridge_FriendsService_sendInvitation,
                          [](Friends& friends, auto... rest) { friends.Change("invite", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_cancelOutboundInvitation,
                          [](Friends& friends, auto... rest) { friends.Change("cancel", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_acceptInvitation,
                          [](Friends& friends, auto... rest) { friends.Change("accept", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_declineInvitation,
                          [](Friends& friends, auto... rest) { friends.Change("decline", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_deleteFriend,
                          [](Friends& friends, auto... rest) { friends.Change("remove", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_blockUser,
                          [](Friends& friends, auto... rest) { friends.Change("block", rest...); });
    table.AddFor<Friends>(TesselBridge_FriendsService_unblockUser,
                          [](Friends& friends, auto... rest) { friends.Change("unblock", rest...); });

    table.AddGetter<&User::PersonaId>(TesselBridge_FriendsUser_getUserId);
    table.AddGetter<&User::DisplayName>(TesselBridge_FriendsUser_getDisplayName);
    table.AddDispose(TesselBridge_FriendsUser_dispose);
    AddConnectionEntries(table);
}

}  // namespace Brask::Tessel
