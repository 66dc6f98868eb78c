/*
 * Checks how pending governorship offers are listed, accepted and declined, from the card list
 * through the accept popup to the screen shown after acceptance. The fixture gives an alliance a
 * fixed set of offers and registers a request service that keeps callbacks instead of answering. A
 * test raises an action, looks at the request recorded, then delivers a status or a failure and
 * compares the resulting popups and navigation. The selected offer travels between the screens in
 * m_menuInfo, so the list's Accept has to run before the popup is opened. Recorded requests,
 * popups and navigation pile up within a test, which is why loops clear them.
 */
#include "screens/governance/pending_offer_data_providers.h"

#include "contracts/ui/i_ui_popup_service.h"
#include "screens/governance/governance_fixture.h"
#include "server_api/requests/i_governorship_requests_service.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using Status = GovernorshipReplyResultData::GovernorshipReplyStatusEnum;

/// Keeps each reply and its callbacks, to answer them when the test says.
class HeldReplies final : public IGovernorshipRequestsService {
public:
    // Nothing is answered here, so a test can look at the state between the action and its reply.
    // Accept and decline share one pair of callbacks, so only the latest request can be answered.
    void AcceptOffer(const String& id, AnswerCallback<GovernorshipReplyResultData> callback,
                     RequestCallback errorCallback) override {
        Sent.push_back("accept " + id);
        Answer = callback;
        Error = errorCallback;
    }
    void DeclineOffer(const String& id, AnswerCallback<GovernorshipReplyResultData> callback,
                      RequestCallback errorCallback) override {
        Sent.push_back("decline " + id);
        Answer = callback;
        Error = errorCallback;
    }
    // Needs a request to have been sent first, since Answer is empty until then. A failed request
    // has no status and is delivered by calling Error instead.
    void Reply(Status status) {
        auto result = Make<GovernorshipReplyResultData>();
        result->GovernorshipReplyStatus = status;
        Answer(result);
    }

    // Each entry is the verb and the id, as in "accept sec_a", in the order the requests were
    // made.
    std::vector<String> Sent;
    AnswerCallback<GovernorshipReplyResultData> Answer;
    RequestCallback Error;
};

