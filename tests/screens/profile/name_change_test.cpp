/*
 * Drives the name-change form of the player profile through typed names, suggested names,
 * confirming and closing. The fixture registers the services, gives the local player one
 * name-change item and initializes the screen last, so the screen starts with its data in place.
 * Tests act on it through data actions on the "ChangeName" model and through actions triggered on
 * the shared registry. The effects are read back from recorders for navigation, HTTP requests and
 * item uses, and from the form's own flags and texts.
 */
#include <gmock/gmock.h>

#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "foundation/time/time_provider.h"
#include "network/http/http_request_service.h"
#include "processors/player/item_processors.h"
#include "screens/profile/name_change_data_provider.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "services/game/platform/name_validation_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// Holds every use until the test answers it.
class HeldUses final : public IConsumableRequestsService {
public:
    bool CanUseConsumable(const Ref<ConsumableData>&, ConsumableTargetEntityType, const EntityId&,
                          const Map<String, String>&, String&) const override {
        return true;
    }
    // Records the "name" parameter, or an empty string when the caller passes none, and keeps the
    // success callback without running it, so a use stays open. The failure delegate is not kept.
    void UseConsumable(const String&, ConsumableTargetEntityType, const String&, const Map<String, String>& parameters,
                       int, Action success, Delegate<void(const String&)>) override {
        Names.push_back(parameters.GetOrDefault("name", ""));
        Succeed.push_back(std::move(success));
    }
    // Names and Succeed grow together in UseConsumable, so the same index in both belongs to one
    // use.
    std::vector<String> Names;
    std::vector<Action> Succeed;
};

/// "Wren", holding one name-change item.
class NameChange : public WorldModels {
protected:
    // The member initializers run before this body, so m_inventory is constructed before the
    // services registered here; that is why its Initialize call is a separate, later step.
    NameChange() {
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IConsumableRequestsService>(m_uses);
        m_services->Register<IHTTPRequestService>(m_http);
        m_services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
        m_services->Register<INameValidationService>(
            Make<NameValidationService>(m_services->GetProvider<ISharedConstantsService>()));
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        auto internal = Make<PlayerInternalUpdateData>();
        // The id "inv" links the player to the item: the stack added further down names the same
        // inventory.
        internal->Inventory = RuntimeEntityRef(EntityId("inv"));
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->DisplayName = "Wren";
        // This avatar id comes back as the last part of the suggestion request's path,
        // "/player/suggestedNames/ins_a".
        summary->Contents->Avatar = "ins_a";
        AddEntity("me", "", {internal, summary});
        m_inventory->Initialize();
        Entities()->AddProcessor(m_inventory);
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
        stack->Count = 1;
        AddEntity("stack", "con_name_change", {stack});
        m_screen->Initialize(*m_services);
    }
    // This body runs before the members and the base fixture are destroyed, so the screen is
    // disposed while the services it was initialized with still exist. The unanswered requests are
    // dropped before that.
    ~NameChange() override {
        m_http->Sent.clear();
        m_screen->Dispose();
    }

    // Looks the form up in m_screen on each call, so a test that replaces the screen reads the new
    // screen's form.
    Ref<NamedModelCollection> Form() const { return m_screen->TryGetModel<NamedModelCollection>("ChangeName"); }
    // Without params the action arrives with an empty argument list, which "Set" takes as an empty
    // name.
    void Act(const char* action, const Values& params = {}) {
        m_screen->HandleDataAction(*UIDataKey::CreateDataKey("ChangeName"), action, params);
    }
    ActionContextValue Confirm() const { return Form()->TryGetOwnActionContext("Confirm")->Context(); }

    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    Ref<HeldUses> m_uses = Make<HeldUses>();
    Ref<PendingRequests> m_http = Make<PendingRequests>();
    Ref<ItemInventoryProcessor> m_inventory = Make<ItemInventoryProcessor>(*m_services);
    Ref<PlayerProfileNameChangeDataProvider> m_screen = Make<PlayerProfileNameChangeDataProvider>();
};

TEST_F(NameChange, ATypedNameNeedsFourCharacters) {
    EXPECT_EQ(Text(*Form(), "Name"), "Wren");
    struct Case {
        Values params;
        const char* name;
        bool valid;
    };
    // Three letters fail and four pass. "Łódź" has four letters but seven bytes in UTF-8, and
    // shows that letters outside ASCII are accepted. The last two cases, no argument and a number,
    // follow an accepted name on purpose: the name must become empty, not keep the previous text.
    for (const Case& c : {Case{{String("abc")}, "abc", false}, Case{{String("abcd")}, "abcd", true},
                          Case{{String("Łódź")}, "Łódź", true}, Case{{}, "", false}, Case{{Value(7)}, "", false}}) {
        SCOPED_TRACE(c.name);
        Act("Set", c.params);
        EXPECT_EQ(Text(*Form(), "Name"), c.name);
        EXPECT_EQ(Flag(*Form(), "IsDisplayNameValid"), c.valid);
    }
}

