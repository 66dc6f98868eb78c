/*
 * Runs six screens through their whole life against one set of services, then checks that closing
 * them leaves nothing behind. The screens are initialized and added to the providing service,
 * removed and disposed, and only then do the held contribution answer, the entity changes and a
 * triggered action arrive. The number of entity processors and the recorded navigation requests
 * show whether a closed screen still reacts.
 */
#include "components/messages/leaderboards.h"
#include "screens/alliance/rally_providers.h"
#include "screens/events/contribution_models.h"
#include "screens/events/faction_leadership_event_provider.h"
#include "screens/events/rally_fixture.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "support/game/silent_sector_requests.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// Holds every contribution request's answer, to give it after the screen that asked has closed.
class LateSectorRequests final : public SilentSectorRequests {
public:
    void GetPlayerConflictContribution(const String&, const String&,
                                       AnswerCallback<PlayerContributionData> callback) override {
        Held.push_back(callback);
    }

    std::vector<AnswerCallback<PlayerContributionData>> Held;
};

class ProviderLifecycle : public RallyModels {
protected:
    // The services must be registered before a screen is initialized, since Initialize is given
    // this same service collection.
    ProviderLifecycle() {
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<IUIDataProvidingService>(m_providers);
        m_services->Register<ISectorRequestsService>(m_sectorRequests);
    }

    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<UIDataProvidingService> m_providers = Make<UIDataProvidingService>();
    Ref<LateSectorRequests> m_sectorRequests = Make<LateSectorRequests>();
};

TEST_F(ProviderLifecycle, EveryScreenLetsGoOfWhatItHeldAndLateAnswersFindItClosed) {
    auto conflict = Make<SectorSummaryData>();
    conflict->ConflictSummary = Make<ConflictSummaryData>();
    conflict->ConflictSummary->Active = true;
    AddEntity("sec_a", "", {conflict});
    AddEntity("r1", "", {RallyOf("p1")});
    // Counted before any screen exists, so that the count after closing must come back to exactly
    // this number.
    const size_t processors = Entities()->Processors().size();

    std::vector<Ref<BraskUIDataProviderBase>> screens{Make<RallyDataProvider>(), Make<CreateRallyDataProvider>(),
                                                      Make<ContributionDataProvider>(),
                                                      Make<FactionLeadershipEventDataProvider>()};
    // The details and join screens are about one rally, so they get its id before Initialize runs.
    auto details = Make<RallyDetailsDataProvider>();
    details->SelectedRally = "r1";
    screens.push_back(details);
    auto join = Make<JoinRallyDataProvider>();
    join->SelectedRally = "r1";
    screens.push_back(join);
    for (const auto& screen : screens) {
        screen->Initialize(*m_services);
        m_providers->AddDataProvider(screen);
    }
    // Stops the test if nothing is held, as the late answer further down would then prove nothing.
    ASSERT_EQ(m_sectorRequests->Held.size(), 1u) << "the conflict row asked for its contribution";
    for (const auto& screen : screens) {
        m_providers->RemoveDataProvider(screen);
        screen->Dispose();
    }
    EXPECT_EQ(Entities()->Processors().size(), processors);

    // The answers of a closed screen land on its rows and change nothing else.
    auto answer = Make<PlayerContributionData>();
    answer->Contribution = 5;
    // The callbacks run after Dispose, so whatever they captured must still be valid by then.
    for (const auto& callback : m_sectorRequests->Held) callback(answer);
    // Changes after closing reach no closed screen.
    AddEntity("r2", "", {RallyOf("p1")});
    // The change and the removal of r1 each get their own Update, so that both kinds of news are
    // delivered after the closing.
    Entities()
        ->GetEntity(EntityId("r1"))
        ->MarkModified(Entities()->GetEntity(EntityId("r1"))->Current<RallySummaryData>());
    Entities()->Update();
    Entities()->QueueDestroy(EntityId("r1"));
    Entities()->Update();
    EXPECT_TRUE(m_navigation->Requests.empty()) << "a closed details screen does not close anything";
    // The create screen's action must no longer lead to a navigation request once that screen is
    // disposed.
    m_actions->TriggerAction(CreateRallyDataProvider::CREATE_ALLIANCE_RALLY);
    EXPECT_TRUE(m_navigation->Requests.empty());
}

}  // namespace
}  // namespace Brask
