// A test store in which no money moves. It sells what "store_catalog.json" lists.

#include "core/clock.h"
#include "core/crypto.h"
#include "core/json.h"
#include "tessel/entry_table.h"
#include "tessel/notification_center.h"
#include "tessel/purchase_sheet.h"
#include "tessel/settings.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

enum class StoreError {
    BillingNotAvailable = 20000,
    UserCanceled = 20003,
    InternalState = 20007,
    UnrecognizedTransactionId = 20010,
    InvalidTransactionState = 20011,
    InvalidSku = 20017,
};

Failure Fail(StoreError code, String reason) {
    return Make<ErrorObject>("TesselMTXError", static_cast<int32_t>(code), std::move(reason));
}

/// A product of the catalog.
struct Product final : Object {
    String Sku;
    String Title;
    String Description;
    float Price = 0;
    String Currency;
    String FormattedPrice;
    String AdditionalInfo;
    int32_t Type = 2;  // Consumable, as is everything that the game sells.
};

enum class State : int32_t { Undefined = 0, AwaitingGrant = 5, AwaitingConsumption = 6, Complete = 7 };

/// A transaction at one moment; each step makes a new one.
struct Transaction final : Object {
    String Id;
    String Sku;
    State Progress = State::Undefined;
    int32_t Type = 0;  // A purchase; there is nothing to restore.
    float Price = 0;
    double Timestamp = 0;
    String Receipt;
    String AdditionalInfo;
    Failure Error;
};

using TransactionReply = Reply<Handle>;
using Transactions = Map<String, Ref<Transaction>>;

Ref<Product> ReadProduct(const Json& json) {
    const auto product = Make<Product>();
    product->Sku = json.at("sku").get<String>();
    product->Title = json.value("title", product->Sku.Str());
    product->Description = json.value("description", "");
    product->Price = json.at("price").get<float>();
    product->Currency = json.value("currency", "USD");
    product->FormattedPrice = fmt::format("{:.2f} {}", product->Price, product->Currency);
    product->AdditionalInfo = PrintJson({{"localCurrency", product->Currency}});
    return product;
}

/// The receipt is a plain digest of the purchase data: it proves nothing, and only a dev server may accept it.
Ref<Transaction> StartTransaction(const Product& product) {
    const auto transaction = Make<Transaction>();
    const DateTime now = Clock::UtcNow();
    transaction->Id = "test-" + NewGuid().Str();
    transaction->Sku = product.Sku;
    transaction->Progress = State::AwaitingGrant;
    transaction->Price = product.Price;
    transaction->Timestamp = (now - DateTime::UnixEpoch()).TotalSeconds();
    const String purchaseData = PrintJson(
        {{"orderId", transaction->Id}, {"productId", product.Sku}, {"purchaseTime", now.ToUnixMilliseconds()}});
    transaction->Receipt = ToHex(Sha256(AsBytes(purchaseData)));
    transaction->AdditionalInfo =
        PrintJson({{"purchaseData", purchaseData}, {"localCurrency", product.Currency}, {"token", transaction->Id}});
    return transaction;
}

/// A purchase that ended before anything was sold; it has no receipt.
Ref<Transaction> Failed(const Product& product, Failure error) {
    const auto transaction = StartTransaction(product);
    transaction->Error = std::move(error);
    transaction->Receipt = "";
    transaction->AdditionalInfo = "{}";
    return transaction;
}

Json WriteTransaction(const Transaction& transaction) {
    return {{"id", transaction.Id},
            {"sku", transaction.Sku},
            {"state", transaction.Progress},
            {"price", transaction.Price},
            {"timestamp", transaction.Timestamp},
            {"receipt", transaction.Receipt},
            {"info", transaction.AdditionalInfo}};
}

Ref<Transaction> ReadTransaction(const Json& json) {
    const auto transaction = Make<Transaction>();
    json.at("id").get_to(transaction->Id);
    json.at("sku").get_to(transaction->Sku);
    json.at("state").get_to(transaction->Progress);
    json.at("price").get_to(transaction->Price);
    json.at("timestamp").get_to(transaction->Timestamp);
    json.at("receipt").get_to(transaction->Receipt);
    json.at("info").get_to(transaction->AdditionalInfo);
    return transaction;
}

/// The catalog and the open transactions. A step is on disk before the game hears of it, and whatever a run leaves
/// open is among the next run's recovered transactions.
class Store {
public:
    explicit Store(Runtime& runtime)
        : m_runtime(runtime),
          m_notifications(runtime.Get<NotificationCenter>()),
          m_file(runtime.Folder() / "transactions.json") {
        if (FileExists(m_file) && !CatchAndLog("Recovering transactions", [this] { Recover(); })) {
            MoveFile(m_file, m_file.string() + ".unreadable-" + ToHex(RandomBytes(4)).Str());
        }
    }

