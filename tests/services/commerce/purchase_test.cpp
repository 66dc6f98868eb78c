/*
 * Buys items through the purchase service and compares three things: the completion requests that
 * reach the test server, the grants and errors that the client reports, and the transactions that
 * the SDK still holds open. The fixture gathers these in Completions(), Granted and Errors. A test
 * starts the service, sets how the server answers, buys, and then waits, because the answers come
 * over later frames and from other threads. KillClient followed by StartPurchases plays a client
 * that is restarted with the SDK's transactions still on disk. A last test checks on its own how
 * ids are parsed for the record.
 */
#include "core/clock.h"
#include "engine/net/http.h"
#include "network/settings/brask_client_config.h"
#include "services/commerce/commerce_fixture.h"
#include "services/commerce/corbel_record_transaction_request_builder.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Waiting helpers shared by the tests. Await returns whether its condition came true, so a wait
// that runs out shows up as a failed expectation.
class PurchaseTest : public CommerceFixture {
protected:
    /// Buys and waits until the server has heard of it, or the purchase failed.
    void Buy(const char* sku) {
        // Both counts are taken before the purchase, so results of earlier purchases in the same
        // test do not end the wait. With one completion already there, only a second one or a new
        // error does.
        const size_t before = Completions().size(), errors = Errors.size();
        m_purchases->PurchaseItem(sku);
        EXPECT_TRUE(Await([&] { return Completions().size() > before || Errors.size() > errors; }));
    }
    // Frames are stepped on both sides of the wait. A request that goes out in a coming frame
    // would be missed by a pending count that is still zero, and an answer that has arrived may
    // need further frames before it is acted on.
    void Settle() {
        StepFrames(3, 0);
        EXPECT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
        StepFrames(3, 0);
    }
    size_t OpenTransactions() const { return m_purchases->GetPendingMtxTransactions().size(); }
    /// Finalizing goes through the SDK's own thread, so it is waited for.
    [[nodiscard]] bool AwaitOpen(size_t count) {
        return Await([&] { return OpenTransactions() == count; });
    }
};

TEST_F(PurchaseTest, APurchaseIsRecordedGrantedAndFinalised) {
    StartPurchases();
    // The record's time is the purchase's in UTC, cut to the whole second.
    Clock::UseStepped(DateTime(2031, 7, 4, 12, 34, 56).AddSeconds(0.6));
    Buy("100001");
    Settle();
    // Stops the test on a wrong count, since the next line reads the first element.
    ASSERT_EQ(Completions().size(), 1u);
    // Held by value, because record below is a reference into it.
    const Json request = Completions().front();
    const Json& record = request.at("CorbelRecordTransactionRequest");
    // The request and the record inside it name the platform differently: "Android" out here,
    // "google" in the record.
    EXPECT_EQ(request.at("Platform"), "Android");
    EXPECT_THAT(request.at("Receipt").get<std::string>(), testing::HasSubstr("100001"));
    EXPECT_FALSE(request.at("Signature").get<std::string>().empty());
    // The price is told in hundredths as a whole number. Cutting 498.99997 would give 498, so the
    // value has to be rounded.
    EXPECT_EQ(record.at("Price"), 499) << "4.99 is 498.99997 in single precision";
    EXPECT_EQ(record.at("ItemSellId"), 100001);
    EXPECT_EQ(record.at("Currency"), "USD");
    EXPECT_EQ(record.at("Platform"), "google");
    EXPECT_EQ(record.at("PurchaseToken"), request.at("TransactionId"));
    EXPECT_FALSE(record.at("Restore").get<bool>());
    // The clock stands at 12:34:56.6 or a little later. Rounding to the nearest second would give
    // 123457.
    EXPECT_EQ(record.at("AppInfo").at("timestamp"), "20310704_123456");
    EXPECT_EQ(record.at("DeviceInfo").at("systemName"), "Android");
    EXPECT_TRUE(record.at("DidMap").contains("advertiserId"));

    EXPECT_THAT(Granted, ElementsAre("100001"));
    EXPECT_THAT(Errors, IsEmpty());
    EXPECT_TRUE(AwaitOpen(0));
}

