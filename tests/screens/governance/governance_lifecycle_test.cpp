/*
 * Opens the offer and assignment screens together, sends a kick and an acceptance from them,
 * closes them, and only then delivers the answers. The entity processors and frame callbacks are
 * counted before opening and after closing, so a registration left behind shows up as a
 * difference. Pushing new sector data and stepping frames at the end exercises the same two routes
 * once more with the screens closed.
 */
#include "app/application_manager.h"
#include "components/definitions/galaxy.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "screens/governance/assign_leaders_data_provider.h"
#include "screens/governance/governance_fixture.h"
#include "screens/governance/pending_offer_data_providers.h"
#include "screens/shared/alliance/alliance_model.h"
#include "server_api/requests/i_governance_requests.h"
#include "server_api/requests/i_governorship_requests_service.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

/// Holds every kick and reply, to answer them after the screens that sent them have closed.
class LateGovernance final : public HeldKicks, public IGovernorshipRequestsService {
public:
    // Acceptances and declines go into the same list in the order they are sent, and their error
    // callbacks are dropped, so a test can only answer them with a result.
    void AcceptOffer(const String&, AnswerCallback<GovernorshipReplyResultData> answer, RequestCallback) override {
        Replies.push_back(answer);
    }
    void DeclineOffer(const String&, AnswerCallback<GovernorshipReplyResultData> answer, RequestCallback) override {
        Replies.push_back(answer);
    }

    std::vector<AnswerCallback<GovernorshipReplyResultData>> Replies;
};

using OfferScreensLifecycle = GovernanceScreens;

TEST_F(OfferScreensLifecycle, TheOfferAndAssignmentScreensLetGoOfWhatTheyHeldAndLateAnswersFindThemClosed) {
    const auto requests = Make<LateGovernance>();
    // One object serves both interfaces, so the kick and the reply to the offer are held in the
    // same place.
    m_services->Register<IGovernanceRequests, IGovernorshipRequestsService>(requests);
    const auto popups = Make<RecordingPopups>();
    m_services->Register<IUIPopupService>(popups);
    auto sectorSummary = Make<SectorSummaryData>();
    sectorSummary->EvictEndsAt = Now + 60'000;
    AddSector("sec_a", "sec_aurelon", "Dominion", sectorSummary);
    // Pushed onto the existing sector, which keeps its template. The governed "p1" gives the kick
    // someone to remove, and the vacant "p2" is the planet that the offer concerns.
    Push("sec_a", Governance({Planet("p1", "pln_castellan", "gov"), Planet("p2", "pln_castellan")}));
    auto offer = Offer(GovernorshipOfferStatus::Pending, Now + 60'000);
    offer->GovernorshipType = GovernorshipTypeEnum::SpaceNode;
    offer->GovernedEntityId = RuntimeEntityRef(EntityId("p2"));
    offer->ContainingSectorId = RuntimeEntityRef(EntityId("sec_a"));
    JoinAlliance("mine", {Governs(GovernorshipTypeEnum::Sector, "sec_a")}, {offer});
    m_menuInfo->SelectedSector = EntityId("sec_a");
    m_menuInfo->SelectedPlanet = EntityId("p2");
    m_menuInfo->SelectedPendingGovernorship = offer;
    m_properties->SetProperty("SelectedAlliance", String("mine"));
    // Taken after the world is set up and before a screen exists, so the differences below come
    // from the screens alone.
    const size_t processors = Entities()->Processors().size();
    const int frameCallbacks = IApplicationManager::Instance()->OnUpdate.Count();

    const auto assign = Make<AssignLeadersDataProvider>();
    const auto accept = Make<PendingOfferAcceptDataProvider>();
    std::vector<Ref<BraskUIDataProviderBase>> screens{assign, Make<AssignLeaderConfirmDataProvider>(),
                                                      Make<PendingOffersDataProvider>(), accept,
                                                      Make<OfferAcceptedDataProvider>()};
    for (const auto& screen : screens) screen->Initialize(*m_services);
    EXPECT_GT(Entities()->Processors().size(), processors);
    EXPECT_EQ(IApplicationManager::Instance()->OnUpdate.Count(), frameCallbacks + 2) << "the list and the popup";

    // A kick and an acceptance go out, and the screens close before the answers come.
    const auto card =
        assign->TryGetModel<ListModelCollection>("AssignLeadersCards")->Item(0).CastTo<AssignablePlanetModel>();
    RaiseAction(card, "Kick");
    // The card's action puts up a popup first; pressing its first option confirms the kick.
    popups->Front().Options.at(0).ButtonCallback();
    accept->HandleDataAction(*UIDataKey::CreateDataKey("AcceptGovernanceOffer"), "Accept");
    // These stop the test if either request is absent, because the answers below call the held
    // callback and the first reply directly.
    ASSERT_EQ(requests->Kicked.size(), 1u);
    ASSERT_EQ(requests->Replies.size(), 1u);
    for (const auto& screen : screens) screen->Dispose();
    EXPECT_EQ(Entities()->Processors().size(), processors);
    EXPECT_EQ(IApplicationManager::Instance()->OnUpdate.Count(), frameCallbacks);

    requests->Answer(Make<KickPlanetaryGovernorResultData>());
    auto expired = Make<GovernorshipReplyResultData>();
    expired->GovernorshipReplyStatus = GovernorshipReplyResultData::GovernorshipReplyStatusEnum::Expired;
    requests->Replies.front()(expired);
    EXPECT_TRUE(card->IsDisposed()) << "the closed card took the answer and changed nothing";
    // The push would reach an entity processor that was still registered, and the frames would run
    // a leftover update callback.
    Push("sec_a", Governance({Planet("p1", "pln_castellan"), Planet("p2", "pln_castellan")}));
    StepFrames(2);
    EXPECT_EQ(Entities()->Processors().size(), processors);
}

}  // namespace
}  // namespace Brask