// The screen's suggest button asks the server for names that suit the player's avatar, shows the first as it comes,
// and the next at each press, each checked by the name rules.
TEST_F(NameChange, TheSuggestButtonShowsTheServersNamesOneAPress) {
    EXPECT_TRUE(m_http->Sent.empty()) << "nothing is asked for before the button";
    m_registry->TriggerAction("Refresh");
    // Stops the test here if no request went out, because the next line indexes the list.
    ASSERT_EQ(m_http->Sent.size(), 1u);
    EXPECT_EQ(m_http->Sent[0].EndPoint, "/player/suggestedNames/ins_a");
    EXPECT_EQ(Text(*Form(), "Name"), "Wren") << "the name stays until a suggestion comes";

    // The first name is too short for the rules and is shown all the same, flagged as not valid.
    // The second press gets "Cyra" with no further answer, so it comes from the list already
    // received.
    m_http->Answer(200, R"({"PlayerNames": ["ab", "Cyra", "Dara"]})");
    EXPECT_EQ(Text(*Form(), "Name"), "ab");
    EXPECT_FALSE(Flag(*Form(), "IsDisplayNameValid"));
    m_registry->TriggerAction("Refresh");
    EXPECT_EQ(Text(*Form(), "Name"), "Cyra");
    EXPECT_TRUE(Flag(*Form(), "IsDisplayNameValid"));
}

TEST_F(NameChange, WithoutAnOfferedItemNothingIsSpentAndClosingGoesBack) {
    // No store offers the item here, although the player holds one.
    EXPECT_FALSE(Flag(*Form(), "CanEditProfile"));
    EXPECT_EQ(Form()->TryGetModel<LongModel>("ConsumableCount")->Get(), 0);
    EXPECT_EQ(Confirm(), ActionContextValue::Invalid);
    EXPECT_FALSE(Form()->TryGetModel<ModelBase>("Consumable"));
    Act("EditName");
    EXPECT_TRUE(Flag(*Form(), "IsEditable"));
    Act("Confirm");
    EXPECT_TRUE(m_uses->Names.empty()) << "the unchanged name sends nothing";
    EXPECT_FALSE(Flag(*Form(), "IsEditable"));
    // The name now differs from the stored "Wren", so the unchanged-name case above no longer
    // explains why Confirm sends nothing.
    Act("Set", {String("Wren Ashby")});
    Act("Confirm");
    EXPECT_TRUE(m_uses->Names.empty()) << "no offered item, no use";

    m_registry->TriggerAction("Close");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("global_menu_back")) << "not opened from the inventory";
}

// Opened from the inventory on a name-change item, the name can be typed at once, and closing goes back to the
// inventory as it was opened.
TEST_F(NameChange, FromTheInventoryTheNameIsTypedAtOnceAndClosingGoesBackThere) {
    // The fixture's screen was initialized without a transaction. It is replaced by a new one
    // whose TransactionData is set before Initialize, since the form has to be editable as soon as
    // Initialize returns.
    m_screen->Dispose();
    // Registers a clock only where there is none, so one that is already registered stays in
    // place.
    if (!m_services->TryGetServiceProvider<ITimeProvider>())
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    auto consumable = Make<ConsumableData>();
    consumable->Function = Make<FunctionalConsumableData>();
    consumable->Function->Type = FunctionalConsumableType::NameChange;
    auto transaction = Make<InventoryTransactionData>();
    transaction->TransactionData = Make<TransactionData>();
    transaction->TransactionData->itemModel =
        Make<InventoryStoreItemModel>("Item", EntityId("stack"), 1, nullptr, nullptr, nullptr, nullptr, *m_services,
                                      consumable, nullptr, RarityIdentifier());
    // Closing has to hand this object back as "StoreData", so the test keeps the transaction and
    // compares against it at the end.
    transaction->OriginalIntent = Make<InventoryStoreData>();
    m_screen = Make<PlayerProfileNameChangeDataProvider>();
    m_screen->TransactionData = transaction;
    m_screen->Initialize(*m_services);
    EXPECT_TRUE(Flag(*Form(), "IsEditable"));

    m_registry->TriggerAction("Close");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>(),
              transaction->OriginalIntent);
}

// The screen's items button opens the inventory on the offers of the name change.
TEST_F(NameChange, TheItemsButtonOpensTheInventoryOnTheNameChangeOffers) {
    m_registry->TriggerAction("OpenInventory");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    // The property may be missing or of another type, so the reference is checked before it is
    // used.
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Category, "category_misc");
    EXPECT_THAT(store->Providers, testing::ElementsAre("player_name_change"));
}

}  // namespace
}  // namespace Brask
