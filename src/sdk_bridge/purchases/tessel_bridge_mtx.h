/*
 * Declares the game's side of in-app purchases: the calls, the callback types through which they
 * answer, and the error numbers and notification names that go with them. Calls that move a
 * purchase on answer with a transaction. Receipt refreshes and store promotion settings answer
 * with an error, in some cases next to a value, and the catalog refresh and the restore end with a
 * notification. The methods are static, so a caller ties the steps of one purchase together by its
 * transaction id.
 */
#pragma once

#include "sdk_bridge/purchases/tessel_bridge_mtx_catalog_item.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx_transaction.h"

namespace Brask {

// `OnPromotedPayment` casts the answer to an integer for the SDK, so the order is part of the
// contract: delay is 0 and acknowledged is 1. A new value belongs at the end.
enum class TesselBridge_PromotedPaymentAction : int32_t { PROMOTED_PAYMENT_DELAY, PROMOTED_PAYMENT_ACKNOWLEDGED };
// Travels both ways, as an argument of the update and as a result of the fetch. The numbers follow
// the order, 0 to 2, so a name put between them would shift those after it.
enum class TesselBridge_StorePromotionVisibility : int32_t { DEFAULT, HIDE, SHOW };

using MTXTransactionCallback = Delegate<void(const Ref<TesselBridge_MTXTransaction>& transaction)>;
using MTXCompletionCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
using MTXRefreshReceiptCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
using MTXPromotedItemsCallback = Delegate<void(const StringList& skus, const Ref<TesselBridge_Error>& error)>;
using MTXStorePromotionVisibilityCallback =
    Delegate<void(TesselBridge_StorePromotionVisibility visibility, const Ref<TesselBridge_Error>& error)>;
using MTXPromotedPaymentCallback = Delegate<TesselBridge_PromotedPaymentAction(const String& sku)>;

/// The error domain of the purchase module and its codes.
struct TesselBridge_MTXError {
    static constexpr const char* ERROR_DOMAIN = "TesselMTXError";

    // The numbers are written out and run without a gap from 20000 to 20037, so adding a code does
    // not move another. They differ from the `ERROR_` constants of `TesselBridge_MTX`: a cancelled
    // purchase is 20003 here and 10002 there, so a test against the wrong set simply never
    // matches.
    enum class Code : int32_t {
        BILLING_NOT_AVAILABLE = 20000,
        ITEM_ALREADY_OWNED = 20001,
        ITEM_NOT_OWNED = 20002,
        USER_CANCELED = 20003,
        VERIFICATION_ERROR = 20004,
        GET_NONCE_ERROR = 20005,
        NON_CRITICAL_INTERRUPTION = 20006,
        INTERNAL_STATE = 20007,
        TRANSACTION_PENDING = 20008,
        TRANSACTION_NOT_RESUMABLE = 20009,
        UNRECOGNIZED_TRANSACTION_ID = 20010,
        INVALID_TRANSACTION_STATE = 20011,
        UNABLE_TO_CONSTRUCT_REQUEST = 20012,
        PLATFORM_ERROR = 20013,
        INVALID_SERVER_RESPONSE = 20014,
        GETTING_PREPURCHASE_INFO = 20015,
        ITEM_UNAVAILABLE = 20016,
        INVALID_SKU = 20017,
        TRANSACTION_DEFERRED = 20018,
        TRANSACTION_SUPERSEDED = 20019,
        EMPTY_CORBEL_CATALOG = 20020,
        EMPTY_BILLING_CATALOG = 20021,
        // From here to `RECEIPT_HASH_ERROR` the codes tell apart the ways in which a receipt can
        // fail.
        RECEIPT_NOT_PRESENT = 20022,
        RECEIPT_CONTAINER_INVALID = 20023,
        RECEIPT_CONTAINER_NOT_SIGNED = 20024,
        RECEIPT_CONTAINER_NO_DATA = 20025,
        RECEIPT_CERTIFICATE_INVALID = 20026,
        RECEIPT_SIGNATURE_INVALID = 20027,
        RECEIPT_PAYLOAD_INVALID = 20028,
        RECEIPT_PAYLOAD_ATTR_INVALID = 20029,
        RECEIPT_PAYLOAD_ATTR_TYPE_INVALID = 20030,
        RECEIPT_PAYLOAD_ATTR_VER_INVALID = 20031,
        RECEIPT_PAYLOAD_ATTR_VAL_INVALID = 20032,
        RECEIPT_PAYLOAD_NOT_COMPLETE = 20033,
        RECEIPT_BUNDLE_ID_ERROR = 20034,
        RECEIPT_BUNDLE_VER_ERROR = 20035,
        RECEIPT_HASH_ERROR = 20036,
        ITEM_TYPE_NOT_MATCH = 20037,
    };
};

/// In-app purchases. A purchase goes `PurchaseItem`, completion on the game server, `ItemGranted`,
/// `FinalizeTransaction`; one that is interrupted comes back among the recovered transactions and is resumed. A
/// returned error means that the SDK refused at once and no callback follows.
class TesselBridge_MTX final : public StatelessBinding<TesselBridge_MTX> {
public:
    // A second set of numbers, 10001 to 10005, with no fixed offset to
    // `TesselBridge_MTXError::Code`. A cancelled purchase is 10002 here and 20003 there, but an
    // item already owned is 10003 here and 20001 there.
    static constexpr int32_t ERROR_BILLING_UNAVAILABLE = 10001;
    static constexpr int32_t ERROR_USER_CANCELED = 10002;
    static constexpr int32_t ERROR_ITEM_ALREADY_PURCHASED = 10003;
    static constexpr int32_t ERROR_ITEM_UNAVAILABLE = 10004;
    static constexpr int32_t ERROR_PURCHASE_VERIFICATION_FAILED = 10005;

