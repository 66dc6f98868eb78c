#pragma once

#include "sdk_bridge/notifications/tessel_bridge_push_wisp.h"
#include "sdk_bridge/tessel_bridge_age_compliance.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

/// Hands each operation to the SDK bridge. All state lives in the SDK.
class DefaultTesselWrapper final : public TesselWrapperBase {
public:
    Ref<TesselBridge_Error> Initialize(const String& anonymousSecretKey, const ResolverCallback& callback) override {
        return TesselBridge_KeymarkRefAuthService::Initialize(anonymousSecretKey, callback);
    }
    Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) override {
        return Keymark::AddStatusUpdateListener(callback);
    }
    void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override {
        Keymark::RemoveStatusUpdateListener(listener);
    }
    StatusInfo GetKeymarkStatus() override { return Keymark::GetStatusInfo(); }
    TesselBridge_KeymarkPersona GetPersona() override { return Keymark::GetPersona(); }
    Set<String> GetLoggedInAuthenticators() override { return Keymark::GetLoggedInAuthenticators(); }
    String GetAccessToken() override { return Keymark::GetAccessToken(); }
    void RegisterEmail(const String& email, const String& dob, const String& languageCode, const String& countryCode,
                       const Accounts::RequestCallback& callback) override {
        Accounts::RegisterEmail(email, dob, languageCode, countryCode, callback);
    }
    void LoginWithCode(const String& email, const String& code, const Accounts::RequestCallback& callback) override {
        Accounts::LoginWithCodeEmail(email, code, callback);
    }
    void LoginWithPassword(const String& email, const String& password,
                           const Accounts::RequestCallback& callback) override {
        Accounts::LoginWithPasswordEmail(email, password, callback);
    }
    void GetPersonas(const Set<String>& personaIds, const Keymark::PersonasCallback& callback) override {
        Keymark::RequestPersonaForPersonaIds(personaIds, callback);
    }
    void Logout() override { Accounts::Logout(); }

    void ChatConnect(const Messaging::ConnectCallback& callback,
                     const Ref<TesselBridge_MessagingNotificationListener>& listener) override {
        Messaging::Connect(callback, listener);
    }
    void ChatDisconnect() override { Messaging::Disconnect(); }
    Ref<Messaging::ChatInvitationReceivedListener> AddChatInvitationReceivedListener(
        const Messaging::ChatInvitationReceivedCallback& callback) override {
        return Messaging::AddChatInvitationReceivedListener(callback);
    }
    void RemoveChatInvitationReceivedListener(const Ref<Messaging::ChatInvitationReceivedListener>& listener) override {
        Messaging::RemoveChatInvitationReceivedListener(listener);
    }
    void InitiateChat(const StringList& userIds, const GenericCallback& callback) override {
        Messaging::InitiateChat(userIds, callback);
    }
    void FetchChatChannelList(const Messaging::ConnectCallback& callback) override {
        Messaging::FetchChannelList(callback);
    }

    TesselBridge_Base::Configuration GetTesselConfig() override { return TesselBridge_Base::GetConfiguration(); }

    std::optional<DateTime> GetPlayerBirthdate() override { return TesselBridge_AgeCompliance::getBirthdate(); }
    void SetPlayerBirthdate(DateTime birthdate) override {
        if (GetPlayerBirthdate().value_or(DateTime()) != birthdate) TesselBridge_AgeCompliance::setBirthdate(birthdate);
        InvokeCoppaStatusUpdatedEvent();
    }
    int GetMinAge() override { return TesselBridge_ApplicationEnvironment::GetAgeCompliance(); }
    void RefreshAgeCompliance() override { TesselBridge_ApplicationEnvironment::RefreshAgeCompliance(); }

    void RegisterNotificationListener(const String& notificationType,
                                      const Ref<TesselBridge_NotificationListener>& listener) override {
        TesselBridge_NotificationCenter::RegisterListener(notificationType, listener);
    }
    void RemoveNotificationListener(const Ref<TesselBridge_NotificationListener>& listener) override {
        TesselBridge_NotificationCenter::UnregisterListener(listener);
    }

    bool InitiatePennant(const String& environment) override {
        Pennant::setEnvironment(environment);
        return true;
    }
    bool RegisterPennantProvider(const String& actionType, const String& actionSubType,
                                 const Ref<TesselBridge_PennantActionProvider>& provider) override {
        Pennant::RegisterProvider(actionType, actionSubType, provider);
        return true;
    }
    bool RequestTrigger(const String& triggerId, const StringMap& gameVariables, Pennant::AssetResolution imageSize,
                        const Pennant::RequestCallback& callback) override {
        Pennant::RequestTrigger(triggerId, gameVariables, imageSize, callback);
        return true;
    }
    void LoadPennantAction(const Ref<TesselBridge_PennantAction>& action) override {
        action->Load([](const auto&...) {});
    }
    void RunPennantAction(const Ref<TesselBridge_PennantAction>& action) override {
        action->Run([](const auto&...) {});
    }

    void RefreshAvailableCatalogItems() override { TesselBridge_MTX::RefreshAvailableCatalogItems(); }
    RefList<TesselBridge_MTXCatalogItem> GetAvailableCatalogItems() override {
        return TesselBridge_MTX::GetAvailableCatalogItems();
    }
    RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions() override {
        return TesselBridge_MTX::GetRecoveredTransactions();
    }
    RefList<TesselBridge_MTXTransaction> GetPendingTransactions() override {
        return TesselBridge_MTX::GetPendingTransactions();
    }
    using TesselWrapperBase::PurchaseItem;
    Ref<TesselBridge_Error> PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                         const MTXTransactionCallback& purchaseCallback,
                                         const String& metadata) override {
        return TesselBridge_MTX::PurchaseItem(sku, receiptCallback, purchaseCallback, metadata);
    }
    Ref<TesselBridge_Error> ResumeTransaction(const String& transactionId,
                                              const MTXTransactionCallback& receiptCallback,
                                              const MTXTransactionCallback& purchaseCallback,
                                              const MTXTransactionCallback& itemGrantedCallback,
                                              const MTXTransactionCallback& finalizeCallback) override {
        return TesselBridge_MTX::ResumeTransaction(transactionId, receiptCallback, purchaseCallback,
                                                   itemGrantedCallback, finalizeCallback);
    }
    Ref<TesselBridge_Error> ItemGranted(const String& transactionId, TesselBridge_MTXCatalogItem::Type itemType,
                                        const MTXTransactionCallback& callback) override {
        return TesselBridge_MTX::ItemGranted(transactionId, itemType, callback);
    }
    Ref<TesselBridge_Error> FinalizeTransaction(const String& transactionId,
                                                const MTXTransactionCallback& callback) override {
        return TesselBridge_MTX::FinalizeTransaction(transactionId, callback);
    }

    void PushNoteStart(const String& userAlias, double dateOfBirth, bool sandbox,
                       const PushCallback& registrationSuccess, const PushCallback& connectionError,
                       const PushCallback& trackingSuccess, const PushCallback& inAppSuccess) override {
        TesselBridge_PushWisp::Start(userAlias, dateOfBirth, sandbox, registrationSuccess, connectionError,
                                     trackingSuccess, inAppSuccess);
    }

    void FriendsConnect(const FriendsNotifications::ConnectCallback& callback) override {
        FriendsNotifications::Connect(callback);
    }
    void FriendsDisconnect() override { FriendsNotifications::Disconnect(); }
    Ref<FriendsNotifications::DisconnectedListener> AddFriendsDisconnectListener(
        const FriendsNotifications::DisconnectedCallback& callback) override {
        return FriendsNotifications::AddFriendsDisconnectedListener(callback);
    }
    void RemoveFriendsDisconnectListener(const Ref<FriendsNotifications::DisconnectedListener>& listener) override {
        FriendsNotifications::RemoveFriendsDisconnectedListener(listener);
    }
    Ref<FriendsNotifications::NotificationListener> AddFriendsNotificationListener(
        const FriendsNotifications::NotificationCallback& callback) override {
        return FriendsNotifications::AddFriendsNotificationListener(callback);
    }
    void RemoveFriendsNotificationListener(const Ref<FriendsNotifications::NotificationListener>& listener) override {
        FriendsNotifications::RemoveFriendsNotificationListener(listener);
    }
    void FetchFriendList(int page, int count, const Friends::UserListCallback& callback) override {
        Friends::FetchFriendList(page, count, true, callback);
    }
    void FetchInboundInvitations(int page, int count, const Friends::UserListCallback& callback) override {
        Friends::FetchInboundInvitations(page, count, true, callback);
    }
    void FetchOutboundInvitations(int page, int count, const Friends::UserListCallback& callback) override {
        Friends::FetchOutboundInvitations(page, count, true, callback);
    }
    void FetchBlockedList(int page, int count, const Friends::UserListCallback& callback) override {
        Friends::FetchBlockedUserList(page, count, true, callback);
    }
    void DeleteFriend(const String& personaId, const GenericCallback& callback) override {
        Friends::DeleteFriend(personaId, callback);
    }
    void SendInvitation(const String& personaId, const GenericCallback& callback) override {
        Friends::SendInvitation(personaId, callback);
    }
    void CancelOutboundInvitation(const String& personaId, const GenericCallback& callback) override {
        Friends::CancelOutboundInvitation(personaId, callback);
    }
    void AcceptInvitation(const String& personaId, const GenericCallback& callback) override {
        Friends::AcceptInvitation(personaId, callback);
    }
    void DeclineInvitation(const String& personaId, const GenericCallback& callback) override {
        Friends::DeclineInvitation(personaId, callback);
    }
    void BlockUser(const String& personaId, const GenericCallback& callback) override {
        Friends::BlockUser(personaId, callback);
    }
    void UnblockUser(const String& personaId, const GenericCallback& callback) override {
        Friends::UnblockUser(personaId, callback);
    }
};

}  // namespace Brask