    void RefreshCatalog() {
        m_notifications.PostResult("tessel.notification.mtx.refreshcatalogfinished", LoadCatalog());
        if (!m_recovered.IsEmpty()) m_notifications.PostResult("tessel.notification.mtx.transactionsrecovered");
    }

    std::vector<Ref<Object>> Catalog() const { return AsObjects(m_catalog.Values()); }
    std::vector<Ref<Object>> Pending() const { return AsObjects(m_open.Values()); }
    std::vector<Ref<Object>> Recovered() const { return AsObjects(m_recovered.Values()); }

    /// With the purchase sheet, the purchase waits on the player's answer; without it, it goes through at once.
    Failure Purchase(const String& sku, const TransactionReply& onReceipt, const TransactionReply& onPurchased) {
        const auto product = m_catalog.GetOrDefault(sku);
        if (!product) return Fail(StoreError::InvalidSku, fmt::format("The catalog has no product \"{}\".", sku));
        if (!Settings::Current().PurchaseSheet) return Buy(*product, true, onReceipt, onPurchased);
        AskToBuy({product->Title, product->Description, product->FormattedPrice},
                 [product, onReceipt, onPurchased](bool yes) {
                     if (const Runtime::Session session{Runtime::Session::Mode::OnlyIfRunning}) {
                         auto& store = session->Get<Store>();
                         if (const Failure failure = store.Buy(*product, yes, onReceipt, onPurchased))
                             store.Report(Failed(*product, failure), onPurchased);
                     }
                 });
        return nullptr;
    }

    void Report(const Ref<Transaction>& transaction, const TransactionReply& reply) {
        m_runtime.Post([transaction, reply] { reply(Publish(transaction)); });
    }

    /// Buys, or reports that the player backed out.
    Failure Buy(const Product& product, bool yes, const TransactionReply& onReceipt,
                const TransactionReply& onPurchased) {
        const auto transaction = yes && !Settings::Current().CancelPurchases
                                     ? StartTransaction(product)
                                     : Failed(product, Fail(StoreError::UserCanceled, "The purchase was cancelled."));
        if (const Failure failure = Record(transaction)) return failure;
        if (!transaction->Error) Report(transaction, onReceipt);
        Report(transaction, onPurchased);
        return nullptr;
    }

    /// Moves a transaction on to `next`. A purchase must be granted before it is finalized, and one that failed can
    /// only be finalized.
    Failure Advance(const String& id, State next, const TransactionReply& reply) {
        const auto current = m_open.GetOrDefault(id);
        if (!current) return Unrecognized(id);
        const bool isFinalizing = next == State::Complete;
        if (current->Error ? !isFinalizing : isFinalizing && current->Progress == State::AwaitingGrant) {
            return Fail(StoreError::InvalidTransactionState, "The transaction is not ready for this step.");
        }
        const auto advanced = Make<Transaction>(*current);
        advanced->Progress = next;
        if (const Failure failure = Record(advanced)) return failure;
        m_recovered.Remove(id);
        Report(advanced, reply);
        return nullptr;
    }

    Failure Resume(const String& id, const TransactionReply& onPurchased, const TransactionReply& onFinalize) {
        const auto transaction = m_open.GetOrDefault(id);
        if (!transaction) return Unrecognized(id);
        m_recovered.Remove(id);
        Report(transaction, transaction->Progress == State::AwaitingGrant ? onPurchased : onFinalize);
        return nullptr;
    }

private:
    template <class T>
    static std::vector<Ref<Object>> AsObjects(const std::vector<Ref<T>>& list) {
        return {list.begin(), list.end()};
    }

    static Failure Unrecognized(const String& id) {
        return Fail(StoreError::UnrecognizedTransactionId, fmt::format("No transaction \"{}\" is open.", id));
    }

    Failure LoadCatalog() {
        try {
            const Json file = ParseJson(ReadTextFile(Settings::Current().ContentFolder / "store_catalog.json"));
            Map<String, Ref<Product>> catalog;
            for (const Json& json : file.at("products")) {
                const auto product = ReadProduct(json);
                catalog.Add(product->Sku, product);
            }
            m_catalog = std::move(catalog);
            return nullptr;
        } catch (const std::exception& error) {
            return Fail(StoreError::BillingNotAvailable, fmt::format("The catalog cannot be read: {}", error.what()));
        }
    }

    void Recover() {
        for (const Json& json : ParseJson(ReadTextFile(m_file))) {
            const auto transaction = ReadTransaction(json);
            m_open.Set(transaction->Id, transaction);
            m_recovered.Set(transaction->Id, transaction);
        }
    }

