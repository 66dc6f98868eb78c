/*
 * Takes a purchase from the store SDK through the grant by the server to its finalization.
 * PurchaseItem and ResumeTransaction start the SDK, whose callback leads to PurchaseHandler; that
 * has a transaction record built, fills the server request and sends it, or holds it until the
 * player is logged in. If the server agrees, the grant is reported to the SDK and the transaction
 * is finalized. When the server refuses or does not answer, the transaction stays open so that it
 * can be recovered. Outcomes reach the rest of the game through OnMTXSuccess and OnMTXError.
 */
#include "services/commerce/mtx_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/store.h"
#include "contracts/services/i_login_service.h"
#include "engine/net/http.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/mtx_endpoint.h"
#include "services/commerce/corbel_record_transaction_request_builder.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {

using Purchases = TesselBridge_MTX;

MTXError::MTXError(Ref<TesselBridge_MTXTransaction> transaction, String code, String message)
    : m_code(std::move(code)), m_message(std::move(message)), m_transaction(std::move(transaction)) {}

// The error is read at once and must not be null. The transaction may be null, as when the SDK
// turns a purchase down at the start.
MTXError::MTXError(Ref<TesselBridge_MTXTransaction> transaction, const Ref<TesselBridge_Error>& tesselError)
    : m_code(EnumName(tesselError->GetCode())),
      m_message(tesselError->GetReason()),
      m_tesselError(tesselError),
      m_transaction(std::move(transaction)) {}

String MTXError::ToString() const {
    return m_code + ": " + m_message;
}

MTXService::MTXService(IServiceContext& services)
    : m_services(&services),
      m_definitionDatabaseService(services.GetProvider<IDefinitionDatabaseService>()),
      m_tessel(services.GetProvider<IAuthService>()->TesselWrapper()),
      m_loginService(services.GetProvider<ILoginService>()),
      m_userPreferenceService(services.GetProvider<IUserPreferenceService>()),
      m_corbelRequestBuilder(Make<CorbelRecordTransactionRequestBuilder>(m_userPreferenceService)) {
    for (const char* name : {Purchases::NOTIFICATION_REFRESH_CATALOG_FINISHED,
                             Purchases::NOTIFICATION_RESTORE_PURCHASED_TRANSACTIONS_FINISHED,
                             Purchases::NOTIFICATION_TRANSACTIONS_RECOVERED}) {
        // The listener is handed to the SDK, so it holds the service weakly and does nothing once
        // the service is gone.
        const WeakRef<MTXService> weak = this;
        auto listener = Make<TesselBridge_NotificationListener>(
            [weak, name](const String& heard, const ValueMap& payload, const Ref<TesselBridge_NotificationListener>&) {
                if (const auto self = weak.Lock()) self->OnNotification(name, heard, payload);
            });
        m_tessel->RegisterNotificationListener(name, listener);
        m_listeners.push_back(std::move(listener));
    }
    // The listeners are registered before this call, because the notice that the refresh has
    // finished is what makes purchases available; a notice that came earlier would be missed.
    m_tessel->RefreshAvailableCatalogItems();
    m_subscriptions.Add(m_loginService->OnLoggedInChanged, Bind(this, &MTXService::OnLoginChanged));
}

MTXService::~MTXService() = default;

bool MTXService::IsMtxAvailable() const {
    // Two conditions: purchases are not switched off by configuration, and a catalog refresh has
    // reported success. Until that notice arrives the answer is false.
    return !BraskClientConfig::Instance().MTXDisabled() && m_catalogAvailable;
}

// Pairs the game's active store entries with what the SDK has on sale, in the order of the
// templates. An entry with no match in the SDK catalog is left out, so the list may be shorter
// than the store's definitions or empty.
std::vector<std::pair<Ref<SKUStoreEntryData>, Ref<TesselBridge_MTXCatalogItem>>> MTXService::GetActiveMtxItems() const {
    std::vector<std::pair<Ref<SKUStoreEntryData>, Ref<TesselBridge_MTXCatalogItem>>> items;
    if (!IsMtxAvailable()) return items;
    const auto catalog = m_tessel->GetAvailableCatalogItems();
    const auto definitions = m_definitionDatabaseService->DefinitionDatabase();
    TemplateList templates;
    definitions->GetTemplatesWithData<MTXItemData>(templates);
    for (const auto& definition : templates) {
        const auto entry = definition->Current<MTXItemData>()->Item;
        if (!entry || !entry->Active) continue;
        const auto sells = [&](const TesselBridge_MTXCatalogItem& item) {
            // The entry lists names of SKU definitions, not store SKUs. If it names two, one for
            // this platform and one for another, just the first can match, and its Sku field is
            // what is compared with the catalog.
            return std::ranges::any_of(entry->Sku, [&](const String& skuName) {
                const auto sku = definitions->FindData<SKUDefinitionData>(skuName);
                return sku && sku->Platform == PLATFORM && sku->Sku == item.GetSku();
            });
        };
        const auto found = std::ranges::find_if(catalog, [&](const auto& item) { return sells(*item); });
        if (found != catalog.end()) items.emplace_back(entry, *found);
    }
    return items;
}

