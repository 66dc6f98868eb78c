#pragma once

#include "core/date_time.h"
#include "foundation/device/age_compliance.h"
#include "sdk_bridge/friends/tessel_bridge_friends_notification_service.h"
#include "sdk_bridge/friends/tessel_bridge_friends_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_kivo_account_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"
#include "sdk_bridge/notifications/tessel_bridge_notification_center.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx.h"
#include "sdk_bridge/tessel_bridge_base.h"

namespace Brask {

/// The game's one way to the platform SDK, and the age rules on top of it. Main thread only, callbacks included.
class TesselWrapperBase : public virtual Object {
public:
    using Keymark = TesselBridge_KeymarkService;
    using Accounts = TesselBridge_KeymarkKivoAccountService;
    using Messaging = TesselBridge_MessagingService;
    using Pennant = TesselBridge_PennantService;
    using Friends = TesselBridge_FriendsService;
    using FriendsNotifications = TesselBridge_FriendsNotificationService;
    using StatusInfo = Keymark::StatusInfo;
    using StatusUpdateListener = Keymark::StatusUpdateListener;
    using ResolverCallback = TesselBridge_KeymarkRefAuthService::RefAuthResolverCallback;
    using PushCallback = Delegate<void(int32_t statusCode, const String& text)>;

    static constexpr int DEFAULT_COPPA_COMPLIANCE_AGE = 13;
    static constexpr const char* TESSEL_BIRTHDATE_STRING_FORMAT = "yyyy-MM-dd";

    /// The birth date was set.
    Event<> OnCoppaStatusUpdated;

    /// Old enough. Without a birth date nobody is, unless the configuration switches the rule off.
    bool IsCoppaCompliant();
    int IsCoppaCompliantAsInt() { return IsCoppaCompliant() ? 1 : 0; }
    bool HasPlayerBirthdate() { return GetPlayerBirthdate().has_value(); }
    // Without a birth date, these give the first day of year 1 and the age 0.
    String GetPlayerBirthdateAsString();
    int64_t GetPlayerBirthdateAsEpoch();
    int GetPlayerAge();
    void SetPlayerAge(int age);
    void InvokeCoppaStatusUpdatedEvent() const { OnCoppaStatusUpdated.Raise(); }
    bool IsLiveTesselConfiguration() { return GetTesselConfig() == TesselBridge_Base::CONFIGURATION_LIVE; }

    virtual void OnFocus(bool /*focus*/) {}
    virtual void OnPause(bool /*paused*/) {}
    /// All services are registered.
    virtual void LateInit() {}