    // Names of notifications, for work whose calls take no callback. Listen before starting the
    // work, or its end may be missed.
    static constexpr const char* NOTIFICATION_REFRESH_CATALOG_FINISHED =
        "tessel.notification.mtx.refreshcatalogfinished";
    static constexpr const char* NOTIFICATION_RESTORE_PURCHASED_TRANSACTIONS_FINISHED =
        "tessel.notification.mtx.restorepurchasedtransactionsfinished";
    static constexpr const char* NOTIFICATION_TRANSACTIONS_RECOVERED = "tessel.notification.mtx.transactionsrecovered";

    // The callbacks take only a transaction, so a failure after the start is read from its
    // `GetError`.
    static Ref<TesselBridge_Error> PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                                const MTXTransactionCallback& purchaseCallback, const String& metadata);
    static Ref<TesselBridge_Error> ItemGranted(const String& transactionId, TesselBridge_MTXCatalogItem::Type itemType,
                                               const MTXTransactionCallback& callback);
    // The last step of a purchase. Until it is done, the SDK keeps the transaction.
    static Ref<TesselBridge_Error> FinalizeTransaction(const String& transactionId,
                                                       const MTXTransactionCallback& callback);
    /// Continues through the callback that matches the state in which the transaction stopped.
    static Ref<TesselBridge_Error> ResumeTransaction(const String& transactionId,
                                                     const MTXTransactionCallback& receiptCallback,
                                                     const MTXTransactionCallback& purchaseCallback,
                                                     const MTXTransactionCallback& itemGrantedCallback,
                                                     const MTXTransactionCallback& finalizeCallback);

    /// Ends with `NOTIFICATION_RESTORE_PURCHASED_TRANSACTIONS_FINISHED`.
    static void RestorePurchasedTransactions();
    static RefList<TesselBridge_MTXTransaction> GetPurchasedTransactions();
    static RefList<TesselBridge_MTXTransaction> GetPendingTransactions();
    static RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions();

    /// Ends with `NOTIFICATION_REFRESH_CATALOG_FINISHED`.
    static void RefreshAvailableCatalogItems();
    // Read this after the refresh notification to get the new items.
    static RefList<TesselBridge_MTXCatalogItem> GetAvailableCatalogItems();

    static void SetPlatformParameters(const StringMap& parameters);
    static void RefreshReceipt(const MTXRefreshReceiptCallback& callback);

    /// Unlike every other callback, `handler` runs on the SDK's thread, which waits for its answer.
    static void RegisterPromotedPaymentHandler(const MTXPromotedPaymentCallback& handler);
    static void FetchStorePromotionOrder(const MTXPromotedItemsCallback& callback);
    static void UpdateStorePromotionOrder(const StringList& skus, const MTXCompletionCallback& callback);
    static void FetchStorePromotionVisibility(const String& sku, const MTXStorePromotionVisibilityCallback& callback);
    static void UpdateStorePromotionVisibility(const String& sku, TesselBridge_StorePromotionVisibility visibility,
                                               const MTXCompletionCallback& callback);
};

}  // namespace Brask