    /// Takes a transaction's new state, unless it cannot be stored. A failed purchase owes nothing and is not stored.
    Failure Record(const Ref<Transaction>& transaction) {
        Transactions open = m_open;
        open.Set(transaction->Id, transaction);
        if (transaction->Progress == State::Complete) open.Remove(transaction->Id);
        Json stored = Json::array();
        for (const auto& [id, each] : open) {
            if (!each->Error) stored.push_back(WriteTransaction(*each));
        }
        try {
            WriteFile(m_file, PrintJson(stored, JsonStyle::Indented), FileAccess::OwnerOnly);
        } catch (const IoError& error) {
            return Fail(StoreError::InternalState, error.Message());
        }
        m_open = std::move(open);
        return nullptr;
    }

    Runtime& m_runtime;
    NotificationCenter& m_notifications;
    Path m_file;
    Map<String, Ref<Product>> m_catalog;
    Transactions m_open;
    Transactions m_recovered;  ///< Those of the open ones that an earlier run left, until the game takes them up.
};

void AddObjectEntries(EntryTable& table) {
    table.AddGetter<&Product::Sku>(TesselBridge_MTXCatalogItem_getSku);
    table.AddGetter<&Product::Title>(TesselBridge_MTXCatalogItem_getTitle);
    table.AddGetter<&Product::Description>(TesselBridge_MTXCatalogItem_getDescription);
    table.AddGetter<&Product::Price>(TesselBridge_MTXCatalogItem_getPriceDecimal);
    table.AddGetter<&Product::FormattedPrice>(TesselBridge_MTXCatalogItem_getPriceWithCurrencyAndFormat);
    table.AddGetter<&Product::Type>(TesselBridge_MTXCatalogItem_getItemType);
    table.AddGetter<&Product::AdditionalInfo>(TesselBridge_MTXCatalogItem_getAdditionalInfo);
    table.AddDispose(TesselBridge_MTXCatalogItem_Dispose);

    table.AddGetter<&Transaction::Id>(TesselBridge_MTXTransaction_getTransactionId);
    table.AddGetter<&Transaction::Sku>(TesselBridge_MTXTransaction_getItemSku);
    table.AddGetter<&Transaction::Progress>(TesselBridge_MTXTransaction_getState);
    table.AddGetter<&Transaction::Type>(TesselBridge_MTXTransaction_getType);
    table.AddGetter<&Transaction::Price>(TesselBridge_MTXTransaction_getPriceDecimal);
    table.AddGetter<&Transaction::Timestamp>(TesselBridge_MTXTransaction_getTimestamp);
    table.AddGetter<&Transaction::Receipt>(TesselBridge_MTXTransaction_getReceipt);
    table.AddGetter<&Transaction::AdditionalInfo>(TesselBridge_MTXTransaction_getAdditionalInfo);
    table.AddGetter<&Transaction::Error>(TesselBridge_MTXTransaction_getError);
    table.AddDispose(TesselBridge_MTXTransaction_Dispose);
}

}  // namespace

void AddStoreEntries(EntryTable& table) {
    table.AddFor<Store>(TesselBridge_MTX_refreshAvailableCatalogItems, [](Store& store) { store.RefreshCatalog(); });
    table.AddFor<Store>(TesselBridge_MTX_getAvailableCatalogItems, [](Store& store) { return store.Catalog(); });
    table.AddFor<Store>(TesselBridge_MTX_getPendingTransactions, [](Store& store) { return store.Pending(); });
    table.AddFor<Store>(TesselBridge_MTX_getRecoveredTransactions, [](Store& store) { return store.Recovered(); });

    table.AddFor<Store>(TesselBridge_MTX_purchaseItem,
                        [](Store& store, Text sku, HandleFn receipt, CallbackData receiptData, HandleFn purchase,
                           CallbackData purchaseData,
                           Text) { return store.Purchase(sku, {receipt, receiptData}, {purchase, purchaseData}); });
    table.AddFor<Store>(TesselBridge_MTX_itemGranted,
                        [](Store& store, Text id, int32_t, HandleFn done, CallbackData data) {
                            return store.Advance(id, State::AwaitingConsumption, {done, data});
                        });
    table.AddFor<Store>(TesselBridge_MTX_finalizeTransaction,
                        [](Store& store, Text id, HandleFn done, CallbackData data) {
                            return store.Advance(id, State::Complete, {done, data});
                        });
    table.AddFor<Store>(
        TesselBridge_MTX_resumeTransaction,
        [](Store& store, Text id, HandleFn, CallbackData receiptData, HandleFn purchase, CallbackData purchaseData,
           HandleFn, CallbackData grantData, HandleFn finalize, CallbackData finalizeData) {
            const HeldData neverCalled[] = {HeldData(receiptData), HeldData(grantData)};
            return store.Resume(id, {purchase, purchaseData}, {finalize, finalizeData});
        });
    AddObjectEntries(table);
}

}  // namespace Brask::Tessel
