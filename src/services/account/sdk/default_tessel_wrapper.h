/*
 * Implements the game's facade to the SDK by forwarding nearly every call, with its arguments
 * unchanged, to a component of the bridge. The components are fetched once at construction; the
 * configuration, the birthdate and the notification center are reached through static functions
 * instead. Results come back as return values, through the caller's callbacks, or both. Listeners
 * follow one pattern: the call that adds one returns an object, and the matching remove call needs
 * that same object. The birthdate setter is the main place with logic of its own.
 */
#pragma once

#include "sdk_bridge/notifications/tessel_bridge_push_wisp.h"
#include "sdk_bridge/tessel_bridge_age_compliance.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

/// Hands each operation to the SDK bridge. All state lives in the SDK.
class DefaultTesselWrapper final : public TesselWrapperBase {
public:
    // The handles are const, so each component is looked up once and then used for the wrapper's
    // whole life. The list follows the order of the member declarations, which is the order in
    // which they are initialized.
    DefaultTesselWrapper()
        : keymark(Keymark::GetComponent()),
          keymarkRefAuth(TesselBridge_KeymarkRefAuthService::GetComponent()),
          accounts(Accounts::GetComponent()),
          messaging(Messaging::GetComponent()),
          pennant(Pennant::GetComponent()),
          m_tesselMTX(TesselBridge_MTX::GetComponent()),
          m_tesselAppEnv(TesselBridge_ApplicationEnvironment::GetComponent()),
          m_tesselPushWisp(TesselBridge_PushWisp::GetComponent()),
          friends(Friends::GetComponent()),
          friendsNotifications(FriendsNotifications::GetComponent()) {}

