#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

#include "components/definitions/shared.h"
#include "components/definitions/store.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "contracts/services/i_login_service.h"
#include "core/json.h"
#include "definitions/definition_database.h"
#include "engine/net/http.h"
#include "network/network_fixture.h"
#include "server_api/requests/player_request_service.h"
#include "services/account/sdk/default_tessel_wrapper.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/store_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/preferences/dummy_user_preference_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/telemetry_recorder.h"
#include "support/temp_folder.h"
#include "tessel/runtime.h"
#include "tessel/settings.h"

namespace Brask {

/// A login whose state the test sets.
class ScriptedLogin final : public ILoginService {
public:
    void SetLoggedIn(bool loggedIn) {
        m_loggedIn = loggedIn;
        OnLoggedInChanged.Raise(loggedIn);
    }
    bool IsLoggedIntoGame() const override {
        ++Questions;
        return m_loggedIn;
    }
    void CreateAccountLocally(const String&, const String&) override {}
    void CreateGameSession(const Ref<BraskAccount>&, ResultCallback) override {}
    void GenerateGameLoginTelemetry(const String&, const String&) override {}
    void GenerateGameLogoutTelemetry(const String&, const String&) override {}

    /// How often it was asked; a purchase asks once its completion is ready to send.
    mutable int Questions = 0;

private:
    bool m_loggedIn = true;
};

/// Requirements that are met exactly when the test names them.
class ScriptedRequirements final : public IRequirementsService {
public:
    bool EvaluateRequirements(const std::vector<String>& names) const override {
        return std::ranges::all_of(names, [this](const String& name) { return EvaluateRequirement(name); });
    }
    bool EvaluateRequirement(const String& name) const override { return Met.Contains(name); }
    bool ProcessRequirement(const String&) override { return false; }
    bool ProcessRequirements(const std::vector<String>&) override { return false; }
    void RemoveProcessRequirement(const String&) override {}
    void RemoveProcessRequirements(const std::vector<String>&) override {}
    String GetGotoLink(const String&) const override { return {}; }
    void RequestGotoLink(const String&, LinkCallback, Action) override {}
    int Distance(const String&) const override { return 0; }
    int Distance(const std::vector<String>&) const override { return 0; }
    Ref<PlayerRequirementDefinitionData> GetPlayerRequirementDefinitionData(const String&) const override {
        return nullptr;
    }
    Ref<UIDisplayData> GetRequirementDisplayData(const String&) const override { return nullptr; }
    Ref<UIDisplayData> GetRequirementRuleDisplayData(const String&) const override { return nullptr; }

