/*
 * Opens a group of world screens over one prepared world, leaves two of their requests unanswered,
 * closes them, and then gives the answers and raises the screens' actions to see that nothing
 * reacts. The fixture registers the services first, then adds the entities, and selects `farrow`
 * last, so the screens find a selection when they initialize. LateAnswers keeps the callbacks it
 * is handed, which lets the test choose when an answer arrives. The order inside the test carries
 * its meaning: holdings are taken before a screen exists and compared once the screens are gone.
 */
#include <gmock/gmock.h>

#include "components/messages/governance.h"
#include "components/messages/inventory.h"
#include "components/messages/leaderboards.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "first_session/requests/ftue_request_services.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player/item_processors.h"
#include "screens/profile/name_change_data_provider.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/player_interaction_tooltip.h"
#include "screens/shared/world/world_map_providers.h"
#include "screens/world/faction_providers.h"
#include "screens/world/relocation_providers.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "services/account/lumio_desk_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/screen_holdings.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// A clock that stands still, so cooldowns come out the same however long the test takes.
class StillTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return 100000; }
};

/// Keeps every answer back, to give it once the screens have closed.
class LateAnswers final : public IConsumableRequestsService, public IFactionLeadershipRequestsService {
public:
    // Agrees to any consumable and leaves the message text alone, so a relocation goes through to
    // UseConsumable instead of stopping at this check.
    bool CanUseConsumable(const Ref<ConsumableData>&, ConsumableTargetEntityType, const EntityId&,
                          const Map<String, String>&, String&) const override {
        return true;
    }
    void UseConsumable(const String&, ConsumableTargetEntityType, const String&, const Map<String, String>&, int,
                       Action success, Delegate<void(const String&)> failure) override {
        // Both outcomes are stored under the same index, so Succeed[0] and Fail[0] belong to one
        // request. Neither is called here.
        Succeed.push_back(std::move(success));
        Fail.push_back(std::move(failure));
    }
    /// An empty board, at once: the prize track asks for the player's progress once the first page is in.
    void GetLeaderboard(int, AnswerCallback<LeaderBoardAllianceViewData> callback, RequestCallback) override {
        callback(Make<LeaderBoardAllianceViewData>());
    }
    // The second callback is not kept, so a breakdown request can be answered by a breakdown but
    // not by a failure.
    void GetBreakdown(const String&, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                      RequestCallback) override {
        Breakdowns.push_back(std::move(callback));
    }
    // Drops both callbacks, so whoever asks for this board waits for the whole test.
    void GetUnalignedLeaderboard(int, AnswerCallback<LeaderboardPlayerViewData>, RequestCallback) override {}

    std::vector<Action> Succeed;
    std::vector<Delegate<void(const String&)>> Fail;
    std::vector<AnswerCallback<FactionLeadershipEntryBreakdownData>> Breakdowns;
};

// Counts reports on players and sends none. The count staying at 0 shows that a report action
// raised after closing reached no screen.
class NoDesk final : public ILumioDeskService {
public:
    void ReportAllianceDescription(UrlParameters) override {}
    void ReportPlayer(UrlParameters) override { ++Reports; }
    int Reports = 0;
};