    // Initialization goes through the ref auth service and not through keymark itself. An error
    // can come back directly as the return value, so callers should look at it as well as wait for
    // the callback.
    Ref<TesselBridge_Error> Initialize(const String& anonymousSecretKey, const ResolverCallback& callback) override {
        return keymarkRefAuth->Initialize(anonymousSecretKey, callback);
    }
    // Keep the returned listener: RemoveStatusUpdateListener can't find it by the callback.
    Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) override {
        return keymark->AddStatusUpdateListener(callback);
    }
    void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override {
        keymark->RemoveStatusUpdateListener(listener);
    }
    // The status, the persona, the authenticators and the token are read from the SDK at each
    // call. Two calls in a row may differ if the login changes in between, so don't treat them as
    // one snapshot.
    StatusInfo GetKeymarkStatus() override { return keymark->GetStatusInfo(); }
    TesselBridge_KeymarkPersona GetPersona() override { return keymark->GetPersona(); }
    Set<String> GetLoggedInAuthenticators() override { return keymark->GetLoggedInAuthenticators(); }
    String GetAccessToken() override { return keymark->GetAccessToken(); }
    // Four strings in a row: the compiler won't notice if the date of birth, the language and the
    // country are swapped.
    void RegisterEmail(const String& email, const String& dob, const String& languageCode, const String& countryCode,
                       const Accounts::RequestCallback& callback) override {
        accounts->RegisterEmail(email, dob, languageCode, countryCode, callback);
    }
    // Both ways to log in share a callback type and differ only in the second string, a code here
    // and a password below. Logging in and out goes through accounts, while the resulting status
    // and persona are read from keymark.
    void LoginWithCode(const String& email, const String& code, const Accounts::RequestCallback& callback) override {
        accounts->LoginWithCodeEmail(email, code, callback);
    }
    void LoginWithPassword(const String& email, const String& password,
                           const Accounts::RequestCallback& callback) override {
        accounts->LoginWithPasswordEmail(email, password, callback);
    }
    // The personas are delivered to the callback; nothing is kept here, so a repeated call asks
    // the SDK again.
    void GetPersonas(const Set<String>& personaIds, const Keymark::PersonasCallback& callback) override {
        keymark->RequestPersonaForPersonaIds(personaIds, callback);
    }
    void Logout() override { accounts->Logout(); }

    // Takes two receivers: the callback belongs to this attempt to connect, and the listener is
    // handed to the messaging component along with it.
    void ChatConnect(const Messaging::ConnectCallback& callback,
                     const Ref<TesselBridge_MessagingNotificationListener>& listener) override {
        messaging->Connect(callback, listener);
    }
    void ChatDisconnect() override { messaging->Disconnect(); }
    // Invitations have a listener of their own, apart from the one given to ChatConnect, and it
    // has to be removed separately.
    Ref<Messaging::ChatInvitationReceivedListener> AddChatInvitationReceivedListener(
        const Messaging::ChatInvitationReceivedCallback& callback) override {
        return messaging->AddChatInvitationReceivedListener(callback);
    }
    void RemoveChatInvitationReceivedListener(const Ref<Messaging::ChatInvitationReceivedListener>& listener) override {
        messaging->RemoveChatInvitationReceivedListener(listener);
    }
    void InitiateChat(const StringList& userIds, const GenericCallback& callback) override {
        messaging->InitiateChat(userIds, callback);
    }
    // Uses the callback type of ChatConnect, so a handler can serve both but must know which call
    // it answers.
    void FetchChatChannelList(const Messaging::ConnectCallback& callback) override {
        messaging->FetchChannelList(callback);
    }

    TesselBridge_Base::Configuration GetTesselConfig() override { return TesselBridge_Base::GetConfiguration(); }

    // Empty when the SDK has no birthdate; callers must handle that case.
    std::optional<DateTime> GetPlayerBirthdate() override { return TesselBridge_AgeCompliance::getBirthdate(); }
    void SetPlayerBirthdate(DateTime birthdate) override {
        // Writes only when the date changes. With no stored date the comparison is made against a
        // default DateTime, so passing that very value writes nothing.
        if (GetPlayerBirthdate().value_or(DateTime()) != birthdate) TesselBridge_AgeCompliance::setBirthdate(birthdate);
        // Raised even when the date was the same, so that whoever waits for the player's input can
        // go on. It follows the write, and handlers that read the birthdate get the new one.
        InvokeCoppaStatusUpdatedEvent();
    }
    // Passes on the number that the SDK gives for age compliance; no age is computed from the
    // birthdate here.
    int GetMinAge() override { return TesselBridge_ApplicationEnvironment::GetComponent()->GetAgeCompliance(); }
    void RefreshAgeCompliance() override { m_tesselAppEnv->RefreshAgeCompliance(); }

    // The notification center is static, so registrations don't belong to this wrapper and don't
    // end with it. Each listener has to be taken out with RemoveNotificationListener.
    void RegisterNotificationListener(const String& notificationType,
                                      const Ref<TesselBridge_NotificationListener>& listener) override {
        TesselBridge_NotificationCenter::RegisterListener(notificationType, listener);
    }
    // Takes the listener without the type it was registered for.
    void RemoveNotificationListener(const Ref<TesselBridge_NotificationListener>& listener) override {
        TesselBridge_NotificationCenter::UnregisterListener(listener);
    }

    bool InitiatePennant(const String& environment) override {
        pennant->setEnvironment(environment);
        // Here and in the next two methods, true means that the call was passed to the SDK, not
        // that it succeeded.
        return true;
    }
    bool RegisterPennantProvider(const String& actionType, const String& actionSubType,
                                 const Ref<TesselBridge_PennantActionProvider>& provider) override {
        pennant->RegisterProvider(actionType, actionSubType, provider);
        return true;
    }
    // The outcome reaches the caller through the callback alone, since the return value is fixed.
    bool RequestTrigger(const String& triggerId, const StringMap& gameVariables, Pennant::AssetResolution imageSize,
                        const Pennant::RequestCallback& callback) override {
        pennant->RequestTrigger(triggerId, gameVariables, imageSize, callback);
        return true;
    }
    void DefaultPennantRequestCallback(const Ref<TesselBridge_PennantTrigger>& trigger,
                                       const Ref<TesselBridge_Error>&) override {
        // A null trigger is skipped, and the error parameter has no name because it is not read. A
        // caller that needs the reason of a failure must pass its own callback to RequestTrigger.
        if (trigger) trigger->getActions();
    }
    void LoadPennantAction(const Ref<TesselBridge_PennantAction>& action) override {
        // The empty callback accepts any arguments and drops them, so the caller doesn't learn
        // when loading ends or whether it worked. The action must not be null.
        action->Load([](const auto&...) {});
    }
    void RunPennantAction(const Ref<TesselBridge_PennantAction>& action) override {
        // As with loading, the outcome is dropped and the action must not be null.
        action->Run([](const auto&...) {});
    }

    // Returns nothing; the items are read separately with GetAvailableCatalogItems, which gives
    // what the SDK holds at that moment.
    void RefreshAvailableCatalogItems() override { m_tesselMTX->RefreshAvailableCatalogItems(); }
    RefList<TesselBridge_MTXCatalogItem> GetAvailableCatalogItems() override {
        return m_tesselMTX->GetAvailableCatalogItems();
    }
    // Recovered and pending transactions are separate lists in the SDK, and they are not merged
    // here.
    RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions() override {
        return m_tesselMTX->GetRecoveredTransactions();
    }
    RefList<TesselBridge_MTXTransaction> GetPendingTransactions() override {
        return m_tesselMTX->GetPendingTransactions();
    }
    using TesselWrapperBase::PurchaseItem;
    // The using declaration above keeps the base class's other overloads visible; without it this
    // override would hide them for callers that hold this type. Both callbacks have the same type,
    // so mind their order: first the receipt, then the purchase.
    Ref<TesselBridge_Error> PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                         const MTXTransactionCallback& purchaseCallback,
                                         const String& metadata) override {
        return m_tesselMTX->PurchaseItem(sku, receiptCallback, purchaseCallback, metadata);
    }
    // Takes four callbacks of one type, and swapping two of them would compile. The first two are
    // the ones PurchaseItem takes, and the other two match the callbacks of ItemGranted and
    // FinalizeTransaction, so a resumed transaction can report each of these steps.
    Ref<TesselBridge_Error> ResumeTransaction(const String& transactionId,
                                              const MTXTransactionCallback& receiptCallback,
                                              const MTXTransactionCallback& purchaseCallback,
                                              const MTXTransactionCallback& itemGrantedCallback,
                                              const MTXTransactionCallback& finalizeCallback) override {
        return m_tesselMTX->ResumeTransaction(transactionId, receiptCallback, purchaseCallback, itemGrantedCallback,
                                              finalizeCallback);
    }
    // The item type has to come from the caller, as the wrapper does not look it up from the
    // transaction.
    Ref<TesselBridge_Error> ItemGranted(const String& transactionId, TesselBridge_MTXCatalogItem::Type itemType,
                                        const MTXTransactionCallback& callback) override {
        return m_tesselMTX->ItemGranted(transactionId, itemType, callback);
    }
    Ref<TesselBridge_Error> FinalizeTransaction(const String& transactionId,
                                                const MTXTransactionCallback& callback) override {
        return m_tesselMTX->FinalizeTransaction(transactionId, callback);
    }

    // The date of birth is a plain number here, unlike the DateTime of SetPlayerBirthdate, and is
    // not converted. The four callbacks share one type, so their order decides which event each
    // one hears.
    void PushNoteStart(const String& userAlias, double dateOfBirth, bool sandbox,
                       const PushCallback& registrationSuccess, const PushCallback& connectionError,
                       const PushCallback& trackingSuccess, const PushCallback& inAppSuccess) override {
        m_tesselPushWisp->Start(userAlias, dateOfBirth, sandbox, registrationSuccess, connectionError, trackingSuccess,
                                inAppSuccess);
    }

    // This connection is separate from the chat's: FriendsDisconnect leaves messaging alone, and
    // ChatDisconnect leaves this one alone.
    void FriendsConnect(const FriendsNotifications::ConnectCallback& callback) override {
        friendsNotifications->Connect(callback);
    }
    void FriendsDisconnect() override { friendsNotifications->Disconnect(); }
    // Tells of a lost connection, and is independent of the listener for notifications below; each
    // has its own remove method.
    Ref<FriendsNotifications::DisconnectedListener> AddFriendsDisconnectListener(
        const FriendsNotifications::DisconnectedCallback& callback) override {
        return friendsNotifications->AddFriendsDisconnectedListener(callback);
    }
    void RemoveFriendsDisconnectListener(const Ref<FriendsNotifications::DisconnectedListener>& listener) override {
        friendsNotifications->RemoveFriendsDisconnectedListener(listener);
    }
    Ref<FriendsNotifications::NotificationListener> AddFriendsNotificationListener(
        const FriendsNotifications::NotificationCallback& callback) override {
        return friendsNotifications->AddFriendsNotificationListener(callback);
    }
    void RemoveFriendsNotificationListener(const Ref<FriendsNotifications::NotificationListener>& listener) override {
        friendsNotifications->RemoveFriendsNotificationListener(listener);
    }
    // The page and the count go to the SDK as they are, without a range check. The flag in front
    // of the callback is fixed in all four list methods, so callers can't choose it.
    void FetchFriendList(int page, int count, const Friends::UserListCallback& callback) override {
        friends->FetchFriendList(page, count, true, callback);
    }
    void FetchInboundInvitations(int page, int count, const Friends::UserListCallback& callback) override {
        friends->FetchInboundInvitations(page, count, true, callback);
    }
    void FetchOutboundInvitations(int page, int count, const Friends::UserListCallback& callback) override {
        friends->FetchOutboundInvitations(page, count, true, callback);
    }
    // Has the same paging and callback type as the friend list, so one handler can read either.
    void FetchBlockedList(int page, int count, const Friends::UserListCallback& callback) override {
        friends->FetchBlockedUserList(page, count, true, callback);
    }
    // From here on each method changes the relation to one persona and reports through the
    // callback. No list is held or updated here, so a caller that shows one must fetch it again or
    // adjust its own copy.
    void DeleteFriend(const String& personaId, const GenericCallback& callback) override {
        friends->DeleteFriend(personaId, callback);
    }
    void SendInvitation(const String& personaId, const GenericCallback& callback) override {
        friends->SendInvitation(personaId, callback);
    }
    // For invitations the player has sent; received ones are answered with AcceptInvitation or
    // DeclineInvitation.
    void CancelOutboundInvitation(const String& personaId, const GenericCallback& callback) override {
        friends->CancelOutboundInvitation(personaId, callback);
    }
    void AcceptInvitation(const String& personaId, const GenericCallback& callback) override {
        friends->AcceptInvitation(personaId, callback);
    }
    void DeclineInvitation(const String& personaId, const GenericCallback& callback) override {
        friends->DeclineInvitation(personaId, callback);
    }
    void BlockUser(const String& personaId, const GenericCallback& callback) override {
        friends->BlockUser(personaId, callback);
    }
    void UnblockUser(const String& personaId, const GenericCallback& callback) override {
        friends->UnblockUser(personaId, callback);
    }

private:
    // One handle of each family of the SDK that the facade speaks to.
    const Ref<Keymark> keymark;
    // Used by Initialize alone; the calls about the status and the persona go to keymark.
    const Ref<TesselBridge_KeymarkRefAuthService> keymarkRefAuth;
    const Ref<Accounts> accounts;
    const Ref<Messaging> messaging;
    const Ref<Pennant> pennant;
    const Ref<TesselBridge_MTX> m_tesselMTX;
    // Serves RefreshAgeCompliance; GetMinAge fetches the component itself.
    const Ref<TesselBridge_ApplicationEnvironment> m_tesselAppEnv;
    const Ref<TesselBridge_PushWisp> m_tesselPushWisp;
    // Carries the lists and the actions on friends, while friendsNotifications holds the
    // connection and its listeners.
    const Ref<Friends> friends;
    const Ref<FriendsNotifications> friendsNotifications;
};

}  // namespace Brask