TEST_F(PurchaseTest, AClientKilledBeforeTheServerAnswersCompletesThePurchaseOnceInTheNextRun) {
    StartPurchases();
    // The server keeps its answer back, so the client can be killed after the purchase was sent
    // and before it is confirmed.
    HoldCompletions();
    Buy("100002");
    KillClient();
    // Released only after the kill: the answer finds no client to grant anything, which the next
    // check confirms.
    ReleaseCompletions();
    EXPECT_THAT(Granted, IsEmpty());

    StartPurchases();
    ASSERT_EQ(m_purchases->GetRecoveredTransactionCount(), 1);
    m_purchases->ProcessRecoveredTransactions();
    // The first completion is the killed client's, the second comes from the recovery.
    EXPECT_TRUE(Await([&] { return Completions().size() == 2; }));
    Settle();
    EXPECT_THAT(Granted, ElementsAre("100002"));
    // The same transaction is sent again, so the server can recognise the purchase rather than see
    // a new one.
    EXPECT_EQ(Completions()[0].at("TransactionId"), Completions()[1].at("TransactionId"));
    // The transaction must be finalised before the next kill. If it were still open, the third run
    // would recover it once more.
    ASSERT_TRUE(AwaitOpen(0));

    KillClient();
    StartPurchases();
    EXPECT_EQ(m_purchases->GetRecoveredTransactionCount(), 0);
    m_purchases->ProcessRecoveredTransactions();
    Settle();
    EXPECT_EQ(Completions().size(), 2u);
    EXPECT_EQ(Granted.size(), 1u);
}

TEST_F(PurchaseTest, WhatTheServerDoesNotConfirmIsReportedAndStaysOpen) {
    // An answer for the test server and the error code that the client must report for it.
    struct Case {
        const char* answer;
        const char* code;
    };
    // An HTTP error is reported by its status. An answer that names no success, be it empty or an
    // unknown verdict, counts as "Fail".
    for (const auto& [answer, code] :
         {Case{"Fail", "Fail"}, Case{"{}", "Fail"}, Case{"status 500", "500"}, Case{"7", "Fail"}}) {
        SCOPED_TRACE(answer);
        KillClient();
        StartPurchases();
        AnswerCompletions(answer);
        Buy("100001");
        Settle();
        EXPECT_THAT(Granted, IsEmpty());
        ASSERT_FALSE(Errors.empty());
        EXPECT_EQ(Errors.back(), code);
        // At least one, not exactly one, because the cases share a test and earlier ones leave
        // their purchases open too.
        EXPECT_GE(OpenTransactions(), 1u);
    }
}

// The server's grant goes on to the SDK; where the SDK refuses it, the purchase is reported failed with the SDK's
// reason, no success is told, and the transaction stays open for the SDK's recovery.
TEST_F(PurchaseTest, AGrantThatTheSDKRefusesIsReportedAndThePurchaseStaysOpen) {
    StartPurchases();
    Ref<MTXError> refusal;
    // Errors is compared with bare codes, so the whole error object is caught here to look at its
    // transaction.
    m_listening.Add(m_purchases->OnMTXError, [&](const Ref<MTXError>& error) { refusal = error; });
    // Holding the answer opens a gap between the purchase, which must still be written, and the
    // grant, which must not.
    HoldCompletions();
    Buy("100001");
    // The SDK's own record of its transactions cannot be written, so it refuses to take the grant.
    const Path record = DataFolder() / "tessel" / "transactions.json";
    ASSERT_TRUE(std::filesystem::exists(record));
    // The file gives way to a directory with an entry of its own. Such a path can neither be
    // opened for writing as a file nor be replaced like an empty directory. The text is kept to be
    // put back at the end.
    const std::string kept = ReadTextFile(record).Str();
    std::filesystem::remove(record);
    std::filesystem::create_directories(record / "in_the_way");
    ReleaseCompletions();
    ASSERT_TRUE(Await([&] { return refusal != nullptr; }));
    EXPECT_EQ(refusal->Code().Str(), "20007") << "the store's own code for a state it cannot keep";
    ASSERT_TRUE(refusal->Transaction());
    EXPECT_EQ(refusal->Transaction()->GetItemSku().Str(), "100001");
    EXPECT_THAT(Granted, IsEmpty());
    EXPECT_EQ(OpenTransactions(), 1u);
    std::filesystem::remove_all(record);
    WriteFile(record, kept);
}