class WorldScreensLifecycle : public WorldModels {
protected:
    WorldScreensLifecycle() {
        m_services->Register<ITimeProvider>(Make<StillTime>());
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        // The same object answers for both interfaces, so the relocation's callbacks and the
        // breakdown's end up in one place.
        m_services->Register<IConsumableRequestsService>(m_answers);
        m_services->Register<IFactionLeadershipRequestsService>(m_answers);
        m_services->Register<IAllianceRequestsService>(Make<AllianceRequestsStandIn>());
        m_services->Register<ILumioDeskService>(m_desk);
        m_services->Register<IChatService>(Make<FTUEChatService>());
        // Register hands the service back, which lets the local player's id be set at once. It has
        // to match the entity `me` added below.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        // The processor is in place before the entities are added. The player's Inventory and the
        // stack's InventoryId both name `inv`, which ties the two relocation items to `me`.
        m_inventory->Initialize();
        Entities()->AddProcessor(m_inventory);

        auto internal = Make<PlayerInternalUpdateData>();
        internal->Inventory = RuntimeEntityRef(EntityId("inv"));
        auto base = Make<PlayerBaseUpdateData>();
        // Measured in the clock's own unit, a relocation at 90000 with a cooldown of 60000 ends at
        // 150000, so at the fixed 100000 there are 50000 left.
        base->LastRelocateTime = 90000;
        base->RelocateCooldown = 60000;
        AddEntity("me", "", {internal, base, Make<PlayerSummaryData>()});
        AddEntity("farrow", "pln_castellan", {NodeIn("sec_aurelon")});
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
        stack->Count = 2;
        AddEntity("stack", "con_relocate_base", {stack});
        auto leadership = Make<FactionLeadershipData>();
        leadership->DominionLeader = RuntimeEntityRef(EntityId("dom"));
        // The test follows this entity's watch: it must be watched while the screens are open and
        // unwatched after they close.
        AddEntity("galaxy", "", {leadership});
        m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("farrow")));
    }

    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    Ref<LateAnswers> m_answers = Make<LateAnswers>();
    Ref<NoDesk> m_desk = Make<NoDesk>();
    Ref<IEntitySelectionService> m_selection;
    // Member initializers run before the constructor's body, so this is made while the fixture's
    // own services are still unregistered. That is why Initialize is called later, in the body.
    Ref<ItemInventoryProcessor> m_inventory = Make<ItemInventoryProcessor>(*m_services);
};

TEST_F(WorldScreensLifecycle, EveryScreenLetsGoOfWhatItHeldAndLateAnswersFindItClosed) {
    const auto holdings = ScreenHoldings::Take(*Entities(), *m_shared);

    // The order matters: the tooltip provider is fetched by its position, index 7, further down.
    const std::vector<Ref<BraskUIDataProviderBase>> screens{
        Make<POIResidentsDataProvider>(),           Make<POIRelocationDataProvider>(),
        Make<POIRemoteDeploymentDataProvider>(),    Make<RemoveRemoteDeploymentDataProvider>(),
        Make<FactionLeadershipDataProvider>(),      Make<GeneralFactionDataProvider>(),
        Make<SelectedSectorDataProvider>(),         Make<PlayerInteractionTooltipDataProvider>(),
        Make<PlayerProfileNameChangeDataProvider>()};
    for (const auto& screen : screens) screen->Initialize(*m_services);
    // Requests outstanding: a relocation, the prize track's progress and an open report.
    m_registry->TriggerAction("Confirm");
    const auto tooltip = screens[7].CastTo<PlayerInteractionTooltipDataProvider>()->Model();
    // The name that was tapped, as a panel's proxy shows it.
    const auto name = m_shared->GetPlayerModelProxy("Player", EntityId("p1"));
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), name});
    RaiseAction(tooltip, "OpenReportMenu");
    // These stop the test if a request was not made, because index 0 is read from both lists after
    // the screens close.
    ASSERT_EQ(m_answers->Succeed.size(), 1u);
    ASSERT_EQ(m_answers->Breakdowns.size(), 1u);
    EXPECT_TRUE(Entities()->IsWatched(EntityId("galaxy")));

    for (const auto& screen : screens) screen->Dispose();
    // This proxy belongs to the test, not to a screen. It has to go before the holdings are
    // compared, or it would count as something still held.
    name->Dispose();
    EXPECT_FALSE(Entities()->IsWatched(EntityId("galaxy")));
    holdings.ExpectLetGo(*Entities(), *m_shared);

    // Late answers and actions of other screens reach nothing that closed.
    m_navigation->Requests.clear();
    m_answers->Succeed[0]();
    m_answers->Breakdowns[0](Make<FactionLeadershipEntryBreakdownData>());
    // Counted after the late answers, so the popup check covers the raised actions. The navigation
    // list was cleared before the answers and covers both.
    const size_t popups = m_popups->Open.Count();
    for (const char* action : {"Confirm", "relocate", "RemoveRemoteDeployment", "ViewDetails", "Close", "Refresh",
                               PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION}) {
        m_registry->TriggerAction(action);
    }
    EXPECT_TRUE(m_navigation->Requests.empty());
    EXPECT_EQ(m_popups->Open.Count(), popups);
    EXPECT_EQ(m_desk->Reports, 0);
}

}  // namespace
}  // namespace Brask
