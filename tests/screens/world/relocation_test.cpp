/*
 * Drives the screens for moving the player's base and for remote deployment through their bound
 * models and the shared "Confirm" action. The fixture puts the player, two planets and the
 * services in place before a test opens a screen. Confirming either sends a consumable request,
 * which waits in m_consumables until the test calls Succeed or Fail on it, or asks m_navigation
 * for the store when the item is not owned. The cooldown tests rest on a clock that stands still,
 * so the countdown moves by timer ticks alone.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "components/messages/inventory.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "processors/player/item_processors.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/world/relocation_providers.h"
#include "screens/world/world_screens_fixture.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// Stands at 100000 ms unless a test sets Millis, so the time left of a cooldown is exact however
// long the test takes.
class FixedTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 100000;
};

/// The local player "me" of the Insurgency, based at "prime" in "sec_aurelon", with the planet "farrow" selected.
class Relocation : public WorldScreens {
protected:
    Relocation() {
        m_services->Register<ITimeProvider>(m_time);
        m_services->Register<IConsumableRequestsService>(m_consumables);
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        m_active = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        // The processor is made by its member initializer, before this constructor body has
        // registered any service; its Initialize therefore stands after the registrations.
        m_inventory->Initialize();
        Entities()->AddProcessor(m_inventory);

        auto internal = Make<PlayerInternalUpdateData>();
        // Own puts its stacks into the inventory with this same id, which is what makes them count
        // as the player's.
        internal->Inventory = RuntimeEntityRef(EntityId("inv"));
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = "Insurgency";
        m_base->HomePOI = RuntimeEntityRef(EntityId("prime"));
        AddEntity("me", "", {internal, summary, m_base});
        AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
        AddEntity("farrow", "pln_castellan", {NodeIn("sec_aurelon")});
        // This sets the id alone. The sector's entity, with its owner and conflict, is added by
        // Sector in the test that needs it.
        m_active->SetSectorId(EntityId("sec_aurelon"));
        m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("farrow")));
    }
    /// The sector, owned by a faction or by none, and in conflict or not.
    void Sector(const char* owner, bool conflict) {
        DataList data;
        // An unowned sector gets no faction component at all, rather than one with an empty name.
        if (owner) {
            auto faction = Make<FactionData>();
            faction->Faction = owner;
            data.push_back(faction);
        }
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = conflict;
        data.push_back(summary);
        AddEntity("sec_aurelon", "sec_aurelon", data);
    }
    void Own(const char* item, int64_t count) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
        stack->Count = count;
        // The entity id is built from the item name, as in "stack_con_relocate_base", so a second
        // call for the same item would use the same id again.
        AddEntity(String("stack_") + item, item, {stack});
    }
    // In these tests the state is Spinning while a request is unanswered, Valid when the action
    // may be pressed, and Invalid once a relocation has succeeded.
    ActionContextValue Confirm() const { return m_registry->GetActionContext("Confirm")->Context(); }
    static float Percent(UIDataProviderBase& screen) {
        return screen.TryGetModel<FloatModel>("RelocateCooldownPercent")->Get();
    }
    static bool Is(UIDataProviderBase& screen, std::string_view key) {
        return screen.TryGetModel<BoolModel>(key)->AsBool();
    }

    Ref<FixedTime> m_time = Make<FixedTime>();
    Ref<HeldConsumables> m_consumables = Make<HeldConsumables>();
    Ref<ActiveSectorService> m_active;
    Ref<ItemInventoryProcessor> m_inventory = Make<ItemInventoryProcessor>(*m_services);
    // Tests change this object in place before they open a screen, and the screen then shows the
    // new values without a push.
    Ref<PlayerBaseUpdateData> m_base = Make<PlayerBaseUpdateData>();
};

TEST_F(Relocation, TheCooldownCountsDownByTicksAndStopsAtItsEnd) {
    struct Case {
        // Both times are in milliseconds against a clock at 100000. 40000 + 60000 is exactly now
        // and already counts as over; 42500 + 60000 leaves 2500.
        int64_t lastRelocate;
        int64_t cooldown;
        bool complete;
    };
    // Never moved; ending right now; ending in 2.5 seconds; a cooldown of no length.
    for (const Case& c :
         {Case{0, 60000, true}, Case{40000, 60000, true}, Case{42500, 60000, false}, Case{100000, 0, true}}) {
        SCOPED_TRACE(c.lastRelocate);
        m_base->LastRelocateTime = c.lastRelocate;
        m_base->RelocateCooldown = c.cooldown;
        // Opened screens are also kept in m_open in the order of the cases, so the third one,
        // still counting, is taken up again after the loop as m_open[2].
        const auto residents = Open<POIResidentsDataProvider>();
        EXPECT_EQ(Is(*residents, "IsRelocateCooldownComplete"), c.complete);
        EXPECT_EQ(residents->IsTimerRunning(), !c.complete);
        EXPECT_TRUE(std::isfinite(Percent(*residents))) << "a cooldown of no length is over, not undefined";
        // For a player who never moved, the percentage only has to be finite. A cooldown of no
        // length must give 1, although a plain division would be 0 by 0.
        if (c.complete && c.lastRelocate != 0) EXPECT_FLOAT_EQ(Percent(*residents), 1.0f);
    }
    // 2,500 ms left: 2 seconds, then 1 and 0 by ticks alone; the third tick, at -500 ms, ends the cooldown.
    const auto running = m_open[2].CastTo<POIResidentsDataProvider>();
    const auto text = running->TryGetModel<StringModel>("RelocateTimeRemaining");
    std::vector<String> shown{text->AsString()};
    // The time left goes 2500, 1500, 500, -500. The flag is read before each tick, so it must
    // still be false with 500 ms left, although the text already shows 0 seconds.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_FALSE(Is(*running, "IsRelocateCooldownComplete"));
        running->OnRelocateTimerTick();
        shown.push_back(text->AsString());
    }
    EXPECT_EQ(shown[0], TimeUtil::TimeString(2));
    EXPECT_EQ(shown[1], TimeUtil::TimeString(1));
    EXPECT_EQ(shown[2], TimeUtil::TimeString(0));
    EXPECT_FALSE(running->IsTimerRunning());
    EXPECT_TRUE(Is(*running, "IsRelocateCooldownComplete"));
    // The last tick passes the end by 500 ms: 60500 of 60000 ms is about 1.008, so the value is
    // not capped at 1.
    EXPECT_GT(Percent(*running), 1.0f);
    running->OnRelocateTimerTick();
    EXPECT_EQ(text->AsString(), shown.back()) << "no tick after the timer stopped";
}

// The countdown moves once a second by the frame loop; a frame that held up two seconds gives both ticks.
TEST_F(Relocation, ALongFrameGivesTheCountdownEveryTickItHeldUp) {
    // The instance is shared by the whole process and may be left from an earlier test, so it is
    // made only when there is none.
    if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
    m_services->Register<IApplicationManager>(ApplicationManager::Instance());
    m_base->LastRelocateTime = 42500;
    m_base->RelocateCooldown = 60000;
    const auto residents = Open<POIResidentsDataProvider>();
    const auto text = residents->TryGetModel<StringModel>("RelocateTimeRemaining");
    ASSERT_EQ(text->AsString(), TimeUtil::TimeString(2));
    StepFrames(1, 0.5);
    EXPECT_EQ(text->AsString(), TimeUtil::TimeString(2)) << "half a second: no tick yet";
    // 0.5 and 2.0 seconds make 2.5, so the ticks due at 1 and at 2 seconds both fall into this one
    // frame, and the text goes from 2 to 0.
    StepFrames(1, 2.0);
    EXPECT_EQ(text->AsString(), TimeUtil::TimeString(0)) << "the ticks of one and of two seconds";
}

TEST_F(Relocation, RelocationNeedsTheSectorOfThePlayersFactionAndNoConflict) {
    struct Case {
        const char* owner;
        bool conflict;
        bool matches;
        bool allowed;
    };
    // Ownership and conflict are judged apart: a conflict in the faction's own sector leaves the
    // match true and only forbids the move.
    for (const Case& c : {Case{"Insurgency", false, true, true}, Case{"Insurgency", true, true, false},
                          Case{"Dominion", false, false, false}, Case{nullptr, false, false, false}}) {
        SCOPED_TRACE(c.owner ? c.owner : "unowned");
        Sector(c.owner, c.conflict);
        const auto residents = Open<POIResidentsDataProvider>();
        EXPECT_EQ(Is(*residents, "SectorMatchesPlayersFaction"), c.matches);
        EXPECT_EQ(Is(*residents, "IsRelocationAllowed"), c.allowed);
        EXPECT_FALSE(Is(*residents, "IsHomePoi")) << "farrow is not the base";
        // Each case adds "sec_aurelon" anew, so the old entity has to go first; the update carries
        // out the queued destruction.
        Entities()->QueueDestroy(EntityId("sec_aurelon"));
        Entities()->Update();
    }
    m_registry->TriggerAction("relocate");
    EXPECT_FALSE(m_navigation->Requests.empty());
    EXPECT_EQ(m_navigation->Requests.back(), "relocate");
}

TEST_F(Relocation, ConfirmingSpendsOneItemOnTheSelectedPlanetOrOpensTheStoreOnIt) {
    AddTexts(*m_services,
             {{"txt_relocation_cost_label", "Costs {0} x {1}"}, {"txt_con_relocate_base_name", "Relocation Charter"}});
    const auto relocation = Open<POIRelocationDataProvider>();
    EXPECT_EQ(relocation->TryGetModel<StringModel>("RelocateCost")->AsString(), "Costs 1 x Relocation Charter");
    m_registry->TriggerAction("Confirm");
    EXPECT_TRUE(m_consumables->Uses.empty()) << "nothing owned, nothing sent";
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    // The request name says only which screen to open; the item and category to show travel beside
    // it in the property block.
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->ItemName, "con_relocate_base");
    EXPECT_EQ(store->Category, "category_misc");
    EXPECT_EQ(Confirm(), ActionContextValue::Valid);

    // The item arrives while the screen is open, and the next press must find it without the
    // screen being opened again.
    Own("con_relocate_base", 2);
    m_registry->TriggerAction("Confirm");
    m_registry->TriggerAction("Confirm");
    // The first request has no answer yet, so the second press must be dropped although two items
    // are owned.
    ASSERT_EQ(m_consumables->Uses.size(), 1u) << "a second press while waiting spends nothing";
    EXPECT_EQ(m_consumables->Uses[0].Target, "farrow");
    EXPECT_EQ(Confirm(), ActionContextValue::Spinning);
    m_consumables->Uses[0].Fail("txt_consumable_unknown_error_body");
    EXPECT_EQ(Confirm(), ActionContextValue::Valid) << "a failure may be tried again";
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Layer, UILayerId::GlobalPopupLayer);
    // Both are ids that the box translates.
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_consumable_cant_use_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_consumable_unknown_error_body");
    EXPECT_TRUE(m_popups->Front().Title.Localize && m_popups->Front().Message.Localize);

    m_registry->TriggerAction("Confirm");
    // The failed request stays in the list at index 0, so the retry is index 1.
    m_consumables->Uses[1].Succeed();
    EXPECT_EQ(Confirm(), ActionContextValue::Invalid) << "the screen is being left";
    EXPECT_EQ(m_navigation->Requests.back(), "back");
}

// The remote deployment's screen shows what it costs; without the item it opens the store on it, and a deployment that
// succeeds goes back and leaves "Confirm" usable, since another may follow; a refused one says why.
TEST_F(Relocation, RemoteDeploymentShowsItsCostGoesBackOnSuccessAndStaysUsable) {
    AddTexts(*m_services, {{"txt_name_con_remote_deployment", "Costs {0} x {1}"},
                           {"txt_con_remote_deployment_name", "Forward Beacon"}});
    const auto deployment = Open<POIRemoteDeploymentDataProvider>();
    EXPECT_EQ(deployment->TryGetModel<StringModel>("RemoteDeploymentCost")->AsString(), "Costs 1 x Forward Beacon");
    m_registry->TriggerAction("Confirm");
    EXPECT_TRUE(m_consumables->Uses.empty());
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->ItemName, "con_remote_deployment");
    EXPECT_EQ(store->Category, "category_misc");
    // The store is also given the planet that was selected, as the entity itself and not as an id.
    EXPECT_EQ(store->SelectedEntity, Entities()->GetEntity(EntityId("farrow")));

    Own("con_remote_deployment", 3);
    m_registry->TriggerAction("Confirm");
    ASSERT_EQ(m_consumables->Uses.size(), 1u);
    EXPECT_EQ(m_consumables->Uses[0].Target, "farrow");
    m_consumables->Uses[0].Succeed();
    EXPECT_EQ(m_navigation->Requests.back(), "back");
    EXPECT_EQ(Confirm(), ActionContextValue::Valid) << "another deployment may follow";
    // The screen is still open after its "back" request, so the same one must accept a second
    // deployment.
    m_registry->TriggerAction("Confirm");
    ASSERT_EQ(m_consumables->Uses.size(), 2u);
    m_consumables->Uses[1].Fail("txt_consumable_not_owned_body");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_consumable_cant_use_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_consumable_not_owned_body");
}

TEST_F(Relocation, RemoteDeploymentCannotBeConfirmedTwiceWhileItsRequestRuns) {
    Own("con_remote_deployment", 3);
    const auto deployment = Open<POIRemoteDeploymentDataProvider>();
    m_registry->TriggerAction("Confirm");
    m_registry->TriggerAction("Confirm");
    ASSERT_EQ(m_consumables->Uses.size(), 1u);
    EXPECT_EQ(m_consumables->Uses[0].Item, "con_remote_deployment");
    // Answers that come after the screen closed change nothing of it.
    deployment->Dispose();
    // The variable "deployment" still holds the screen after this, so the late answer meets a
    // screen that is disposed but may still exist.
    m_open.clear();
    // On an open screen this answer would ask for "back"; after disposal no navigation request may
    // follow.
    m_consumables->Uses[0].Succeed();
    EXPECT_TRUE(m_navigation->Requests.empty());
}

}  // namespace
}  // namespace Brask