Ref<TesselBridge_MTXCatalogItem> MTXService::TryGetCatalogItemForSKU(const String& sku) const {
    for (const auto& item : m_tessel->GetAvailableCatalogItems()) {
        if (item->GetSku() == sku) return item;
    }
    return nullptr;
}

RefList<TesselBridge_MTXTransaction> MTXService::GetRecoveredMtxTransactions() const {
    return m_tessel->GetRecoveredTransactions();
}

RefList<TesselBridge_MTXTransaction> MTXService::GetPendingMtxTransactions() const {
    return m_tessel->GetPendingTransactions();
}

// Empty while purchases are unavailable, whereas GetRecoveredMtxTransactions asks the SDK
// regardless.
RefList<TesselBridge_MTXTransaction> MTXService::GetRecoveredTransactions() const {
    return IsMtxAvailable() ? m_tessel->GetRecoveredTransactions() : RefList<TesselBridge_MTXTransaction>();
}

void MTXService::PurchaseItem(const String& sku) {
    // A null error stands for unavailable purchases, so listeners of OnMTXError have to accept
    // null.
    if (!IsMtxAvailable()) return OnMTXError.Raise(nullptr);
    const auto error =
        m_tessel->PurchaseItem(sku, Bind(this, &MTXService::ReceiptHandler), Bind(this, &MTXService::PurchaseHandler));
    // This covers a purchase that could not be started, for which there is no transaction to pass
    // on. Later failures arrive through PurchaseHandler.
    if (TesselBridge_Error::IsFailure(error)) OnMTXError.Raise(Make<MTXError>(nullptr, error));
}

void MTXService::ResumeTransaction(const Ref<TesselBridge_MTXTransaction>& transaction) {
    if (!IsMtxAvailable()) return;
    // Beyond what PurchaseItem passes, the grant and finalize handlers go along too, since a
    // resumed transaction may already be past the purchase step.
    const auto error =
        m_tessel->ResumeTransaction(transaction->GetTransactionId(), Bind(this, &MTXService::ReceiptHandler),
                                    Bind(this, &MTXService::PurchaseHandler), Bind(this, &MTXService::GrantItemHandler),
                                    Bind(this, &MTXService::FinalizeItemHandler));
    if (TesselBridge_Error::IsFailure(error)) OnMTXError.Raise(Make<MTXError>(nullptr, error));
}

void MTXService::ProcessRecoveredTransactions() {
    const auto recovered = GetRecoveredTransactions();
    // One call resumes one transaction: with three recovered, the first is taken and the other two
    // wait for later calls.
    if (!recovered.empty()) ResumeTransaction(recovered.front());
}

void MTXService::GrantItemToUser(const Ref<MTXItemPurchaseRequestData>& request,
                                 Delegate<void(const Ref<MTXItemPurchaseResultData>&)> callback,
                                 Delegate<void(const Ref<Engine::HttpRequest>&)> errorCallback) {
    // A bare server call: the result goes to the caller's callbacks, and neither the SDK nor the
    // events of this service are involved.
    MTXEndpoint::CompletePurchase(*m_services.Lock(), request, std::move(callback), std::move(errorCallback));
}

void MTXService::handleErrorCallback(const Ref<TesselBridge_Error>& error, const String&) {
    if (TesselBridge_Error::IsFailure(error)) OnMTXError.Raise(Make<MTXError>(nullptr, error));
}

void MTXService::OnNotification(const char* name, const String& heard, const ValueMap& payload) {
    if (heard != name) return;
    // A result that is missing or not a string does not equal "1" and falls through to the error
    // check. Success matters here just for the catalog; the other two notices need nothing
    // further.
    if (payload.GetOrDefault("result").TryAs<String>() == String("1")) {
        if (heard == Purchases::NOTIFICATION_REFRESH_CATALOG_FINISHED) m_catalogAvailable = true;
        return;
    }
    const auto error = payload.GetOrDefault("error").TryAs<Ref<TesselBridge_Error>>();
    if (error && *error) handleErrorCallback(*error, "");
}

void MTXService::PurchaseHandler(const Transaction& transaction) {
    if (const auto error = transaction->GetError(); TesselBridge_Error::IsFailure(error)) {
        // A failed purchase has nothing to grant, so it is closed in the SDK straight away instead
        // of staying open to be recovered.
        FinalizeItemHandler(transaction);
        return OnMTXError.Raise(Make<MTXError>(transaction, error));
    }
    // The record is built asynchronously, so the callback holds both the service and the
    // transaction until it has run.
    m_corbelRequestBuilder->BuildRequestAsync(
        transaction, [self = Ref(this), transaction](const Ref<CorbelRecordTransactionRequestData>& record) {
            self->OnCorbelRecordTransactionRequestBuilt(transaction, record);
        });
}