    // Identity.
    virtual Ref<TesselBridge_Error> Initialize(const String& anonymousSecretKey, const ResolverCallback& callback) = 0;
    virtual Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) = 0;
    virtual void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) = 0;
    virtual StatusInfo GetKeymarkStatus() = 0;
    virtual TesselBridge_KeymarkPersona GetPersona() = 0;
    virtual Set<String> GetLoggedInAuthenticators() = 0;
    virtual String GetAccessToken() = 0;
    virtual void RegisterEmail(const String& email, const String& dob, const String& languageCode,
                               const String& countryCode, const Accounts::RequestCallback& callback) = 0;
    virtual void LoginWithCode(const String& email, const String& code, const Accounts::RequestCallback& callback) = 0;
    virtual void LoginWithPassword(const String& email, const String& password,
                                   const Accounts::RequestCallback& callback) = 0;
    virtual void GetPersonas(const Set<String>& personaIds, const Keymark::PersonasCallback& callback) = 0;
    virtual void Logout() = 0;

    // Chat.
    virtual void ChatConnect(const Messaging::ConnectCallback& callback,
                             const Ref<TesselBridge_MessagingNotificationListener>& listener) = 0;
    virtual void ChatDisconnect() = 0;
    virtual Ref<Messaging::ChatInvitationReceivedListener> AddChatInvitationReceivedListener(
        const Messaging::ChatInvitationReceivedCallback& callback) = 0;
    virtual void RemoveChatInvitationReceivedListener(
        const Ref<Messaging::ChatInvitationReceivedListener>& listener) = 0;
    virtual void InitiateChat(const StringList& userIds, const GenericCallback& callback) = 0;
    virtual void FetchChatChannelList(const Messaging::ConnectCallback& callback) = 0;

    // Configuration.
    virtual TesselBridge_Base::Configuration GetTesselConfig() = 0;

    // Age. The minimum is negative while it is unknown; a refresh ends with a notification.
    virtual std::optional<DateTime> GetPlayerBirthdate() = 0;
    virtual void SetPlayerBirthdate(DateTime birthdate) = 0;
    virtual int GetMinAge() = 0;
    virtual void RefreshAgeCompliance() = 0;

    // Notifications.
    virtual void RegisterNotificationListener(const String& notificationType,
                                              const Ref<TesselBridge_NotificationListener>& listener) = 0;
    virtual void RemoveNotificationListener(const Ref<TesselBridge_NotificationListener>& listener) = 0;

    // Promotions. False means that there is no promotion engine; other failures reach the request's callback.
    virtual bool InitiatePennant(const String& environment) = 0;
    virtual bool RegisterPennantProvider(const String& actionType, const String& actionSubType,
                                         const Ref<TesselBridge_PennantActionProvider>& provider) = 0;
    virtual bool RequestTrigger(const String& triggerId, const StringMap& gameVariables,
                                Pennant::AssetResolution imageSize, const Pennant::RequestCallback& callback) = 0;
    /// A request callback for a trigger that nothing follows up.
    virtual void DefaultPennantRequestCallback(const Ref<TesselBridge_PennantTrigger>& trigger,
                                               const Ref<TesselBridge_Error>& error) = 0;
    virtual void LoadPennantAction(const Ref<TesselBridge_PennantAction>& action) = 0;
    virtual void RunPennantAction(const Ref<TesselBridge_PennantAction>& action) = 0;

    // Purchases.
    virtual void RefreshAvailableCatalogItems() = 0;
    virtual RefList<TesselBridge_MTXCatalogItem> GetAvailableCatalogItems() = 0;
    virtual RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions() = 0;
    virtual RefList<TesselBridge_MTXTransaction> GetPendingTransactions() = 0;
    virtual Ref<TesselBridge_Error> PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                                 const MTXTransactionCallback& purchaseCallback,
                                                 const String& metadata) = 0;
    Ref<TesselBridge_Error> PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                         const MTXTransactionCallback& purchaseCallback) {
        return PurchaseItem(sku, receiptCallback, purchaseCallback, "");
    }
    virtual Ref<TesselBridge_Error> ResumeTransaction(const String& transactionId,
                                                      const MTXTransactionCallback& receiptCallback,
                                                      const MTXTransactionCallback& purchaseCallback,
                                                      const MTXTransactionCallback& itemGrantedCallback,
                                                      const MTXTransactionCallback& finalizeCallback) = 0;
    virtual Ref<TesselBridge_Error> ItemGranted(const String& transactionId, TesselBridge_MTXCatalogItem::Type itemType,
                                                const MTXTransactionCallback& callback) = 0;
    virtual Ref<TesselBridge_Error> FinalizeTransaction(const String& transactionId,
                                                        const MTXTransactionCallback& callback) = 0;

    // Remote push.
    virtual void PushNoteStart(const String& userAlias, double dateOfBirth, bool sandbox,
                               const PushCallback& registrationSuccess, const PushCallback& connectionError,
                               const PushCallback& trackingSuccess, const PushCallback& inAppSuccess) = 0;

    // Friends. A list's `page` is the index of its first user.
    virtual void FriendsConnect(const FriendsNotifications::ConnectCallback& callback) = 0;
    virtual void FriendsDisconnect() = 0;
    virtual Ref<FriendsNotifications::DisconnectedListener> AddFriendsDisconnectListener(
        const FriendsNotifications::DisconnectedCallback& callback) = 0;
    virtual void RemoveFriendsDisconnectListener(const Ref<FriendsNotifications::DisconnectedListener>& listener) = 0;
    virtual Ref<FriendsNotifications::NotificationListener> AddFriendsNotificationListener(
        const FriendsNotifications::NotificationCallback& callback) = 0;
    virtual void RemoveFriendsNotificationListener(const Ref<FriendsNotifications::NotificationListener>& listener) = 0;
    virtual void FetchFriendList(int page, int count, const Friends::UserListCallback& callback) = 0;
    virtual void FetchInboundInvitations(int page, int count, const Friends::UserListCallback& callback) = 0;
    virtual void FetchOutboundInvitations(int page, int count, const Friends::UserListCallback& callback) = 0;
    virtual void FetchBlockedList(int page, int count, const Friends::UserListCallback& callback) = 0;
    virtual void DeleteFriend(const String& personaId, const GenericCallback& callback) = 0;
    virtual void SendInvitation(const String& personaId, const GenericCallback& callback) = 0;
    virtual void CancelOutboundInvitation(const String& personaId, const GenericCallback& callback) = 0;
    virtual void AcceptInvitation(const String& personaId, const GenericCallback& callback) = 0;
    virtual void DeclineInvitation(const String& personaId, const GenericCallback& callback) = 0;
    virtual void BlockUser(const String& personaId, const GenericCallback& callback) = 0;
    virtual void UnblockUser(const String& personaId, const GenericCallback& callback) = 0;
};

namespace TesselUtil {
inline constexpr const char* TesselDataFileName = "tessel_data";
/// The facade of this process.
TesselWrapperBase& Instance();
/// Puts another in its place; call it before anything has taken the first.
void SetInstance(Ref<TesselWrapperBase> wrapper);
/// Lets the code below the SDK ask whether the player is age-compliant, by asking the facade.
void ReportAgeCompliance();
}  // namespace TesselUtil

}  // namespace Brask