/// The local player's alliance has been offered a sector, a planet, a planet of no known template and the faction's
/// leadership, beside offers already declined or withdrawn.
class PendingOffers : public GovernanceScreens {
protected:
    // Services go in before any provider is opened, because Open initializes providers from them.
    // The order of the offers fixes the card indexes: 0 is the sector, 1 the planet that expires
    // at Now + 500, 2 the planet without a known template, 3 the faction. The offers for p3 and p4
    // have time left, so only their status keeps them off the list.
    PendingOffers() {
        m_services->Register<IGovernorshipRequestsService>(m_requests);
        m_services->Register<IUIPopupService>(m_popups);
        AddSector("sec_a", "sec_aurelon", "Dominion");
        JoinAlliance("mine", {},
                     {Offered(GovernorshipTypeEnum::Sector, "sec_a", "sec_aurelon", Now + 60'000),
                      Offered(GovernorshipTypeEnum::SpaceNode, "p1", "pln_aurelon_prime", Now + 500),
                      Offered(GovernorshipTypeEnum::SpaceNode, "p2", "pln_nowhere", Now + 60'000),
                      Offered(GovernorshipTypeEnum::Faction, "Dominion", "", Now + 60'000),
                      Offered(GovernorshipTypeEnum::SpaceNode, "p3", "pln_aurelon_prime", Now + 60'000,
                              GovernorshipOfferStatus::Declined),
                      Offered(GovernorshipTypeEnum::SpaceNode, "p4", "pln_aurelon_prime", Now + 60'000,
                              GovernorshipOfferStatus::None)});
    }
    // Runs before the fixture's members are destroyed, so providers are disposed while their
    // services still exist.
    ~PendingOffers() override {
        for (const auto& provider : m_open) provider->Dispose();
    }

    // Every offer goes from "giver" to "me" and lies in sec_a, so offers differ only in type,
    // governed entity, template, expiry and status.
    static Ref<GovernorshipPendingOfferData> Offered(
        GovernorshipTypeEnum type, const String& governed, const String& templateName, int64_t expiresAt,
        GovernorshipOfferStatus status = GovernorshipOfferStatus::Pending) {
        auto offer = Offer(status, expiresAt);
        offer->GovernorshipType = type;
        offer->GovernedEntityId = RuntimeEntityRef(EntityId(governed));
        offer->GovernedTemplateName = templateName;
        offer->ContainingSectorId = RuntimeEntityRef(EntityId("sec_a"));
        offer->OfferingPlayerId = RuntimeEntityRef(EntityId("giver"));
        offer->ReceivingPlayerId = RuntimeEntityRef(EntityId("me"));
        return offer;
    }
    /// Whether the card holds a model of that name itself; what it lacks, its sector's model answers.
    static bool Holds(ModelBase& card, std::string_view name) {
        // The card's own models are walked by name, because a lookup through the card could be
        // answered by the sector and hide that a model is missing.
        for (const auto& model : card.GetAllModels(false)) {
            if (model && model->Name() == name) return true;
        }
        return false;
    }
    template <class T>
    Ref<T> Open() {
        // The provider is also kept in m_open, so the destructor disposes it and tests must not do
        // so themselves.
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        m_open.push_back(provider);
        return provider;
    }
    Ref<PendingOfferModel> Card(int index) {
        // The list is opened on first use and then reused, so successive calls within a test read
        // the same cards.
        if (!m_list) m_list = Open<PendingOffersDataProvider>();
        return m_list->TryGetModel<ListModelCollection>("PendingOffersCards")->Item(index).CastTo<PendingOfferModel>();
    }
    /// Raises the action on a card of the list and answers the confirmation, if one opened, with its first option.
    void OnCard(int index, std::string_view action) {
        RaiseAction(Card(index), action);
        if (m_popups->Open.Count() == 0) return;
        // The callback is copied out before Reset drops the popup that holds it. Resetting before
        // the call means that any popup counted later was opened by the confirmed action or its
        // reply.
        const auto confirm = m_popups->Front().Options.at(0).ButtonCallback;
        m_popups->Reset();
        confirm();
    }

    Ref<HeldReplies> m_requests = Make<HeldReplies>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<PendingOffersDataProvider> m_list;
    std::vector<Ref<UIDataProviderBase>> m_open;
};

TEST_F(PendingOffers, OnlyPendingOffersAreListedEachWithWhatItOffers) {
    m_list = Open<PendingOffersDataProvider>();
    ASSERT_EQ(m_list->TryGetModel<ListModelCollection>("PendingOffersCards")->Count(), 4);
    struct Case {
        int Card;
        const char* TemplateType;
        bool IsSector, IsPlanet, IsFaction, HasDisplay;
        PlayerTitleType Title;
    };
    // Expected titles come from Dominion's configuration, because sec_a was added with that
    // faction and card 3 offers that faction's leadership.
    const auto dominion = m_services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig("Dominion");
    using enum PlayerTitleType;
    // Card 2 has the template pln_nowhere, so it is still a planet with a planet governor's title
    // but holds no display data. Card 3 has no template type, yet does hold display data.
    for (const auto& [card, type, sector, planet, faction, display, brings] :
         {Case{0, "Sector", true, false, false, true, SectorGovernor},
          Case{1, "Planet", false, true, false, true, PlanetGovernor},
          Case{2, "Planet", false, true, false, false, PlanetGovernor},
          Case{3, "", false, false, true, true, FactionLeader}}) {
        SCOPED_TRACE(card);
        const auto offer = Card(card);
        EXPECT_EQ(Text(*offer, "TemplateType"), type);
        EXPECT_EQ(Flag(*offer, "IsSector"), sector);
        EXPECT_EQ(Flag(*offer, "IsPlanet"), planet);
        EXPECT_EQ(Flag(*offer, "IsFaction"), faction);
        EXPECT_EQ(Holds(*offer, "DisplayData"), display);
        EXPECT_TRUE(Flag(*offer, "OfferPending"));
        EXPECT_TRUE(offer->TryGetModel<ProxyModel>("OfferingPlayer"));
        // Every kind brings its title, also a planet of no known template.
        const auto title = Child(*offer, "Assignee/Title/DisplayData");
        ASSERT_TRUE(title);
        EXPECT_EQ(Text(*title, "Name"), dominion->GetPlayerTitleDisplayName(brings));
    }
    EXPECT_FALSE(Holds(*Card(2), "LeadershipBuffs")) << "no template, no buffs";
    for (const int card : {0, 1, 3}) EXPECT_TRUE(Holds(*Card(card), "LeadershipBuffs")) << card;
}

TEST_F(PendingOffers, AnOfferThatLapsesWhileTheListIsOpenShowsSoFromTheNextFrame) {
    const auto planet = Card(1);
    StepFrames(2);
    EXPECT_TRUE(Flag(*planet, "OfferPending"));
    // Card 1 expires at Now + 500, so this is 500 past its end, while card 0 runs until Now +
    // 60'000. Frames are stepped after the clock changes, because the flag is expected to follow
    // at a frame.
    ServerTimeUtil::Instance().UpdateServerTime(Now + 1000);
    StepFrames(2);
    EXPECT_FALSE(Flag(*planet, "OfferPending"));
    EXPECT_TRUE(Flag(*Card(0), "OfferPending"));
    // Back at Now the expiry lies 500 ahead again, so a flag worked out from the time alone would
    // turn true. The lapse has to be remembered.
    ServerTimeUtil::Instance().UpdateServerTime(Now);
    StepFrames(2);
    EXPECT_FALSE(Flag(*planet, "OfferPending")) << "a lapsed offer never shows as pending again";
}

TEST_F(PendingOffers, DecliningFromACardAlwaysReturnsToTheHub) {
    struct Case {
        std::optional<Status> Answer;  // None for a failed request.
        const char* Error;
    };
    // Only an expired offer gets its own message here. A better existing governorship ends in the
    // same general error as a failed request, unlike in the popup's cases further down.
    for (const auto& [answer, error] :
         {Case{Status::Success, nullptr}, Case{Status::Expired, "txt_err_governorship_offer_expired"},
          Case{Status::AlreadyHasBetterGovernorship, "txt_err_general"}, Case{std::nullopt, "txt_err_general"}}) {
        SCOPED_TRACE(error ? error : "success");
        m_navigation->Requests.clear();
        // OnCard has already confirmed and cleared the confirmation, so a popup open after the
        // reply is the error itself.
        OnCard(1, "Decline");
        ASSERT_EQ(m_requests->Sent.back(), "decline p1");
        answer ? m_requests->Reply(*answer) : m_requests->Error(nullptr);
        EXPECT_EQ(m_popups->Open.Count(), error ? 1 : 0);
        if (error) EXPECT_EQ(m_popups->Front().Message.Text, error);
        EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_governance_hub"}));
        m_popups->Reset();
    }
}

TEST_F(PendingOffers, AcceptingOpensThePopupWhoseAnswerDecidesWhereItGoes) {
    // Accept on the card stores the offer as the selected one, makes the card's action invalid and
    // opens the popup. The request checked below comes from the popup's own Accept.
    OnCard(0, "Accept");
    EXPECT_EQ(m_menuInfo->SelectedPendingGovernorship->GovernedEntityId.EntityId(), EntityId("sec_a"));
    EXPECT_EQ(Card(0)->TryGetOwnActionContext("Accept")->Context(), ActionContextValue::Invalid);
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_pending_offer_accept_popup"}));

    const auto popup = Open<PendingOfferAcceptDataProvider>();
    const auto key = UIDataKey::CreateDataKey("AcceptGovernanceOffer");
    struct Case {
        std::optional<Status> Answer;  // None for a failed request.
        const char* Navigation;
        const char* Error;
    };
    // Here a better existing governorship has its own message. Success alone leads to the accepted
    // screen; the other answers go to the hub with an error popup.
    for (const auto& [answer, navigation, error] :
         {Case{std::nullopt, "open_governance_hub", "txt_err_general"},
          Case{Status::Expired, "open_governance_hub", "txt_err_governorship_offer_expired"},
          Case{Status::AlreadyHasBetterGovernorship, "open_governance_hub",
               "txt_err_governorship_offer_already_has_better_position"},
          Case{Status::Success, "open_governance_offer_accepted", nullptr}}) {
        SCOPED_TRACE(answer ? navigation : "failed");
        m_navigation->Requests.clear();
        m_popups->Reset();
        popup->HandleDataAction(*key, "Accept");
        ASSERT_EQ(m_requests->Sent.back(), "accept sec_a");
        answer ? m_requests->Reply(*answer) : m_requests->Error(nullptr);
        EXPECT_EQ(m_navigation->Requests, (std::vector<String>{navigation}));
        EXPECT_EQ(m_popups->Open.Count(), error ? 1 : 0);
        if (error) EXPECT_EQ(m_popups->Front().Message.Text, error);
    }

    // Declining from the popup goes back to the hub once it was declined, or after saying why it could not be; a
    // refusal for another reason stays.
    for (const auto& [answer, navigation, error] :
         {Case{Status::Success, "open_governance_hub", nullptr},
          Case{Status::Expired, "open_governance_hub", "txt_err_governorship_offer_expired"},
          Case{std::nullopt, "open_governance_hub", "txt_err_general"},
          Case{Status::AlreadyHasBetterGovernorship, nullptr, nullptr}}) {
        // A null navigation means the popup stays and a null error means nothing is reported. The
        // last case has both null, so its trace reads "stays".
        SCOPED_TRACE(error ? error : navigation ? navigation : "stays");
        m_navigation->Requests.clear();
        m_popups->Reset();
        popup->HandleDataAction(*key, "Decline");
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Layer, UILayerId::GlobalPopupLayer);
        // The first option confirms the decline, and the request is checked after it. The
        // confirmation is then cleared, so the count below sees only an error popup.
        m_popups->Front().Options.at(0).ButtonCallback();
        m_popups->Reset();
        ASSERT_EQ(m_requests->Sent.back(), "decline sec_a");
        answer ? m_requests->Reply(*answer) : m_requests->Error(nullptr);
        EXPECT_EQ(m_navigation->Requests, navigation ? std::vector<String>{navigation} : std::vector<String>{});
        EXPECT_EQ(m_popups->Open.Count(), error ? 1 : 0);
        if (error) EXPECT_EQ(m_popups->Front().Message.Text, error);
    }

    // The offer chosen on card 0 was the sector sec_a, so the accepted screen has to show a
    // sector.
    const auto accepted = Open<OfferAcceptedDataProvider>();
    const auto shown = accepted->TryGetModel<PendingOfferModel>("GovernanceOfferAccepted");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Flag(*shown, "IsSector"));
}

}  // namespace
}  // namespace Brask
