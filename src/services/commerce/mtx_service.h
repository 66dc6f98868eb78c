#pragma once

#include <optional>

#include "components/enums.h"
#include "components/forward.h"
#include "server_api/callbacks.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

class CorbelRecordTransactionRequestBuilder;
class IDefinitionDatabaseService;
class ILoginService;
class IServiceContext;
class IUserPreferenceService;

/// A purchase that went wrong. `TesselError` and `Transaction` may be null.
class MTXError final : public Object {
public:
    MTXError(Ref<TesselBridge_MTXTransaction> transaction, String code, String message);
    /// The code is the name of the SDK's general error code, or its number for a store code such as 20003.
    MTXError(Ref<TesselBridge_MTXTransaction> transaction, const Ref<TesselBridge_Error>& tesselError);

    const String& Code() const { return m_code; }
    const String& Message() const { return m_message; }
    const Ref<TesselBridge_Error>& TesselError() const { return m_tesselError; }
    const Ref<TesselBridge_MTXTransaction>& Transaction() const { return m_transaction; }
    /// "code: message".
    String ToString() const override;

private:
    String m_code;
    String m_message;
    Ref<TesselBridge_Error> m_tesselError;
    Ref<TesselBridge_MTXTransaction> m_transaction;
};

/// Sells store items for real money. A purchase is made in the SDK, completed on the game server, which alone decides
/// what it grants, declared granted to the SDK and then finalized there. Whatever was not finalized stays open in the
/// SDK, comes back among its recovered transactions, and is resumed one at a time. Lives as long as the application
/// state; main thread only.
class MTXService final : public Object {
public:
    /// The platform whose SKUs this client sells.
    static constexpr MTXPlatform PLATFORM = MTXPlatform::Android;
    static constexpr const char* NO_ANSWER_CODE = "NoAnswer";

    explicit MTXService(IServiceContext& services);
    ~MTXService() override;

    /// The SDK accepted the grant; the transaction is being finalized.
    Event<const Ref<TesselBridge_MTXTransaction>&> OnMTXSuccess;
    /// Null when purchases are not available.
    Event<const Ref<MTXError>&> OnMTXError;

    /// The catalog has arrived, and the configuration does not switch purchases off.
    bool IsMtxAvailable() const;
    /// Each active purchase definition with the first catalog item, in the SDK's order, that one of its SKUs names.
    std::vector<std::pair<Ref<SKUStoreEntryData>, Ref<TesselBridge_MTXCatalogItem>>> GetActiveMtxItems() const;
    /// Whether purchases are available or not.
    Ref<TesselBridge_MTXCatalogItem> TryGetCatalogItemForSKU(const String& sku) const;
    RefList<TesselBridge_MTXTransaction> GetRecoveredMtxTransactions() const;
    RefList<TesselBridge_MTXTransaction> GetPendingMtxTransactions() const;
    /// Empty while purchases are not available.
    RefList<TesselBridge_MTXTransaction> GetRecoveredTransactions() const;
    int GetRecoveredTransactionCount() const { return static_cast<int>(GetRecoveredTransactions().size()); }

    void PurchaseItem(const String& sku);
    void ResumeTransaction(const Ref<TesselBridge_MTXTransaction>& transaction);
    /// Resumes the first recovered transaction; finalizing it resumes the next.
    void ProcessRecoveredTransactions();
    /// Sends a finished completion request, with the caller's callbacks and nothing else.
    void GrantItemToUser(const Ref<MTXItemPurchaseRequestData>& request,
                         Delegate<void(const Ref<MTXItemPurchaseResultData>&)> callback,
                         Delegate<void(const Ref<Engine::HttpRequest>&)> errorCallback);
    void HandleError(const Ref<MTXError>& error) { OnMTXError.Raise(error); }

private:
    using Transaction = Ref<TesselBridge_MTXTransaction>;

    void handleErrorCallback(const Ref<TesselBridge_Error>& error, const String& errorLogTemplate);
    void OnNotification(const char* name, const String& heard, const ValueMap& payload);

    void ReceiptHandler(const Transaction&) {}
    void PurchaseHandler(const Transaction& transaction);
    void OnCorbelRecordTransactionRequestBuilt(const Transaction& transaction,
                                               const Ref<CorbelRecordTransactionRequestData>& record);
    void OnLoginChanged(bool loggedIn);
    void SendCompletion(const Transaction& transaction, const Ref<MTXItemPurchaseRequestData>& request);
    void GrantItemHandler(const Transaction& transaction);
    void FinalizeItemHandler(const Transaction& transaction);
    void ItemFinalizedHandler(const Transaction&) { ProcessRecoveredTransactions(); }

    WeakRef<IServiceContext> m_services;
    Ref<IDefinitionDatabaseService> m_definitionDatabaseService;
    Ref<TesselWrapperBase> m_tessel;
    Ref<ILoginService> m_loginService;
    Ref<IUserPreferenceService> m_userPreferenceService;
    Ref<CorbelRecordTransactionRequestBuilder> m_corbelRequestBuilder;
    std::optional<std::pair<Transaction, Ref<MTXItemPurchaseRequestData>>> m_pendingGrantItemRequest;
    bool m_catalogAvailable = false;
    std::vector<Ref<TesselBridge_NotificationListener>> m_listeners;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