    Set<String> Met;
};

/// The purchase and store services on the SDK's test store, against a scripted game server on loopback. The local
/// player belongs to the Dominion.
class CommerceFixture : public NetworkFixture {
protected:
    CommerceFixture() {
        WriteCatalog(R"([{"sku": "100001", "price": 4.99}, {"sku": "100002", "price": 9.99}])");
        Tessel::Settings::Set({.DevServerUrl = m_server.Url(""), .ContentFolder = m_content.Root()});
        m_auth.CastTo<SessionOnlyAuthService>()->Wrapper = m_tessel;
        IServiceContext& services = *m_services;
        services.Register<IDefinitionDatabase>(m_definitions);
        services.Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_definitions));
        services.Register<ILocalPlayerService>(m_localPlayer);
        services.Register<IUserPreferenceService>(Make<DummyUserPreferenceService>());
        services.Register<ILoginService>(m_login);
        services.Register<IRequirementsService>(m_requirements);
        services.Register<IInventoryService>(m_inventory);
        services.Register<IPlayerRequestService>(Make<PlayerRequestService>(services));
        Route("/mtx/completePurchase", [this](const DevServer::Request& request) { return Complete(request); });
        Route("/player/purchaseItem/*", [this](const DevServer::Request& request) {
            std::scoped_lock lock(m_lock);
            m_storePurchases.push_back(request.Target);
            if (m_storeResult.starts_with("status ")) {
                return DevServer::Response::Text("refused", std::stoi(m_storeResult.substr(7)));
            }
            // A verdict written as a number is one that this client does not know by name.
            const bool isNumber = !m_storeResult.empty() && std::ranges::all_of(m_storeResult, ::isdigit);
            const Json verdict = isNumber ? Json(std::stoi(m_storeResult)) : Json(m_storeResult);
            return DevServer::Response::Json(PrintJson(Json{{"PurchaseResult", verdict}}).Str());
        });
        MakeLocalPlayer("Dominion");
    }
    // The server's handlers read this fixture's members, which go before the base class stops it.
    ~CommerceFixture() override {
        ReleaseCompletions();
        m_server.Stop();
    }

    void WriteCatalog(const char* products) {
        WriteFile(m_content / "store_catalog.json", fmt::format(R"({{"products": {}}})", products));
    }

    /// The purchase service of a new run, once the SDK has its catalog.
    Ref<MTXService> StartPurchases() {
        m_purchases = m_services->Register<MTXService>(Make<MTXService>(*m_services));
        Listen(*m_purchases);
        EXPECT_TRUE(Await([&] { return m_purchases->IsMtxAvailable(); }));
        return m_purchases;
    }
    void Listen(MTXService& purchases) {
        m_listening.Add(purchases.OnMTXSuccess, [this](const Ref<TesselBridge_MTXTransaction>& transaction) {
            Granted.push_back(transaction->GetItemSku());
        });
        m_listening.Add(purchases.OnMTXError,
                        [this](const Ref<MTXError>& error) { Errors.push_back(error ? error->Code() : "none"); });
    }
    /// As after the client was killed: the SDK starts again from what it stored, and nothing in flight comes back.
    void KillClient() {
        Engine::HttpClient::Quit();
        Tessel::Runtime::Quit();
        if (const auto purchases = std::exchange(m_purchases, nullptr)) {
            m_services->UnregisterServiceProvider<MTXService>(purchases);
        }
    }

    /// Sells a store item for the SKU; the purchase definition names an iOS SKU first.
    void DefineMtxItem(const char* storeItem, const char* sku, bool active = true) {
        Define<StoreItemDefinitionData>(storeItem);
        const auto ios = Define<SKUDefinitionData>(fmt::format("{}_ios", sku));
        ios->Sku = sku;
        ios->Platform = MTXPlatform::IOS;
        const auto android = Define<SKUDefinitionData>(fmt::format("{}_android", sku));
        android->Sku = sku;
        android->Platform = MTXPlatform::Android;
        const auto entry = Make<SKUStoreEntryData>();
        entry->StoreItem = storeItem;
        entry->Active = active;
        entry->Sku = {fmt::format("{}_ios", sku), fmt::format("{}_android", sku)};
        Define<MTXItemData>(fmt::format("mtx_{}", storeItem))->Item = entry;
    }
    template <class T>
    Ref<T> Define(const String& name) {
        if (!m_definitions->TryGetDefinition(name)) m_definitions->AddDefinition(name, Make<EntityTemplate>(name));
        return m_definitions->TryGetDefinition(name)->AddData<T>();
    }

    void MakeLocalPlayer(const char* faction) {
        const auto entities = m_services->EntityManager();
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = faction;
        auto internals = Make<PlayerInternalUpdateData>();
        internals->Inventory = RuntimeEntityRef(EntityId("inventory"));
        const auto player = entities->CreateEntity(DataList{summary, internals});
        m_localPlayer->SetLocalPlayerId(player->UniqueId());
    }

    static Ref<TelemetryRecorder> RecordTelemetry(String eventName) {
        return TelemetryRecorder::Start(std::move(eventName));
    }

    /// Puts that many of an item, defined here, in the local player's inventory.
    void Hold(const char* item, int64_t count) {
        if (!m_definitions->TryGetDefinition(item)) Define<UIDisplayData>(item);
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inventory"));
        stack->Count = count;
        m_inventory->AddItem(m_services->EntityManager()->CreateEntity(m_definitions->TryGetDefinition(item), {stack}));
    }

    /// The completions that the server received, each as JSON.
    std::vector<Json> Completions() {
        std::scoped_lock lock(m_lock);
        return m_completions;
    }
    std::vector<std::string> StorePurchases() {
        std::scoped_lock lock(m_lock);
        return m_storePurchases;
    }
    /// Like the game server: a transaction is completed once, and a second completion is answered "Ignore". "{}"
    /// answers without a verdict, and "status N" with that status.
    void AnswerCompletions(std::string result) {
        std::scoped_lock lock(m_lock);
        m_result = std::move(result);
    }
    /// What the server answers to a purchase for currency: a verdict (by name, or by number), or "status N".
    void AnswerStorePurchases(std::string result) {
        std::scoped_lock lock(m_lock);
        m_storeResult = std::move(result);
    }
    /// The server takes completions in, and answers none until released.
    void HoldCompletions() { m_holding = true; }
    void ReleaseCompletions() { m_holding = false; }

    Ref<DefinitionDatabase> m_definitions = Make<DefinitionDatabase>();
    Ref<LocalPlayerService> m_localPlayer = Make<LocalPlayerService>(*m_services);
    Ref<ScriptedLogin> m_login = Make<ScriptedLogin>();
    Ref<ScriptedRequirements> m_requirements = Make<ScriptedRequirements>();
    Ref<InventoryService> m_inventory = Make<InventoryService>(*m_services);
    Ref<DefaultTesselWrapper> m_tessel = Make<DefaultTesselWrapper>();
    Ref<MTXService> m_purchases;
    std::vector<String> Granted;
    std::vector<String> Errors;
    TempFolder m_content;
    Subscriptions m_listening;

private:
    DevServer::Response Complete(const DevServer::Request& request) {
        Json body = ParseJson(request.Body);
        std::string result;
        {
            std::scoped_lock lock(m_lock);
            m_completions.push_back(body);
            result = m_result;
            const std::string id = body.value("TransactionId", "");
            if (result == "Success" && !m_completed.insert(id).second) result = "Ignore";
        }
        while (m_holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (result.starts_with("status ")) {
            auto response = DevServer::Response::Text("refused", std::stoi(result.substr(7)));
            return response;
        }
        if (result == "{}") return DevServer::Response::Json("{}");
        return DevServer::Response::Json(PrintJson(Json{{"MTXPurchaseResult", result}}).Str());
    }

    std::mutex m_lock;
    std::vector<Json> m_completions;
    std::vector<std::string> m_storePurchases;
    std::set<std::string> m_completed;
    std::string m_result = "Success";
    std::string m_storeResult = "Success";
    std::atomic<bool> m_holding = false;
};

}  // namespace Brask