TEST_F(PurchaseTest, AServerThatCannotBeReachedIsReportedAndThePurchaseStaysOpen) {
    StartPurchases();
    // A heartbeat still on its way when the server stops fails too, and then the purchase's request would wait for
    // the network to come back instead of failing.
    Settle();
    m_server.Stop();
    m_purchases->PurchaseItem("100001");
    EXPECT_TRUE(Await([&] { return !Errors.empty(); }));
    // With no answer there is no HTTP status to report, so the service has a code of its own for
    // this.
    EXPECT_THAT(Errors, ElementsAre(MTXService::NO_ANSWER_CODE));
    EXPECT_EQ(OpenTransactions(), 1u);
    EXPECT_THAT(Granted, IsEmpty());
}

TEST_F(PurchaseTest, CancelledAndUnavailablePurchasesAreReportedWithoutACompletion) {
    // Registered by hand instead of through StartPurchases, so that the first purchase is tried
    // while the catalog is still on its way.
    m_purchases = m_services->Register<MTXService>(Make<MTXService>(*m_services));
    Listen(*m_purchases);
    m_purchases->PurchaseItem("100001");
    // Checked without a wait: this refusal is reported during the call.
    EXPECT_THAT(Errors, ElementsAre("none")) << "before the catalog has arrived";

    Errors.clear();
    ASSERT_TRUE(Await([&] { return m_purchases->IsMtxAvailable(); }));
    m_purchases->PurchaseItem("999999");
    EXPECT_THAT(Errors, ElementsAre("20017"));

    Errors.clear();
    // The current settings are copied and changed in one field, which leaves the others as they
    // were.
    auto settings = Tessel::Settings::Current();
    settings.CancelPurchases = true;
    Tessel::Settings::Set(settings);
    m_purchases->PurchaseItem("100001");
    EXPECT_TRUE(Await([&] { return !Errors.empty(); }));
    EXPECT_THAT(Errors, ElementsAre("20003"));
    Settle();
    EXPECT_TRUE(AwaitOpen(0)) << "a cancelled purchase is finalised";
    EXPECT_THAT(Completions(), IsEmpty());

    // The server can switch purchases off once the catalog is there.
    Errors.clear();
    const auto config = Make<ClientConfigData>();
    config->FeatureSwitches = {{BraskClientConfig::FeatureDisableMTX, true}};
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // The switch works at once: the items of a catalog that has already arrived are no longer
    // offered either.
    EXPECT_FALSE(m_purchases->IsMtxAvailable());
    EXPECT_TRUE(m_purchases->GetActiveMtxItems().empty());
    m_purchases->PurchaseItem("100001");
    EXPECT_THAT(Errors, ElementsAre("none"));
    EXPECT_EQ(OpenTransactions(), 0u) << "the SDK was not asked";
}

TEST_F(PurchaseTest, OnlyTheNewestPurchaseWaitsForTheLogin) {
    StartPurchases();
    m_login->SetLoggedIn(false);
    m_purchases->PurchaseItem("100001");
    m_purchases->PurchaseItem("100002");
    // The SDK reports each purchase on its own thread: both must be ready to complete before the player logs in.
    ASSERT_TRUE(Await([&] { return m_login->Questions == 2; }));
    // Spare frames in which a completion sent too early would show up.
    StepFrames(20, 0);
    EXPECT_THAT(Completions(), IsEmpty());

    m_login->SetLoggedIn(true);
    EXPECT_TRUE(Await([&] { return !Completions().empty(); }));
    Settle();
    EXPECT_EQ(Completions().size(), 1u);
    EXPECT_THAT(Granted, ElementsAre("100002"));
    EXPECT_TRUE(AwaitOpen(1)) << "the older one waits for the SDK to recover it";
}

TEST_F(PurchaseTest, RecoveredTransactionsAreCompletedOneAfterAnother) {
    StartPurchases();
    m_login->SetLoggedIn(false);
    for (const char* sku : {"100001", "100002", "100001"}) m_purchases->PurchaseItem(sku);
    // Transactions are counted per purchase, not per SKU: "100001" was bought twice and counts
    // twice.
    EXPECT_TRUE(Await([&] { return OpenTransactions() == 3; }));
    // Each purchase is at rest, waiting for the login, before the client goes: none is still on its way.
    ASSERT_TRUE(Await([&] { return m_login->Questions == 3; }));
    StepFrames(5, 0);
    KillClient();
    // Logged in again only after the kill. Otherwise the first client could still complete its
    // newest purchase, and fewer than three would be left to recover.
    m_login->SetLoggedIn(true);

    StartPurchases();
    ASSERT_EQ(m_purchases->GetRecoveredTransactionCount(), 3);
    m_purchases->ProcessRecoveredTransactions();
    // One frame is enough to take the first of the three and too few to finish it, which leaves
    // two.
    StepFrames(1, 0);
    EXPECT_EQ(m_purchases->GetRecoveredTransactionCount(), 2) << "one at a time";
    EXPECT_TRUE(Await([&] { return Granted.size() == 3; }));
    Settle();
    EXPECT_TRUE(AwaitOpen(0));
    EXPECT_EQ(m_purchases->GetRecoveredTransactionCount(), 0);
}

