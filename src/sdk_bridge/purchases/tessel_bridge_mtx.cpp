/*
 * Forwards the game's purchase calls to the SDK's entries and converts their results. The steps of
 * a purchase return an error at once and report later progress through transaction callbacks,
 * while the lists of transactions and catalog items are returned directly. Transactions are named
 * by their id and products by their sku. The promoted payment handler takes a path of its own,
 * because the SDK needs its return value: it is pinned as callback data and run by
 * `OnPromotedPayment`.
 */
#include "sdk_bridge/purchases/tessel_bridge_mtx.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

/// A payment that no handler answers is delayed, which loses nothing.
int32_t OnPromotedPayment(Tessel::Text sku, Tessel::CallbackData data) noexcept {
    // Set before the guarded block, so that this answer stands if converting the arguments or the
    // handler itself throws.
    auto action = TesselBridge_PromotedPaymentAction::PROMOTED_PAYMENT_DELAY;
    ContainErrors([&] {
        if (const auto handler = FromNative<MTXPromotedPaymentCallback>(data, MarshalType::CallbackParam)) {
            action = handler(FromNative<String>(sku, MarshalType::CallbackParam));
        }
    });
    // The SDK receives the number: 0 delays the payment and 1 acknowledges it.
    return static_cast<int32_t>(action);
}

}  // namespace

// Covers only the receipt and purchase stages, each with its own callback. `ItemGranted` and
// `FinalizeTransaction` are separate calls that the game must make afterwards.
Ref<TesselBridge_Error> TesselBridge_MTX::PurchaseItem(const String& sku, const MTXTransactionCallback& receiptCallback,
                                                       const MTXTransactionCallback& purchaseCallback,
                                                       const String& metadata) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_MTX_purchaseItem, sku, receiptCallback, purchaseCallback,
                                         metadata);
}

Ref<TesselBridge_Error> TesselBridge_MTX::ItemGranted(const String& transactionId,
                                                      TesselBridge_MTXCatalogItem::Type itemType,
                                                      const MTXTransactionCallback& callback) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_MTX_itemGranted, transactionId, itemType, callback);
}

Ref<TesselBridge_Error> TesselBridge_MTX::FinalizeTransaction(const String& transactionId,
                                                              const MTXTransactionCallback& callback) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_MTX_finalizeTransaction, transactionId, callback);
}

// Takes a callback for each stage, from receipt to finalize, because the transaction may have
// stopped at any of them and the caller need not work out which.
Ref<TesselBridge_Error> TesselBridge_MTX::ResumeTransaction(const String& transactionId,
                                                            const MTXTransactionCallback& receiptCallback,
                                                            const MTXTransactionCallback& purchaseCallback,
                                                            const MTXTransactionCallback& itemGrantedCallback,
                                                            const MTXTransactionCallback& finalizeCallback) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_MTX_resumeTransaction, transactionId, receiptCallback,
                                         purchaseCallback, itemGrantedCallback, finalizeCallback);
}

// Returns no error, so the caller learns of the end from the notification alone.
void TesselBridge_MTX::RestorePurchasedTransactions() {
    Call(TesselBridge_MTX_restorePurchasedTransactions);
}

RefList<TesselBridge_MTXTransaction> TesselBridge_MTX::GetPurchasedTransactions() {
    return Call<RefList<TesselBridge_MTXTransaction>>(TesselBridge_MTX_getPurchasedTransactions);
}

RefList<TesselBridge_MTXTransaction> TesselBridge_MTX::GetPendingTransactions() {
    return Call<RefList<TesselBridge_MTXTransaction>>(TesselBridge_MTX_getPendingTransactions);
}

RefList<TesselBridge_MTXTransaction> TesselBridge_MTX::GetRecoveredTransactions() {
    return Call<RefList<TesselBridge_MTXTransaction>>(TesselBridge_MTX_getRecoveredTransactions);
}

void TesselBridge_MTX::RefreshAvailableCatalogItems() {
    Call(TesselBridge_MTX_refreshAvailableCatalogItems);
}

RefList<TesselBridge_MTXCatalogItem> TesselBridge_MTX::GetAvailableCatalogItems() {
    return Call<RefList<TesselBridge_MTXCatalogItem>>(TesselBridge_MTX_getAvailableCatalogItems);
}

void TesselBridge_MTX::SetPlatformParameters(const StringMap& parameters) {
    Call(TesselBridge_MTX_setPlatformParameters, parameters);
}

void TesselBridge_MTX::RefreshReceipt(const MTXRefreshReceiptCallback& callback) {
    Call(TesselBridge_MTXRefreshReceipt, callback);
}

void TesselBridge_MTX::RegisterPromotedPaymentHandler(const MTXPromotedPaymentCallback& handler) {
    // The other callbacks go to `Call` directly. This one is wrapped and pinned so that
    // `OnPromotedPayment` can get it back from its data argument when the SDK asks.
    Call(TesselBridge_MTX_registerPromotedPaymentHandler, &OnPromotedPayment,
         Pin(PinnedCallback<MTXPromotedPaymentCallback>::For(handler)));
}

void TesselBridge_MTX::FetchStorePromotionOrder(const MTXPromotedItemsCallback& callback) {
    Call(TesselBridge_MTX_fetchStorePromotionOrder, callback);
}

void TesselBridge_MTX::UpdateStorePromotionOrder(const StringList& skus, const MTXCompletionCallback& callback) {
    Call(TesselBridge_MTX_updateStorePromotionOrder, skus, callback);
}

void TesselBridge_MTX::FetchStorePromotionVisibility(const String& sku,
                                                     const MTXStorePromotionVisibilityCallback& callback) {
    Call(TesselBridge_MTX_fetchStorePromotionVisibility, sku, callback);
}

// `callback` carries only an error, so the setting itself has to be read back with
// `FetchStorePromotionVisibility`.
void TesselBridge_MTX::UpdateStorePromotionVisibility(const String& sku,
                                                      TesselBridge_StorePromotionVisibility visibility,
                                                      const MTXCompletionCallback& callback) {
    Call(TesselBridge_MTX_updateStorePromotionVisibility, sku, visibility, callback);
}

}  // namespace Brask