void MTXService::OnCorbelRecordTransactionRequestBuilt(const Transaction& transaction,
                                                       const Ref<CorbelRecordTransactionRequestData>& record) {
    auto request = Make<MTXItemPurchaseRequestData>();
    // Receipt is set from "purchaseData" if that is a string and to an empty text if the key is
    // missing. A value of another type leaves the field as the request was created.
    if (const auto info = transaction->GetAdditionalInfoDictionary(); info.Contains("purchaseData")) {
        const auto data = info.At("purchaseData");
        if (data.Is<String>()) request->Receipt = data.As<String>();
    } else {
        request->Receipt = "";
    }
    // The SDK's receipt travels as Signature, while Receipt carries the purchase data; the two
    // must not be swapped by their names.
    request->Signature = transaction->GetReceipt();
    request->Platform = PLATFORM;
    request->TransactionId = transaction->GetTransactionId();
    request->CorbelRecordTransactionRequest = record;
    // The request is sent at once when the player is logged into the game; otherwise it is kept
    // for OnLoginChanged.
    if (m_loginService->IsLoggedIntoGame()) return SendCompletion(transaction, request);
    // Only the newest waits; an older one stays open in the SDK, which recovers it later.
    m_pendingGrantItemRequest.emplace(transaction, request);
}

void MTXService::OnLoginChanged(bool loggedIn) {
    if (!loggedIn || !m_pendingGrantItemRequest) return;
    // The slot is emptied before sending, so another login notice does not send the same request
    // again.
    const auto [transaction, request] = *std::exchange(m_pendingGrantItemRequest, std::nullopt);
    SendCompletion(transaction, request);
}

// Three callbacks cover a result, an HTTP error and no answer, and the first alone can lead to a
// grant. The failure paths raise an error without finalizing. The callbacks hold the service and
// the transaction until the server call is over.
void MTXService::SendCompletion(const Transaction& transaction, const Ref<MTXItemPurchaseRequestData>& request) {
    using Result = MTXItemPurchaseResultData::MTXPurchaseResultEnum;
    const auto onResult = [self = Ref(this), transaction](const Ref<MTXItemPurchaseResultData>& result) {
        // An answer without a verdict grants nothing: the purchase stays open, as after a refusal.
        const auto outcome = result ? result->MTXPurchaseResult.value_or(Result::Fail) : Result::Fail;
        // Ignore goes the same way as Success, so that the transaction is closed in the SDK rather
        // than left to be recovered again.
        if (outcome == Result::Success || outcome == Result::Ignore) return self->GrantItemHandler(transaction);
        self->OnMTXError.Raise(Make<MTXError>(transaction, "Fail", "Server Error Granting Item To Player"));
    };
    const auto onError = [self = Ref(this), transaction](const Ref<Engine::HttpRequest>& http) {
        const auto response = http ? http->Response() : nullptr;
        // A status of 500 gives the code "500". Without a request or response, code and message
        // are empty.
        self->OnMTXError.Raise(Make<MTXError>(transaction, response ? String(std::to_string(response->StatusCode)) : "",
                                              response ? response->Message : String("")));
    };
    // Without an answer nothing was granted; the transaction stays open and is completed when the SDK recovers it.
    const auto onNoAnswer = [self = Ref(this), transaction](const Ref<Engine::HttpRequest>& http) {
        self->OnMTXError.Raise(Make<MTXError>(transaction, NO_ANSWER_CODE,
                                              "The server did not answer; the purchase will be completed later. " +
                                                  (http ? http->ErrorMessage() : String(""))));
    };
    MTXEndpoint::CompletePurchase(*m_services.Lock(), request, onResult, onError, onNoAnswer);
}

// Reached after the server's consent, and also from the SDK for a resumed transaction, which may
// carry an error of its own; hence the check before anything is granted.
void MTXService::GrantItemHandler(const Transaction& transaction) {
    if (const auto error = transaction->GetError(); TesselBridge_Error::IsFailure(error)) {
        return OnMTXError.Raise(Make<MTXError>(transaction, error));
    }
    const auto refusal =
        m_tessel->ItemGranted(transaction->GetTransactionId(), TesselBridge_MTXCatalogItem::Type::CONSUMABLE,
                              Bind(this, &MTXService::FinalizeItemHandler));
    if (TesselBridge_Error::IsFailure(refusal)) return OnMTXError.Raise(Make<MTXError>(transaction, refusal));
    // Raised once the SDK has accepted the grant, without waiting for the finalization, which
    // follows through the callback given above.
    OnMTXSuccess.Raise(transaction);
}

// The last step, shared by failed purchases, granted items and resumed transactions. It makes no
// check of its own, so a caller must be done with the transaction.
void MTXService::FinalizeItemHandler(const Transaction& transaction) {
    m_tessel->FinalizeTransaction(transaction->GetTransactionId(), Bind(this, &MTXService::ItemFinalizedHandler));
}

}  // namespace Brask
