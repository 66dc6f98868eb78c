#pragma once

#include "core/fields.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

/// What the facade without an SDK keeps across runs, in the file `TesselUtil::TesselDataFileName`.
struct TesselValueData {
    static void Describe(Fields<TesselValueData>& fields);

    std::optional<DateTime> BirthDate;
};

/// The facade without any SDK: a canned identity that is always ready, and a birth date kept in a file. There is no
/// chat, store, promotion or friend, and no notification ever arrives.
class EditorTesselWrapper : public TesselWrapperBase {
public:
    static constexpr const char* FAKE_ANONYMOUS_PERSONAID = "9090909090";

    EditorTesselWrapper();

    void OnFocus(bool focus) override;
    void OnPause(bool paused) override { OnFocus(!paused); }
    void LateInit() override { OnFocus(true); }

    Ref<TesselBridge_Error> Initialize(const String&, const ResolverCallback&) override { return nullptr; }
    Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) override;
    void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override {
        m_delegates.Remove(listener);
    }
    StatusInfo GetKeymarkStatus() override {
        return {.status = StatusInfo::Status::READY, .error = Make<TesselBridge_Error>()};
    }
    TesselBridge_KeymarkPersona GetPersona() override;
    Set<String> GetLoggedInAuthenticators() override { return {}; }
    String GetAccessToken() override;
    void RegisterEmail(const String&, const String&, const String&, const String&,
                       const Accounts::RequestCallback& callback) override {
        callback(Json(), nullptr);
    }
    void LoginWithCode(const String& email, const String&, const Accounts::RequestCallback& callback) override {
        LogIn(email, callback);
    }
    void LoginWithPassword(const String& email, const String&, const Accounts::RequestCallback& callback) override {
        LogIn(email, callback);
    }
    void GetPersonas(const Set<String>&, const Keymark::PersonasCallback& callback) override { callback({}, nullptr); }
    void Logout() override { m_fakePersonaId = FAKE_ANONYMOUS_PERSONAID; }

    void ChatConnect(const Messaging::ConnectCallback&,
                     const Ref<TesselBridge_MessagingNotificationListener>&) override {}
    void ChatDisconnect() override {}
    Ref<Messaging::ChatInvitationReceivedListener> AddChatInvitationReceivedListener(
        const Messaging::ChatInvitationReceivedCallback&) override {
        return nullptr;
    }
    void RemoveChatInvitationReceivedListener(const Ref<Messaging::ChatInvitationReceivedListener>&) override {}
    void InitiateChat(const StringList&, const GenericCallback&) override {}
    void FetchChatChannelList(const Messaging::ConnectCallback&) override {}

    TesselBridge_Base::Configuration GetTesselConfig() override { return TesselBridge_Base::CONFIGURATION_UNKNOWN; }

    std::optional<DateTime> GetPlayerBirthdate() override { return m_tesselValueData.BirthDate; }
    void SetPlayerBirthdate(DateTime birthdate) override;
    int GetMinAge() override { return DEFAULT_COPPA_COMPLIANCE_AGE; }
    void RefreshAgeCompliance() override {}

    void RegisterNotificationListener(const String&, const Ref<TesselBridge_NotificationListener>&) override {}
    void RemoveNotificationListener(const Ref<TesselBridge_NotificationListener>&) override {}

    bool InitiatePennant(const String&) override { return false; }
    bool RegisterPennantProvider(const String&, const String&,
                                 const Ref<TesselBridge_PennantActionProvider>&) override {
        return false;
    }
    bool RequestTrigger(const String&, const StringMap&, Pennant::AssetResolution,
                        const Pennant::RequestCallback&) override {
        return false;
    }
    void DefaultPennantRequestCallback(const Ref<TesselBridge_PennantTrigger>&,
                                       const Ref<TesselBridge_Error>&) override {}
    void LoadPennantAction(const Ref<TesselBridge_PennantAction>&) override {}
    void RunPennantAction(const Ref<TesselBridge_PennantAction>&) override {}

    void RefreshAvailableCatalogItems() override {}
    RefList<TesselBridge_MTXCatalogItem> GetAvailableCatalogItems() override { return {}; }
    RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions() override { return {}; }
    RefList<TesselBridge_MTXTransaction> GetPendingTransactions() override { return {}; }
    using TesselWrapperBase::PurchaseItem;
    Ref<TesselBridge_Error> PurchaseItem(const String&, const MTXTransactionCallback&, const MTXTransactionCallback&,
                                         const String&) override {
        return NoStore();
    }
    Ref<TesselBridge_Error> ResumeTransaction(const String&, const MTXTransactionCallback&,
                                              const MTXTransactionCallback&, const MTXTransactionCallback&,
                                              const MTXTransactionCallback&) override {
        return NoStore();
    }
    Ref<TesselBridge_Error> ItemGranted(const String&, TesselBridge_MTXCatalogItem::Type,
                                        const MTXTransactionCallback&) override {
        return NoStore();
    }
    Ref<TesselBridge_Error> FinalizeTransaction(const String&, const MTXTransactionCallback&) override {
        return NoStore();
    }

    void PushNoteStart(const String&, double, bool, const PushCallback&, const PushCallback& connectionError,
                       const PushCallback&, const PushCallback&) override {
        connectionError(-1, "Tessel Editor does not support push notifications");
    }

    void FriendsConnect(const FriendsNotifications::ConnectCallback&) override {}
    void FriendsDisconnect() override {}
    Ref<FriendsNotifications::DisconnectedListener> AddFriendsDisconnectListener(
        const FriendsNotifications::DisconnectedCallback&) override {
        return nullptr;
    }
    void RemoveFriendsDisconnectListener(const Ref<FriendsNotifications::DisconnectedListener>&) override {}
    Ref<FriendsNotifications::NotificationListener> AddFriendsNotificationListener(
        const FriendsNotifications::NotificationCallback&) override {
        return nullptr;
    }
    void RemoveFriendsNotificationListener(const Ref<FriendsNotifications::NotificationListener>&) override {}
    void FetchFriendList(int, int, const Friends::UserListCallback&) override {}
    void FetchInboundInvitations(int, int, const Friends::UserListCallback&) override {}
    void FetchOutboundInvitations(int, int, const Friends::UserListCallback&) override {}
    void FetchBlockedList(int, int, const Friends::UserListCallback&) override {}
    void DeleteFriend(const String&, const GenericCallback&) override {}
    void SendInvitation(const String&, const GenericCallback&) override {}
    void CancelOutboundInvitation(const String&, const GenericCallback&) override {}
    void AcceptInvitation(const String&, const GenericCallback&) override {}
    void DeclineInvitation(const String&, const GenericCallback&) override {}
    void BlockUser(const String&, const GenericCallback&) override {}
    void UnblockUser(const String&, const GenericCallback&) override {}

    /// Listeners then hear `OFFLINE` while the application has no focus.
    bool GoOfflineWhenFocusLost = false;

private:
    static Ref<TesselBridge_Error> NoStore();
    void LogIn(const String& email, const Accounts::RequestCallback& callback);

    String m_fakePersonaId = FAKE_ANONYMOUS_PERSONAID;
    TesselValueData m_tesselValueData;
    Map<Ref<StatusUpdateListener>, Keymark::StatusUpdateCallback> m_delegates;
};

}  // namespace Brask