TEST_F(PurchaseTest, EachActivePurchasePairsWithTheFirstCatalogItemOfItsAndroidSkus) {
    DefineMtxItem("pack_small", "100001");
    // Inactive, so it must not appear among the pairs.
    DefineMtxItem("pack_retired", "100002", false);
    Define<StoreItemDefinitionData>("pack_apple");
    // The catalog does sell "100002", so only the platform of this SKU can keep the item out.
    const auto ios = Define<SKUDefinitionData>("apple_only");
    ios->Sku = "100002";
    ios->Platform = MTXPlatform::IOS;
    const auto appleEntry = Make<SKUStoreEntryData>();
    appleEntry->StoreItem = "pack_apple";
    appleEntry->Active = true;
    appleEntry->Sku = {"apple_only"};
    Define<MTXItemData>("mtx_pack_apple")->Item = appleEntry;
    const auto both = Make<SKUStoreEntryData>();
    both->StoreItem = "pack_small";
    both->Active = true;
    // The list begins with 100002 and ends in a name without a definition. Neither its order nor
    // the unknown name may decide the pair.
    both->Sku = {"100002_android", "100001_android", "missing"};
    Define<MTXItemData>("mtx_pack_both")->Item = both;

    StartPurchases();
    const auto items = m_purchases->GetActiveMtxItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].second->GetSku(), "100001");
    EXPECT_EQ(items[1].first, both);
    EXPECT_EQ(items[1].second->GetSku(), "100001") << "the first catalog item in the SDK's order";
}

TEST_F(PurchaseTest, TheRecordCarriesTheAdvertisingIdentifierWhereThePlatformHasOne) {
    struct Case {
        const char* name;
        // Takes the callback to answer with, which receives the identifier, whether tracking is
        // allowed and an error text. It returns whether there is an identifier to wait for.
        std::function<bool(std::function<void(String, bool, String)>)> source;
        // A null expects the key to be present with a null value. A key left out would read as
        // "missing" in the checks below and fail.
        Json advertiser, limitTracking;
    };
    StartPurchases();
    // The record states the limit, not the permission, so allowed tracking becomes "false". The
    // first two sources answer during the call and then return true through the comma operator.
    for (const auto& [name, source, advertiser, limitTracking] :
         {Case{"tracking allowed", [](auto answer) { return answer("ad-1", true, ""), true; }, "ad-1", "false"},
          Case{"tracking limited", [](auto answer) { return answer("ad-2", false, "refused"), true; }, "ad-2", "true"},
          Case{"no identifier", [](auto) { return false; }, nullptr, nullptr}}) {
        SCOPED_TRACE(name);
        CorbelRecordTransactionRequestBuilder::AdvertisingIdentifier() = source;
        Buy("100001");
        ASSERT_FALSE(Completions().empty());
        const Json record = Completions().back().at("CorbelRecordTransactionRequest");
        EXPECT_EQ(record.at("DidMap").value("advertiserId", Json("missing")), advertiser);
        EXPECT_EQ(record.at("DeviceInfo").value("limitAdTracking", Json("missing")), limitTracking);
        Settle();
    }
}

// One stray character makes the whole text zero: "12a45" does not become 12. A number too large
// for 32 bits, such as 99999999999, is zero as well and not cut to the largest value, while a
// minus sign is accepted.
TEST(CorbelRecordTest, SellAndHardwareIdsAreWholeDecimalNumbersOrZero) {
    for (const auto& [text, number] : {std::pair{"12345", 12345}, std::pair{"12a45", 0}, std::pair{"sku_gold", 0},
                                       std::pair{"", 0}, std::pair{"99999999999", 0}, std::pair{"-7", -7}}) {
        EXPECT_EQ(CorbelRecordTransactionRequestBuilder::ParseInt(text), number) << text;
    }
}

}  // namespace
}  // namespace Brask
