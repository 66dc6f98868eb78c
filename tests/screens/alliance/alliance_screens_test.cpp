/*
 * Tests the alliance and coalition screens together with the shared alliance models beneath them.
 * The request service here stores calls under an operation name; a test takes the oldest call of a
 * name, answers or fails it, and then checks models, popups, navigation and follow-up requests.
 * The fixture registers these services, starts the shared models and puts the local player "me"
 * into the alliance "ally". Screens are opened with Initialize and closed with Dispose, and
 * several tests answer requests after closing. Changes to entities reach the models once the
 * entity manager's Update has run.
 */
#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/runtime/player_data.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "network/errors/i_error_handler_service.h"
#include "screens/alliance/alliance_screen_providers.h"
#include "screens/alliance/coalition_screen_providers.h"
#include "screens/alliance/recommended_alliances_provider.h"
#include "screens/register_types.h"
#include "screens/shared/alliance/alliance_membership_models.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/log_capture.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using PlayerSummaryComponent = Generated::DataComponents::PlayerSummaryData;

/// Keeps every alliance request until the test answers it; an unanswered one stays out, as when the screen that sent
/// it closes first.
class PendingAllianceRequests final : public IAllianceRequestsService {
public:
    /// One call: its operation and, for each of its callbacks, a way to answer it.
    struct Call {
        // The name given by Keep, which is not the method's name: "Tree" and "DetailsTree", for
        // example, tell the model's coalition fetch from the coalition screen's.
        std::string Operation;
        String Argument;
        // Takes a plain Object so that calls with different answer types fit into one list. The
        // test must hand over a record of the type that the request's callback takes, or null.
        std::function<void(const Ref<Object>&)> Answer;
        std::function<void()> Fail;
    };

    // Wraps a typed callback into an untyped one: As turns the record back into T when the test
    // answers. The callbacks are stored by value, so they outlive the call that passed them and
    // can be run after the screen has closed.
    template <class T>
    void Keep(std::string operation, String argument, AnswerCallback<T> answer, std::function<void()> fail) {
        Calls.push_back({std::move(operation), std::move(argument),
                         [answer](const Ref<Object>& record) { answer(record.As<T>()); }, std::move(fail)});
    }
    // Counts the calls that are still waiting. A call that Take removed no longer counts, so a 1
    // after a Take means that a further request was sent.
    int Count(std::string_view operation) const {
        return static_cast<int>(
            std::ranges::count_if(Calls, [&](const Call& call) { return call.Operation == operation; }));
    }
    /// Takes the oldest call of that operation out of the list.
    Call Take(std::string_view operation) {
        // Keep appends, so the first match is the oldest call of that name.
        const auto found = std::ranges::find_if(Calls, [&](const Call& call) { return call.Operation == operation; });
        // Throws with the operation's name, so a test that expects a request that was not sent
        // stops with a message that says which one.
        if (found == Calls.end()) throw InvalidOperationError(fmt::format("No {} request", operation));
        // The call is copied out and erased before the caller answers it. An answer may send
        // another request at once, which appends to Calls and could move the elements under a
        // reference into it.
        Call call = *found;
        Calls.erase(found);
        return call;
    }

    std::vector<Call> Calls;
    // The bodies of the last create and update sent.
    Ref<CreateAllianceRequestData> Created;
    // Set on every update call before the call is kept, so a test can read the body without
    // answering. It still holds the last body after the call was taken.
    Ref<UpdateAllianceRequestData> Updated;
    // Added minus removed. Back at 0 after Dispose, it shows that a screen took away as many
    // listeners as it added.
    int JoinListeners = 0;
    int LeaveListeners = 0;
    // The join and leave listeners added last.
    Delegate<void(const String&)> Joined;
    // Removing a listener changes the counts alone; the delegates stay stored here.
    Action Left;

    void GetRecommendedAlliances(int start, AnswerCallback<RecommendedAlliancesListData> a,
                                 RequestCallback e) override {
        // The start index is kept as text, so that a page request fits the one Argument field: the
        // page from 10 on has the argument "10".
        Keep("Recommended", Format("{0}", start), a, [e] { e(nullptr); });
    }
    void CreateAlliance(const Ref<CreateAllianceRequestData>& request, AnswerCallback<AllianceCreationResultData> a,
                        RequestCallback e) override {
        Created = request;
        Keep("Create", "", a, [e] { e(nullptr); });
    }
    void JoinAlliance(const String& id, AnswerCallback<AllianceJoinResultData> a, RequestCallback e) override {
        Keep("Join", id, a, [e] { e(nullptr); });
    }
    void LeaveAlliance(AnswerCallback<AllianceLeaveResultData> a, RequestCallback e) override {
        Keep("Leave", "", a, [e] { e(nullptr); });
    }
    void DisbandAlliance(AnswerCallback<AllianceDisbandResultData> a, RequestCallback e) override {
        Keep("Disband", "", a, [e] { e(nullptr); });
    }
    void KickMember(const String& id, AnswerCallback<AllianceKickResultData> a, RequestCallback e) override {
        Keep("Kick", id, a, [e] { e(nullptr); });
    }
    void PromoteMember(const String& id, AnswerCallback<AlliancePromoteResultData> a, RequestCallback e) override {
        Keep("Promote", id, a, [e] { e(nullptr); });
    }
    // An Action already takes no argument, so it serves as Fail directly. The methods that are
    // given a RequestCallback wrap it instead and pass a null error.
    void GetAllianceDetails(const String& id, AnswerCallback<AllianceDetailsData> a, Action e) override {
        Keep("Details", id, a, e);
    }
    void GetCoalitionSupportTree(const String& id, AnswerCallback<CoalitionTreeNodeData> a, Action e, bool) override {
        Keep("Tree", id, a, e);
    }
    void GetCoalitionDetailsSupportTree(const String& id, AnswerCallback<CoalitionTreeNodeData> a, Action e,
                                        bool) override {
        Keep("DetailsTree", id, a, e);
    }
    // Gifts, their arrival time and the sector contribution are not tested here: these calls are
    // dropped, and neither of their callbacks runs.
    void SendGift(const String&, const std::vector<Ref<ItemWithAmountData>>&,
                  AnswerCallback<ResourceGiftSendResultData>, RequestCallback) override {}
    void GetGiftETA(const String&, AnswerCallback<ResourceGiftETAResultData>, RequestCallback) override {}
    void GetCoalitionSLEContribution(const String&, const String&, AnswerCallback<CoalitionSLEContributionResponseData>,
                                     Action) override {}
    // This request has no error callback, so a failure is told to the caller as an answer with a
    // null summary. The same holds for LeaveCoalition below.
    void GetAllianceSummary(const String& id, AnswerCallback<AllianceSummaryData> a) override {
        Keep("Summary", id, a, [a] { a(nullptr); });
    }
    // The sector is kept as the argument and the first id is dropped, since the tests tell these
    // boards apart by sector.
    void GetCoalitionSLELeaderBoard(const String&, const String& sector, AnswerCallback<CoalitionLeaderBoardViewData> a,
                                    Action e, bool) override {
        Keep("SLE", sector, a, e);
    }
    void GetCoalitionSCELeaderBoard(const String&, const String& sector, AnswerCallback<CoalitionLeaderBoardViewData> a,
                                    Action e, bool) override {
        Keep("SCE", sector, a, e);
    }
    void UpdateAlliance(const String& id, const Ref<UpdateAllianceRequestData>& request,
                        AnswerCallback<UpdateAllianceResultData> a, RequestCallback e) override {
        Updated = request;
        Keep("Update", id, a, [e] { e(nullptr); });
    }
    void SupportAlliance(const String& id, AnswerCallback<AlliancePledgeResultData> a, Action e) override {
        Keep("Support", id, a, e);
    }
    void AddJoinCoalitionListener(const Delegate<void(const String&)>& listener) override {
        ++JoinListeners;
        Joined = listener;
    }
    void RemoveJoinCoalitionListener(const Delegate<void(const String&)>&) override { --JoinListeners; }
    void LeaveCoalition(AnswerCallback<AlliancePledgeResultData> a) override {
        Keep("LeaveCoalition", "", a, [a] { a(nullptr); });
    }
    void AddLeaveCoalitionListener(const Action& listener) override {
        ++LeaveListeners;
        Left = listener;
    }
    void RemoveLeaveCoalitionListener(const Action&) override { --LeaveListeners; }
    void KickAlliance(const String& id, AnswerCallback<AlliancePledgeResultData> a, Action e) override {
        Keep("KickAlliance", id, a, e);
    }
    void ApprovePledgeApplication(const String& id, AnswerCallback<CoalitionApplicationReviewResultData> a,
                                  RequestCallback e) override {
        Keep("ApprovePledge", id, a, [e] { e(nullptr); });
    }
    void DeclinePledgeApplication(const String& id, AnswerCallback<CoalitionApplicationReviewResultData> a,
                                  RequestCallback e) override {
        Keep("DeclinePledge", id, a, [e] { e(nullptr); });
    }
    void SubmitVassalApplication(const String& id, AnswerCallback<SubmitCoalitionApplicationResultData> a,
                                 RequestCallback e) override {
        Keep("ApplyAsVassal", id, a, [e] { e(nullptr); });
    }
    // A caller may pass an empty error action. It is replaced by one that does nothing, so a test
    // can fail this call like the others.
    void GetVassalApplications(const String& id, AnswerCallback<CoalitionApplicationsViewData> a, Action e) override {
        Keep("VassalApplications", id, a, e ? e : Action([] {}));
    }
    void SubmitMembershipApplication(const String& id, AnswerCallback<SubmitAllianceApplicationResultData> a,
                                     RequestCallback e) override {
        Keep("Apply", id, a, [e] { e(nullptr); });
    }
    void GetAllianceMembershipApplications(const String& id, AnswerCallback<AllianceMembershipApplicationsViewData> a,
                                           Action e) override {
        Keep("Applications", id, a, e);
    }
    void ApproveMembershipApplication(const String& id, AnswerCallback<AllianceApplicationReviewResultData> a,
                                      RequestCallback e) override {
        Keep("Approve", id, a, [e] { e(nullptr); });
    }
    void DeclineMembershipApplication(const String& id, AnswerCallback<AllianceApplicationReviewResultData> a,
                                      RequestCallback e) override {
        Keep("Decline", id, a, [e] { e(nullptr); });
    }
    void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>&,
                                    const std::vector<Ref<CoalitionTreeResponseData>>&) override {}
};

/// Keeps each request for a player's summary, to be answered by the test.
class SilentPlayers final : public IRemotePlayerInfoService {
public:
    // Each request is kept, even a second one for the same player, so the tests can tell how often
    // a summary was asked for.
    void RequestSummary(const String& playerId, SummaryCallback callback) override {
        Asked.emplace_back(playerId, std::move(callback));
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}

    // Pairs of the player's id and the callback that is waiting for it, oldest first.
    std::vector<std::pair<String, SummaryCallback>> Asked;
};

/// Keeps what each error said.
class CountedErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        // The description alone is kept. The log level is ignored, so a check on Descriptions says
        // nothing about how severe an error was.
        Descriptions.push_back(info->Description);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    std::vector<String> Descriptions;
};

// The leader defaults to "me", the local player's id. A test about somebody else's alliance
// therefore names a leader such as "boss", or the local player would count as its leader.
Ref<AllianceSummaryData> Summary(const char* id, const char* name, const char* leader = "me") {
    auto summary = Make<AllianceSummaryData>();
    summary->Id = RuntimeEntityRef(EntityId(id));
    summary->DisplayName = name;
    summary->LeaderId = RuntimeEntityRef(EntityId(leader));
    summary->Faction = "Dominion";
    summary->MemberCount = 1;
    return summary;
}

// Supporting an alliance, leaving a coalition and kicking an alliance all take this type of
// answer.
Ref<AlliancePledgeResultData> Pledged(AllianceOperationStatus status) {
    auto result = Make<AlliancePledgeResultData>();
    result->Status = status;
    return result;
}

/// A coalition tree from nested (id, vassals) pairs, with its patrons linked.
struct TreeSpec {
    const char* Id;
    std::vector<TreeSpec> Vassals;
};

// Builds the vassals first by calling itself with link off, so that LinkPatrons runs once, on the
// outermost node, when the whole tree stands. Tree({"A", {{"B", {}}}}) gives a root shown as "A
// name" with one vassal shown as "B name".
Ref<CoalitionTreeNodeData> Tree(const TreeSpec& spec, bool link = true) {
    auto node = Make<CoalitionTreeNodeData>();
    node->AllianceId = node->Alliance = spec.Id;
    node->AllianceDisplayName = String(spec.Id).Str() + " name";
    for (const auto& vassal : spec.Vassals) node->Vassals.push_back(Tree(vassal, false));
    if (link) node->LinkPatrons();
    return node;
}

class AllianceScreens : public EngineFixture {
protected:
    AllianceScreens() {
        RegisterScreenTypes();
        RegisterStarterServices(*m_services, m_database);
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        // The local player's id is set here, but the player's entity is made later, by the
        // SetLocalPlayer call at the end of the constructor.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        m_services->Register<IRemotePlayerInfoService>(m_players);
        m_services->Register<IAllianceRequestsService>(m_requests);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<ISharedModelService>(m_shared);
        // The shared models are started after the services above are registered, so that they find
        // the request, player and popup services of this fixture.
        m_shared->Initialize();
        // By default the player is an ordinary member of "ally". Tests that need a leader, or a
        // player without an alliance, call this again.
        SetLocalPlayer("ally", false);
    }
    ~AllianceScreens() override { m_shared->Reset(); }

    /// The local player, in that alliance (empty for none), leading it or not.
    void SetLocalPlayer(const char* allianceId, bool leads) {
        auto contents = Make<PlayerSummaryContentsData>();
        contents->DisplayName = "Ada";
        contents->Faction = "Dominion";
        contents->AllianceId = contents->Alliance = allianceId;
        auto summary = Make<PlayerSummaryComponent>();
        summary->Contents = contents;
        summary->Alliance = allianceId;
        summary->Faction = "Dominion";
        auto permissions = Make<PlayerAlliancePermissionsData>();
        permissions->IsLeader = leads;
        const auto entities = m_services->EntityManager();
        auto internals = Make<PlayerInternalUpdateData>();
        // The first call, from the constructor, creates the player's entity. Later calls change
        // that same entity, so a screen that is already open sees a change of alliance.
        if (const auto player = entities->GetEntity(m_me)) {
            // Replaces the Contents and leaves the component's own Alliance field as it was when
            // the entity was created. A test whose screen reads that field, such as the creation
            // form, has to set it as well.
            player->AddOrModify<PlayerSummaryComponent>()->Contents = contents;
            player->AddOrModify<PlayerAlliancePermissionsData>()->IsLeader = leads;
        } else {
            entities->CreateEntity(m_me, nullptr, {summary, permissions, internals});
        }
        // Applies the change; a screen that listens to the player is told during this call, so its
        // requests can be taken right after it.
        entities->Update();
    }
    // Gives the shared model for an alliance. The proxy is put into m_proxies so that it lasts as
    // long as the fixture, not just for this call. Two calls with the same id are meant to reach
    // the same model, which several tests rely on.
    Ref<AllianceModel> Shared(const char* id) {
        const auto proxy = m_shared->GetAllianceModelProxy("", EntityId(id));
        m_proxies.push_back(proxy);
        return proxy->TryCastReferencedModel<AllianceModel>();
    }
    // Reads a key directly on a model. A missing model is not checked for here, so the key must
    // exist.
    static bool Flag(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsBool();
    }
    // Parses the key first, so it can be a path with indexes such as "VassalAlliances[0].Name",
    // unlike the plain key that Flag takes.
    static String Text(IUIDataProvider& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsString();
    }
    /// Presses the first button of the box that has been open longest.
    void Confirm() { m_popups->Press(0); }

    const EntityId m_me{"me"};
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<PendingAllianceRequests> m_requests = Make<PendingAllianceRequests>();
    Ref<SilentPlayers> m_players = Make<SilentPlayers>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    // Declared after m_services because its initializer uses it: members are initialized in the
    // order of their declaration.
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    std::vector<Ref<ProxyModel>> m_proxies;
    // Collects what is logged during a test; the coalition screen's test uses it to check that
    // late failures log no error.
    LogCapture m_log;
};

TEST_F(AllianceScreens, KeysFetchWhatTheyNeedOnceAndCallersOfOneSummaryRequestAreAnsweredInTurn) {
    const auto alliance = Shared("other");
    std::vector<char> order;
    // This call sends the request. The two below, one of them forced, join it and are answered
    // from the same record.
    alliance->FetchAllianceSummaryIfNeeded(false, [&] { order.push_back('A'); });
    alliance->FetchAllianceSummaryIfNeeded(true, [&] { order.push_back('B'); });
    // Reading a key that needs the summary must not send a second request either while one is on
    // its way.
    alliance->TryGetModel("Name");
    alliance->FetchAllianceSummaryIfNeeded(false, [&] { order.push_back('C'); });
    EXPECT_EQ(m_requests->Count("Summary"), 1) << "callers share the request in flight, a forced one too";
    // One answer runs the three waiting callbacks, in the order in which they were added.
    m_requests->Take("Summary").Answer(Summary("other", "OTHR", "boss"));
    EXPECT_THAT(order, testing::ElementsAre('A', 'B', 'C'));
    EXPECT_EQ(Text(*alliance, "Name"), "OTHR");

    // A fresh summary is not fetched again; a coalition key makes the node and asks for the tree once.
    alliance->TryGetModel("Description");
    EXPECT_EQ(m_requests->Count("Summary"), 0);
    alliance->TryGetModel("CoalitionTier");
    // Reading the key twice is the point: the first read makes the coalition node and sends the
    // request, and the second finds both there.
    alliance->TryGetModel("CoalitionTier");
    EXPECT_TRUE(alliance->CoalitionModel());
    EXPECT_EQ(m_requests->Count("Tree"), 1);

    // The empty model asks for nothing, yet makes an empty coalition node.
    const auto empty = m_shared->GetEmptyAllianceModelProxy("None")->ReferencedModel().CastTo<AllianceModel>();
    // These keys would send requests on a model with an id. On the empty one they must not,
    // because there is no alliance to ask about.
    for (const char* key : {"Name", "Faction", "AllianceMembers", "Leader", "CanBeSupported"}) empty->TryGetModel(key);
    EXPECT_TRUE(empty->CoalitionModel());
    EXPECT_EQ(CountOf(m_requests->Calls), 1) << "only the other alliance's tree";
}

// An alliance model named once fetches its details under that name, and refuses another name.
TEST_F(AllianceScreens, AnAllianceModelIsNamedOnceAndFetchesItsDetails) {
    const auto alliance = Shared("other");
    // A String picks the overload that names the model. The name shows before any answer has come,
    // since it is taken from the argument.
    alliance->FetchAllianceDetailsIfNeeded(String("OTHR"));
    EXPECT_EQ(Text(*alliance, "Name"), "OTHR");
    EXPECT_EQ(m_requests->Count("Details"), 1);
    alliance->FetchAllianceDetailsIfNeeded(String("OTHR"));
    EXPECT_EQ(m_requests->Count("Details"), 1) << "one fetch in flight";
    // EXPECT_THROW would check the type alone; catching the error by hand lets the test compare
    // its text. FAIL ends the test if nothing was thrown.
    try {
        alliance->FetchAllianceDetailsIfNeeded(String("ELSE"));
        FAIL();
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "You can not change the name of an alliance model after it is set.");
    }
    // The refused call must not have changed the name on its way to the error.
    EXPECT_EQ(Text(*alliance, "Name"), "OTHR");
}

TEST_F(AllianceScreens, AnAlliancesTooltipOpensItsInformationAndTheEmptyAlliancesOpensNothing) {
    const auto navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    // Registered before the tooltip is used, so that the action reaches this recorder.
    m_services->Register<INavigationService>(navigation);
    const auto other = Shared("other")->TryGetModel<ModelBase>("Tooltip");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->TryGetOwnActionContext("ViewAlliance")->Context(), ActionContextValue::Valid);
    EXPECT_TRUE(RaiseAction(other, "ViewAlliance"));
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("open_alliances_info"));
    // The page to open is named by the request, and the alliance it shows is passed beside it in
    // the property block.
    EXPECT_EQ(navigation->PropertyBlock()->GetProperty("CurrentAlliance")->AsString(), "other");

    const auto empty = m_shared->GetEmptyAllianceModelProxy("None")->ReferencedModel().CastTo<AllianceModel>();
    const auto none = empty->TryGetModel<ModelBase>("Tooltip");
    EXPECT_EQ(none->TryGetOwnActionContext("ViewAlliance")->Context(), ActionContextValue::Invalid);
    // The press counts as handled even though the context is Invalid. That it did nothing shows in
    // the number of requests, which stays at the 1 from the other alliance.
    EXPECT_TRUE(RaiseAction(none, "ViewAlliance"));
    EXPECT_EQ(navigation->Requests.size(), 1u);
}

TEST_F(AllianceScreens, FailedFetchesClearTheirMarksAndAnswerTheirWaiters) {
    const auto alliance = Shared("other");
    bool answered = false;
    // The waiter is run on failure too. If it were dropped, a caller that waits for the summary
    // would wait for good.
    alliance->FetchAllianceSummaryIfNeeded(false, [&] { answered = true; });
    m_requests->Take("Summary").Fail();
    EXPECT_TRUE(answered);
    alliance->FetchAllianceSummaryIfNeeded(false, nullptr);
    EXPECT_EQ(m_requests->Count("Summary"), 1) << "a lost request does not block the next";

    // The same rule for the details: after the failure an unforced fetch sends a new request, so
    // the mark for a fetch in flight has been cleared.
    alliance->FetchAllianceDetailsIfNeeded(false);
    m_requests->Take("Details").Fail();
    alliance->FetchAllianceDetailsIfNeeded(false);
    EXPECT_EQ(m_requests->Count("Details"), 1);

    alliance->CreateCoalitionModel();
    // Starts with one real tree in the list. Two entries with a null at the end then show both
    // that the waiter was run and that it was given nothing.
    std::vector<Ref<CoalitionTreeNodeData>> roots{Tree({"x"})};
    alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
    // This caller finds the request of the call above on its way and only waits; the single Tree
    // call is failed once for both.
    alliance->FetchCoalitionDetailsIfNeeded([&](const auto& root) { roots.push_back(root); }, false);
    m_requests->Take("Tree").Fail();
    EXPECT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots.back(), nullptr) << "waiters get the node data held";
    // Sends a fresh request, since the failed one no longer counts as being in flight.
    alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
    EXPECT_EQ(m_requests->Count("Tree"), 1);
}

// What each fetch answers its caller with: the details' caller once the answer has come, a coalition's caller with no
// node at once and with nothing; fresh applications are not asked for again, and the leader is taken from the details
// when there is no summary, or the summary is asked for when there is neither.
TEST_F(AllianceScreens, EachFetchAnswersItsCallerAndAsksOnlyForWhatItLacks) {
    const auto alliance = Shared("other");
    bool detailed = false;
    // The forced fetch sends a request although the model has just been made; the callback must
    // wait for its answer.
    alliance->FetchAllianceDetailsIfNeeded([&] { detailed = true; }, true);
    EXPECT_FALSE(detailed) << "not before the answer";
    auto details = Make<AllianceDetailsData>();
    details->DisplayName = "OTHR";
    details->LeaderId = RuntimeEntityRef(EntityId("far"));
    details->Faction = "Dominion";
    m_requests->Take("Details").Answer(details);
    EXPECT_TRUE(detailed);

    std::vector<Ref<CoalitionTreeNodeData>> roots;
    // CreateCoalitionModel was not called for this alliance, so there is no node to fill. Even a
    // forced fetch then sends nothing and calls back with null before it returns.
    Shared("nodeless")->FetchCoalitionDetailsIfNeeded([&](const auto& root) { roots.push_back(root); }, true);
    EXPECT_THAT(roots, testing::ElementsAre(nullptr)) << "answered at once, with nothing";
    EXPECT_EQ(m_requests->Count("Tree"), 0);

    // "ally" is the local player's own alliance, the one whose applications the player may see.
    const auto own = Shared("ally");
    own->FetchAllianceMembershipApplicationsIfNeeded(true);
    m_requests->Take("Applications").Answer(Make<AllianceMembershipApplicationsViewData>());
    // The empty record that just came counts as an answer: having no applications is not the same
    // as not having asked.
    own->FetchAllianceMembershipApplicationsIfNeeded(false);
    EXPECT_EQ(m_requests->Count("Applications"), 0) << "fresh";

    // This model has details but no summary, so the leader's id comes from the details.
    alliance->FetchLeaderDetailsIfNeeded(false);
    ASSERT_EQ(m_players->Asked.size(), 1u);
    EXPECT_EQ(m_players->Asked.front().first, "far") << "the details name the leader";
    // A model without either record cannot name its leader. It asks for the summary first, and the
    // leader's own request has to wait until that has come.
    const auto unknown = Shared("unknown");
    unknown->FetchLeaderDetailsIfNeeded(false);
    EXPECT_EQ(m_requests->Count("Summary"), 1) << "neither record: the summary is asked for";
    EXPECT_EQ(m_players->Asked.size(), 1u);
}

// The leader's key read before the leader is known shows the empty player, and the leader once the summary names them.
TEST_F(AllianceScreens, TheLeaderShownBeforeTheLeaderIsKnownIsTheEmptyPlayerUntilTheSummaryNamesThem) {
    const auto alliance = Shared("other");
    // Reading the key sends the request for the summary, which is taken below. The proxy is kept,
    // and later the same proxy must lead to the real leader.
    const auto leader = alliance->TryGetModel<ProxyModel>("Leader");
    ASSERT_TRUE(leader);
    // Compares with the shared empty player, so a view bound to the leader has a model to show
    // from the start.
    EXPECT_EQ(leader->ReferencedModel(), m_shared->GetEmptyPlayerModelProxy("Empty")->ReferencedModel());
    m_requests->Take("Summary").Answer(Summary("other", "OTHR", "far"));
    auto far = Make<PlayerSummaryContentsData>();
    far->DisplayName = "Far";
    // The list is taken out of Asked before the loop. A callback may ask for another summary,
    // which would append to the vector being walked.
    for (const auto& [id, callback] : std::exchange(m_players->Asked, {})) callback(id, far);
    // The proxy read at the beginning now refers to the leader's model, so a view does not have to
    // fetch the key again.
    const auto shown = leader->TryCastReferencedModel<PlayerModel>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->PlayerId(), EntityId("far"));
    EXPECT_EQ(Text(*alliance, "LeaderName"), "Far");
}

TEST_F(AllianceScreens, APlayerMayApplyToAnotherAllianceWhoseApplicationsWereNeverFetched) {
    // The player's own alliance has asked to join the other's coalition, which the other's page says.
    auto subscription = Make<AllianceSubscriptionData>();
    subscription->Summary = Summary("ally", "ALLY");
    // The coalition application is recorded in the summary of the player's own alliance, not in
    // that of the alliance applied to, so the other model has to look it up there.
    subscription->Summary->CoalitionApplicationsSubmitted = {RuntimeEntityRef(EntityId("other"))};
    m_services->EntityManager()->CreateEntity(EntityId("ally"), nullptr, {subscription});
    m_services->EntityManager()->Update();
    const auto alliance = Shared("other");
    // The leader is "boss", so that the player is neither a leader nor a member of the alliance
    // shown.
    alliance->SetAllianceSummaryData(Summary("other", "OTHR", "boss"));
    EXPECT_TRUE(Flag(*alliance, "LocalAllianceHasAppliedToCoalition"));
    EXPECT_TRUE(Flag(*alliance, "CanApply"));
    EXPECT_FALSE(Flag(*alliance, "IsLocalPlayerAlliance"));
    // The application list belongs to the leader's side. That CanApply is true nonetheless shows
    // that it does not wait for this list.
    EXPECT_EQ(m_requests->Count("Applications"), 0) << "another alliance's applications are not the player's to see";

    // Once the player has applied, the own application shows and applying again is not offered.
    auto internals = Make<PlayerInternalUpdateData>();
    internals->AllianceMembershipApplications = {RuntimeEntityRef(EntityId("other"))};
    // Changes the component on the player's entity; the model is not told by this, so it is
    // updated by an explicit call next.
    m_services->EntityManager()
        ->GetEntity(m_me)
        ->AddOrModify<PlayerInternalUpdateData>()
        ->AllianceMembershipApplications = internals->AllianceMembershipApplications;
    alliance->UpdateWithLocalPlayerAllianceApplications();
    EXPECT_FALSE(Flag(*alliance, "CanApply"));
    EXPECT_TRUE(Flag(*alliance, "LocalPlayerHasAppliedToAlliance")) << "without waiting for the next summary";
    // The one row is the player's own application, made from the player's data: no application
    // list was ever answered in this test.
    ASSERT_EQ(alliance->TryGetModel<ListModelCollection>("AllianceMembershipApplications")->Count(), 1);
}

TEST_F(AllianceScreens, GovernorshipsShowTheLastOfTheHighestKind) {
    struct Case {
        // The kinds in the order in which the summary lists them. The order matters to the result,
        // as the first two cases show.
        std::vector<GovernorshipTypeEnum> Kinds;
        bool Planet, Sector, Faction;
    };
    using enum GovernorshipTypeEnum;
    // A planet listed before a sector sets both flags, while a planet listed after a sector is
    // passed over, because a higher kind came first. In the third case the sector after the
    // faction changes nothing: the sector flag comes from the first entry.
    for (const auto& [kinds, planet, sector, faction] :
         std::vector<Case>{{{SpaceNode, Sector}, true, true, false},
                           {{Sector, SpaceNode}, false, true, false},
                           {{Sector, Faction, Sector}, false, true, true},
                           {{None}, false, false, false}}) {
        auto summary = Summary("gov", "GOVR", "boss");
        for (const auto kind : kinds) {
            auto governorship = Make<GovernorshipData>();
            governorship->GovernorshipType = kind;
            summary->Governorships.push_back(governorship);
        }
        // The same model is used in each round, so every case also checks that flags from the case
        // before are gone. The third case sets the faction flag, and the fourth must clear it.
        const auto alliance = Shared("gov");
        alliance->SetAllianceSummaryData(summary);
        EXPECT_EQ(Flag(*alliance, "IsPlanetGovernor"), planet) << testing::PrintToString(kinds.size());
        EXPECT_EQ(Flag(*alliance, "IsSectorGovernor"), sector);
        EXPECT_EQ(Flag(*alliance, "IsFactionLeader"), faction);
        // Without the details, which name the faction whose titles it takes, the governorship shows no text.
        EXPECT_EQ(Text(*alliance, "Governorship.Type"), "");
    }

    // With them, a faction's leader shows the faction's title of its leader and the faction's name.
    auto summary = Summary("gov", "GOVR", "boss");
    // The faction stands last and is the highest kind, so it is the one whose type, title and name
    // are shown.
    for (const auto kind : {Sector, Faction}) {
        auto governorship = Make<GovernorshipData>();
        governorship->GovernorshipType = kind;
        summary->Governorships.push_back(governorship);
    }
    auto details = Make<AllianceDetailsData>();
    details->Id = "gov";
    details->DisplayName = "GOVR";
    details->Faction = "Dominion";
    const auto alliance = Shared("gov");
    // The details, which bring the faction, are set before the summary, so the faction's titles
    // are known when the governorship is worked out.
    alliance->SetAllianceDetailsData(details);
    alliance->SetAllianceSummaryData(summary);
    const auto dominion = m_services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig("Dominion");
    // An empty title in the config would make the comparison below pass with no text shown, so it
    // is ruled out first.
    ASSERT_FALSE(dominion->GetPlayerTitleDisplayName(PlayerTitleType::FactionLeader).IsNullOrEmpty());
    EXPECT_EQ(Text(*alliance, "Governorship.Type"), "Faction");
    EXPECT_EQ(Text(*alliance, "Governorship.Title"),
              dominion->GetPlayerTitleDisplayName(PlayerTitleType::FactionLeader));
    EXPECT_EQ(Text(*alliance, "Governorship.Entity"), dominion->DisplayData()->UIDisplayFields->DisplayName);
}

TEST_F(AllianceScreens, SupportRulesFollowTheTreeTheSettingsAndThePledgeTarget) {
    // A leads B (which leads C) and D; the player leads E, outside the tree.
    SetLocalPlayer("E", true);
    // Four alliances on three tiers: A on the first, B and D on the second, C on the third.
    const auto tree = Tree({"A", {{"B", {{"C", {}}}}, {"D", {}}}});
    // Brings an alliance's model to the state of an open page: a summary, a coalition node, and
    // the tree as the answer to a forced fetch. The same tree is given whichever alliance asks,
    // and the model finds its own place in it by id.
    const auto find = [&](const char* id) {
        const auto alliance = Shared(id);
        alliance->SetAllianceSummaryData(Summary(id, (std::string(id) + " name").c_str(), "boss"));
        alliance->CreateCoalitionModel();
        alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
        m_requests->Take("Tree").Answer(tree);
        return alliance;
    };
    const auto c = find("C");
    // Each alliance of the tree that has no summary yet is asked for it, once.
    std::vector<String> asked;
    for (const auto& call : m_requests->Calls)
        if (call.Operation == "Summary") asked.push_back(call.Argument);
    // C is missing from the list because find has just given it a summary.
    EXPECT_THAT(asked, testing::ElementsAre("A", "B", "D"));
    // Tiers count from 1 at the root: A is 1, B is 2, C is 3. The tiers led include the alliance
    // itself, so C, which has no vassals, leads 1.
    EXPECT_EQ(c->CoalitionTier(), 3);
    EXPECT_EQ(c->TiersLead(), 1);
    EXPECT_FALSE(Flag(*c, "CanReceiveDirectSupport")) << "tier 3 of at most 3";
    const auto a = find("A");
    EXPECT_EQ(a->CoalitionTier(), 1);
    EXPECT_EQ(a->TiersLead(), 3);
    // The size counts the alliance itself and everything below it: A, B, C and D.
    EXPECT_EQ(a->CoalitionModel()->GetCoalitionSize(), 4);
    // A stands on tier 1 and has two vassals, so there is room both below it and beside them.
    EXPECT_TRUE(Flag(*a, "CanReceiveDirectSupport"));

    // The alliance that the player's alliance pledged to, named by its display name, is not offered again.
    auto own = Summary("E", "E name");
    // "A name" is the display name that find puts into A's summary. The pledge is matched by that
    // name, so a change to how find builds names would break this check.
    own->PledgeTargetAllianceName = "A name";
    auto subscription = Make<AllianceSubscriptionData>();
    subscription->Summary = own;
    m_services->EntityManager()->CreateEntity(EntityId("E"), nullptr, {subscription});
    m_services->EntityManager()->Update();
    // Nothing about A has changed since the check above; the difference comes from the player's
    // own summary in the entity store.
    EXPECT_FALSE(Flag(*find("A"), "CanReceiveDirectSupport"));

    // A player who does not lead sees no support offered.
    SetLocalPlayer("E", false);
    // D was not looked at before. On tier 2 and without vassals it has room, so the refusal comes
    // from the player not being a leader.
    EXPECT_FALSE(Flag(*find("D"), "CanReceiveDirectSupport"));
}

// The leader's name comes from the leader's summary: taken from the store when the leader is there, asked for once
// when not, and asked for again when the alliance names another leader.
TEST_F(AllianceScreens, TheLeaderIsNamedFromTheStoreOrFromTheOneRequestForTheirSummary) {
    auto known = Make<PlayerSummaryContentsData>();
    known->DisplayName = "Boss";
    auto component = Make<PlayerSummaryComponent>();
    component->Contents = known;
    // The leader's summary stands in the store before the alliance names the leader, which is what
    // makes a request needless.
    m_services->EntityManager()->CreateEntity(EntityId("boss"), nullptr, {component});
    m_services->EntityManager()->Update();
    const auto here = Shared("here");
    here->SetAllianceSummaryData(Summary("here", "HERE", "boss"));
    EXPECT_EQ(Text(*here, "LeaderName"), "Boss");
    EXPECT_THAT(m_players->Asked, testing::IsEmpty()) << "the leader in the store is not asked for";

    // The leader's own player model asks for the same summary: every request asks for the leader.
    const auto asked = [&] {
        // Returns a set, so that several requests for one player collapse into one id; the number
        // of requests depends on how many models ask.
        std::set<std::string> ids;
        for (const auto& [id, callback] : m_players->Asked) ids.insert(id.Str());
        return ids;
    };
    const auto away = Shared("away");
    away->SetAllianceSummaryData(Summary("away", "AWAY", "far"));
    EXPECT_THAT(asked(), testing::ElementsAre("far")) << "a summary that names its leader asks for the leader at once";
    // Compares with the count before the forced call instead of a fixed number, because the
    // leader's player model sends a request of its own.
    const size_t requests = m_players->Asked.size();
    away->FetchLeaderDetailsIfNeeded(true);
    EXPECT_EQ(m_players->Asked.size(), requests) << "one request in flight, even when forced";
    auto far = Make<PlayerSummaryContentsData>();
    far->DisplayName = "Far";
    // Each waiting callback is answered with the same contents. The list is emptied first, so the
    // check for new requests below starts from nothing.
    for (const auto& [id, callback] : std::exchange(m_players->Asked, {})) callback(id, far);
    EXPECT_EQ(Text(*away, "LeaderName"), "Far");
    // Not forced, and the answer has just come, so the model keeps what it has.
    away->FetchLeaderDetailsIfNeeded(false);
    EXPECT_THAT(m_players->Asked, testing::IsEmpty()) << "fresh";

    // The model holds a fresh leader, but it is the wrong one now: a changed leader id must win
    // over freshness.
    away->SetAllianceSummaryData(Summary("away", "AWAY", "next"));
    EXPECT_THAT(asked(), testing::Contains("next")) << "a new leader is asked for at once";
}

// Every summary pushed asks again, whatever their freshness, for the tree of the alliance's coalition once its node is
// made and for the applications of the player's own alliance; an alliance that leaves its coalition lets its tree go.
// The details say whether the alliance and its coalition take applications.
TEST_F(AllianceScreens, ASummaryPushedAsksAgainForTheCoalitionAndTheOwnApplications) {
    const auto own = Shared("ally");
    auto summary = Summary("ally", "ALLY");
    summary->CoalitionId = RuntimeEntityRef(EntityId("A"));
    // The first summary for the own alliance asks for the applications at once. The coalition is
    // only noted by its id, since there is no node yet to hold a tree.
    own->SetAllianceSummaryData(summary);
    ASSERT_EQ(m_requests->Count("Applications"), 1) << "the player's own alliance";
    EXPECT_EQ(m_requests->Count("Tree"), 0) << "no coalition node yet";
    EXPECT_EQ(Text(*own, "CoalitionID"), "A");
    m_requests->Take("Applications").Answer(Make<AllianceMembershipApplicationsViewData>());
    // From here on a pushed summary has a node to fill, so the next one also asks for the tree.
    own->CreateCoalitionModel();
    // The very same record is pushed again: what makes the model ask is the arrival of a summary,
    // not a difference in it.
    own->SetAllianceSummaryData(summary);
    EXPECT_EQ(m_requests->Count("Applications"), 1) << "fresh, and asked again all the same";
    ASSERT_EQ(m_requests->Count("Tree"), 1);
    m_requests->Take("Tree").Answer(Tree({"A", {{"ally", {}}}}));
    EXPECT_TRUE(own->CoalitionModel()->NodeData());

    // This summary has no coalition id, which is how a model learns that its alliance has left.
    auto left = Summary("ally", "ALLY");
    own->SetAllianceSummaryData(left);
    EXPECT_EQ(m_requests->Count("Tree"), 0) << "no coalition to ask for";
    EXPECT_EQ(Text(*own, "CoalitionID"), "");
    // The node itself remains, emptied of its tree, so whoever holds it does not lose it.
    EXPECT_FALSE(own->CoalitionModel()->NodeData());

    const auto other = Shared("other");
    other->SetAllianceSummaryData(Summary("other", "OTHR", "boss"));
    // The 1 is still the own alliance's request from before, which was not taken. One more for the
    // other alliance would make it 2.
    EXPECT_EQ(m_requests->Count("Applications"), 1) << "another alliance's applications are not asked for";
    auto details = Make<AllianceDetailsData>();
    details->Id = "other";
    details->DisplayName = "OTHR";
    // The two statuses are set to opposite values in both rounds. A flag read from the wrong one
    // of them would therefore fail in each round.
    for (const auto status : {AllianceMembershipStatus::Closed, AllianceMembershipStatus::Open}) {
        details->AllianceMembershipStatus = status;
        details->CoalitionMembershipStatus = status == AllianceMembershipStatus::Closed
                                                 ? CoalitionMembershipStatus::Open
                                                 : CoalitionMembershipStatus::Closed;
        other->SetAllianceDetailsData(details);
        EXPECT_EQ(Flag(*other, "IsClosed"), status == AllianceMembershipStatus::Closed);
        EXPECT_EQ(Flag(*other, "IsCoalitionMembershipClosed"), status != AllianceMembershipStatus::Closed);
    }
}

// An alliance's home is named by the display names of its sector's and planet's templates; one without a template
// shows nothing.
TEST_F(AllianceScreens, AnAlliancesHomeIsNamedByItsTemplates) {
    // Adds a template whose display name is the given text. "sec_gone" in the second case gets
    // none, so its lookup finds nothing.
    const auto named = [&](const char* name, const char* shown) {
        auto definition = Make<EntityTemplate>(name);
        definition->AddData<UIDisplayData>()->UIDisplayFields = Make<UIDisplayFieldsData>();
        definition->Current<UIDisplayData>()->UIDisplayFields->DisplayName = shown;
        m_database->AddDefinition(name, definition);
    };
    named("sec_home", "txt_sec_home");
    named("pln_home", "txt_pln_home");
    const auto alliance = Shared("other");
    for (const auto& [sector, node, sectorShown, nodeShown] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"sec_home", "pln_home", "txt_sec_home", "txt_pln_home"}, {"sec_gone", "", "", ""}}) {
        auto summary = Summary("other", "OTHR", "boss");
        summary->AllianceHome = Make<SpaceNodeLocationData>();
        summary->AllianceHome->SectorTemplate = sector;
        summary->AllianceHome->SpaceNodeTemplate = node;
        // Both summaries go to the same model. The second therefore also checks that the names of
        // the first home do not remain.
        alliance->SetAllianceSummaryData(summary);
        EXPECT_EQ(Text(*alliance, "HomeSector"), sectorShown) << sector;
        EXPECT_EQ(Text(*alliance, "HomePoi"), nodeShown) << node;
    }
}

// An alliance goes by its own call sign until the tree of its coalition has come; then by the coalition's first.
TEST_F(AllianceScreens, AnAllianceIsNamedAfterItsCoalitionOnceItsTreeHasCome) {
    AddTexts(*m_services, {{"txt_alliance_label", "Alliance"},
                           {"txt_alliance_name_in_place", "[{0}]"},
                           {"txt_alliance_call_sign_and_alliance_name", "[{0}] {1}"},
                           {"txt_coalition_and_alliance_callsign_format", "<{0}> [{1}]"},
                           {"txt_coalition_and_alliance_callsign_plus_alliance_name_format", "<{0}> [{1}] {2}"}});
    const auto b = Shared("B");
    b->SetAllianceSummaryData(Summary("B", "BRAV", "boss"));
    // No tree has come yet, so the name is made of the alliance's own call sign alone.
    EXPECT_EQ(b->CoalitionAndAllianceName(), "[BRAV]");
    // The key and the method of the same name differ: the method gives the short tag, and the key
    // adds a second part, here the text "Alliance" of the label.
    EXPECT_EQ(Text(*b, "CoalitionAndAllianceName"), "[BRAV] Alliance");
    b->CreateCoalitionModel();
    b->FetchCoalitionDetailsIfNeeded(nullptr, true);
    // The root A has "A name" as its display name, which the tree brings along. No summary for A
    // is needed to name the coalition.
    m_requests->Take("Tree").Answer(Tree({"A", {{"B", {}}}}));
    EXPECT_EQ(Text(*b, "CoalitionAndAllianceTag"), "<A name> [BRAV]");
    EXPECT_EQ(Text(*b, "CoalitionAndAllianceName"), "<A name> [BRAV] Alliance");
    EXPECT_EQ(b->CoalitionAndAllianceName(), "<A name> [BRAV]") << "the call sign, not the name with its label";
}

// The tiers that the player's own alliance leads count against the 3 of a coalition: an alliance that leads another
// may not support even the top of another coalition, one that leads only itself may.
TEST_F(AllianceScreens, SupportCountsTheTiersThatThePlayersOwnAllianceLeads) {
    SetLocalPlayer("E", true);
    // Gives a model its summary and then its tree. Each call forces a fetch, so a second call for
    // the same alliance replaces the tree it had.
    const auto answered = [&](const char* id, const Ref<CoalitionTreeNodeData>& tree) {
        const auto alliance = Shared(id);
        alliance->SetAllianceSummaryData(Summary(id, (std::string(id) + " name").c_str(), "boss"));
        alliance->CreateCoalitionModel();
        alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
        m_requests->Take("Tree").Answer(tree);
        return alliance;
    };
    // The alliance to be supported is at tier 1 of its coalition. If the own alliance leads 2
    // tiers the sum is 3, which is refused; if it leads only itself the sum is 2, which is
    // allowed.
    const struct {
        Ref<CoalitionTreeNodeData> Own;
        int TiersLead;
        bool CanReceive;
    } cases[] = {{Tree({"E", {{"F", {}}}}), 2, false}, {Tree({"E", {}}), 1, true}};
    for (const auto& each : cases) {
        // The own alliance's tree has to be in its model before the flag of A is read, because the
        // rule looks up the tiers led there.
        EXPECT_EQ(answered("E", each.Own)->TiersLead(), each.TiersLead);
        const auto top = answered("A", Tree({"A", {{"B", {}}}}));
        EXPECT_EQ(top->CoalitionTier(), 1);
        // A's tree is the same in both rounds, so the result changes with the own alliance alone.
        EXPECT_EQ(Flag(*top, "CanReceiveDirectSupport"), each.CanReceive)
            << "the own alliance leads " << each.TiersLead;
    }
}

// The settings allow 4 vassals an alliance and 3 tiers a coalition. The player leads E.
TEST_F(AllianceScreens, SupportStopsAtTheVassalCapOnAPatronLoopAndAtTheOwnAllianceAndABranchWithoutARootTakesIt) {
    SetLocalPlayer("E", true);
    const auto answered = [&](const char* id, const Ref<CoalitionTreeNodeData>& tree) {
        const auto alliance = Shared(id);
        alliance->SetAllianceSummaryData(Summary(id, (std::string(id) + " name").c_str(), "boss"));
        alliance->CreateCoalitionModel();
        alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
        m_requests->Take("Tree").Answer(tree);
        return alliance;
    };
    // The same leaf, with the same id, is used several times over: for the cap it is the number of
    // vassals that matters, not who they are.
    const TreeSpec leaf{"v", {}};
    // Three vassals leave one of the 4 places free, and the fourth fills it. Under A the tiers led
    // are 2 in both cases, A and its leaves, so only the count decides. The loop case has free
    // places and is refused because the root is the player's own alliance.
    const struct {
        const char* id;
        Ref<CoalitionTreeNodeData> tree;
        bool canReceive;
        int tier, tiersLead;
    } cases[] = {
        {"A", Tree({"A", {leaf, leaf, leaf}}), true, 1, 2},
        {"A", Tree({"A", {leaf, leaf, leaf, leaf}}), false, 1, 2},
        // The player's own alliance heads the tree, so supporting F would make a loop.
        {"F", Tree({"E", {{"F", {}}}}), false, 2, 1},
        // A branch without a root: the alliance stands alone again.
        {"A", nullptr, true, 0, 0},
        {"E", nullptr, false, 0, 0},
    };
    // The cases run on shared models, so the case without a tree for A follows one with four
    // vassals. Its tier of 0 shows that the old tree was dropped.
    for (const auto& each : cases) {
        const auto alliance = answered(each.id, each.tree);
        // A null tree has no vassals to count, so -1 marks it in the message.
        const std::string label =
            fmt::format("{} of {} vassals", each.id, each.tree ? CountOf(each.tree->Vassals) : -1);
        EXPECT_EQ(Flag(*alliance, "CanReceiveDirectSupport"), each.canReceive) << label;
        // A tier of 0 stands for having no place in a tree; with a tree the counting starts at 1.
        EXPECT_EQ(alliance->CoalitionTier(), each.tier) << label;
        EXPECT_EQ(alliance->TiersLead(), each.tiersLead) << label;
    }

    // A node given no record shows the empty alliance, and none of the vassals it had.
    const auto a = answered("A", Tree({"A", {{"B", {{"C", {}}}}}}));
    const auto node = a->CoalitionModel();
    // Confirms that A, B and C were there, so that the drop to 1 below means something.
    ASSERT_EQ(node->GetCoalitionSize(), 3);
    node->SetData(nullptr);
    // An empty node still counts itself, so the size goes back to 1 and not to 0.
    EXPECT_EQ(node->GetCoalitionSize(), 1);
    EXPECT_EQ(node->TryGetModel<ListModelCollection>(String("VassalAlliances"))->Count(), 0);
    EXPECT_EQ(node->TryGetModel<PrimitiveModel>(String("AllianceName"))->AsString(), "");
    // Either result is accepted: a proxy that refers to no alliance, or one that refers to the
    // empty alliance. The null check comes first and keeps the second half from using a null
    // model.
    const auto shown = node->TryGetModel<ProxyModel>(String("Alliance"))->TryCastReferencedModel<AllianceModel>();
    EXPECT_TRUE(!shown || shown->AllianceId().IsEmpty()) << "the shared empty alliance";
}

// Members run from the largest contribution down; a row reused for another player shows that player under its first
// name; an applicant's contribution keeps its fraction.
TEST_F(AllianceScreens, MemberRowsRunFromTheLargestContributionAndARowShownAgainKeepsWhatItCan) {
    const auto member = [](const char* id, float contribution) {
        auto entry = Make<MemberEntryData>();
        entry->Id = RuntimeEntityRef(EntityId(id));
        entry->FleContribution = contribution;
        return entry;
    };
    const auto alliance = Shared("ally");
    // The tests that read member rows from a shared model call this before the details arrive. It
    // has to come first, since the rows are read straight after the details are set.
    alliance->ForceMembersUpdate();
    auto details = Make<AllianceDetailsData>();
    details->Id = "ally";
    details->LeaderId = RuntimeEntityRef(EntityId("me"));
    details->Members = {member("a", 10), member("b", 30), member("c", 20)};
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    alliance->SetAllianceDetailsData(details);
    const auto rows = alliance->TryGetModel<ListModelCollection>("AllianceMembers");
    std::vector<String> order;
    for (int i = 0; i < rows->Count(); ++i) order.push_back(rows->Item(i).As<AllianceMemberModel>()->PlayerId().Id());
    // The contributions are 30, 20 and 10, given in the order 10, 30, 20, so neither the given
    // order nor its reverse would pass.
    EXPECT_THAT(order, testing::ElementsAre("b", "c", "a"));

    // A row made directly, outside a list, to test Update on its own.
    const auto row = Make<AllianceMemberModel>(member("a", 10), *m_shared);
    const auto first = row->PlayerProxyModel()->ReferencedModel();
    // After this the row belongs to "z": the id, the player model and the contribution follow, and
    // the name alone stays as it was made.
    row->Update(member("z", 5), *m_shared);
    EXPECT_EQ(row->Name(), "a");
    EXPECT_EQ(row->PlayerId(), EntityId("z"));
    EXPECT_NE(row->PlayerProxyModel()->ReferencedModel(), first);
    EXPECT_EQ(row->TryGetModel<FloatModel>("Contribution")->Get(), 5.0f);

    auto application = Make<AllianceMembershipApplicationData>();
    application->PlayerId = "bob";
    // Half a point can be held exactly by a float, so the comparison below needs no tolerance.
    application->Contribution = 1234.5;
    const auto applicant = Make<AllianceApplicationModel>(application, *m_shared);
    for (const char* key : {"Contribution", "ContributionKNotation"})
        EXPECT_EQ(applicant->TryGetModel<FloatModel>(key)->Get(), 1234.5f) << key;

    const auto bare = NamedModelCollection::Create("bare");
    // This comparer refuses a model that is no member row. The coalition boards' comparer is more
    // lenient and puts foreign models after its own rows.
    EXPECT_THROW(MemberContributionComparer().Compare(bare, row), InvalidOperationError);

    // A coalition application's score drops the fraction toward zero, and holds a contribution past its range.
    const std::pair<double, int64_t> scores[] = {
        {99.9, 99}, {-0.5, 0}, {1e300, std::numeric_limits<int64_t>::max()}, {UnsetDouble, 0}};
    // 99.9 becomes 99 and -0.5 becomes 0, so the cut goes toward zero and not down. 1e300 does not
    // fit into 64 bits and is held at the largest value, and a contribution that was not set
    // scores 0.
    for (const auto& [contribution, score] : scores) {
        auto data = Make<CoalitionApplicationData>();
        data->Contribution = contribution;
        const auto entry = Make<CoalitionApplicationEntryModel>(data);
        EXPECT_EQ(entry->TryGetModel<LongModel>("Score")->Get(), score) << contribution;
    }
}

TEST_F(AllianceScreens, OnlyTheLeaderOfTheOwnAllianceMayKickOrPromoteAndNeverThemselves) {
    /// Which members of the shown alliance the local player (in "ally") may manage.
    const auto manageable = [&](const char* allianceId, const char* leader) {
        const auto alliance = Shared(allianceId);
        // Asked for in each call, as each call sets up the rows anew.
        alliance->ForceMembersUpdate();
        auto details = Make<AllianceDetailsData>();
        details->Id = allianceId;
        details->LeaderId = RuntimeEntityRef(EntityId(leader));
        for (const char* member : {"me", "bob"}) {
            auto entry = Make<MemberEntryData>();
            entry->Id = RuntimeEntityRef(EntityId(member));
            details->Members.push_back(entry);
        }
        // The leader is named in both records, which must agree; the case at the end changes the
        // summary alone.
        alliance->SetAllianceSummaryData(Summary(allianceId, "NAME", leader));
        alliance->SetAllianceDetailsData(details);
        const auto rows = alliance->TryGetModel<ListModelCollection>("AllianceMembers");
        std::vector<String> names;
        for (int i = 0; i < rows->Count(); ++i) {
            const auto row = rows->Item(i).As<AllianceMemberModel>();
            // Collects the ids of the rows with buttons, so one comparison covers both who has
            // them and who has not.
            if (Flag(*row, "CanBeManaged")) names.push_back(row->PlayerId().Id());
        }
        return names;
    };
    // The fixture made the player without the leader permission, yet the buttons show: for these
    // rows it is the alliance's leader id that counts.
    EXPECT_THAT(manageable("ally", "me"), testing::ElementsAre("bob")) << "the leader manages the others only";
    EXPECT_THAT(manageable("ally", "bob"), testing::IsEmpty()) << "an ordinary member manages nobody";
    // The player is named as the leader of "other" here but belongs to "ally", so being the leader
    // is not enough without membership.
    EXPECT_THAT(manageable("other", "me"), testing::IsEmpty()) << "nor does anyone in another alliance";

    // Once the leadership was handed over, the new summary takes the buttons away.
    manageable("ally", "me");
    const auto alliance = Shared("ally");
    // No new details come, so the rows are the same ones as before and must have their flags
    // changed in place.
    alliance->SetAllianceSummaryData(Summary("ally", "NAME", "bob"));
    const auto rows = alliance->TryGetModel<ListModelCollection>("AllianceMembers");
    for (int i = 0; i < rows->Count(); ++i) EXPECT_FALSE(Flag(*rows->Item(i), "CanBeManaged"));
}

// The leadership is not offered to a member under the age limit: the screen says so and sends nothing, while an adult
// member is asked about first. Each answer to a promotion or a kick says how it went.
TEST_F(AllianceScreens, AMemberUnderTheAgeLimitCannotBeMadeLeaderAndEachAnswerToAPromotionOrAKickSaysHowItWent) {
    SetLocalPlayer("ally", true);
    // Bob's summary is put into the entity store, where the age can be read without a request.
    auto bob = Make<PlayerSummaryComponent>();
    bob->Contents = Make<PlayerSummaryContentsData>();
    bob->Contents->DisplayName = "Bob";
    bob->Contents->IsUnderage = true;
    const auto entities = m_services->EntityManager();
    const auto bobEntity = entities->CreateEntity(EntityId("bob"), nullptr, {bob});
    entities->Update();
    auto members = Make<AllianceMembersUIDataProvider>();
    members->Initialize(*m_services);
    // The screen shows the player's own alliance through a proxy; the test fills the model behind
    // it directly instead of answering requests.
    const auto alliance = members->TryGetModel<ProxyModel>("Alliance")->TryCastReferencedModel<AllianceModel>();
    auto details = Make<AllianceDetailsData>();
    details->Id = "ally";
    details->LeaderId = RuntimeEntityRef(m_me);
    for (const char* member : {"me", "bob"}) {
        auto entry = Make<MemberEntryData>();
        entry->Id = RuntimeEntityRef(EntityId(member));
        details->Members.push_back(entry);
    }
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    alliance->SetAllianceDetailsData(details);
    const auto rows = alliance->TryGetModel<ListModelCollection>("AllianceMembers");
    // Both members have the same contribution, so their order is not taken for granted and Bob's
    // row is searched for.
    int row = -1;
    for (int i = 0; i < rows->Count(); ++i) {
        if (rows->Item(i).As<AllianceMemberModel>()->PlayerId() == EntityId("bob")) row = i;
    }
    // Stops here if the row is missing, or the key below would be built with the index -1.
    ASSERT_GE(row, 0);
    const auto key = UIDataKey::CreateDataKey(Format("Alliance.AllianceMembers[{0}]", row));

    // The action counts as handled although it is refused; the refusal shows in the box, which has
    // the error and not the question.
    ASSERT_TRUE(members->HandleDataAction(*key, "Promote"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_promote_general");
    m_popups->Reset();

    // The age is changed on the entity after the screen was filled. The second press sees it, so
    // the age is looked up at each press.
    bobEntity->Modify<PlayerSummaryComponent>()->Contents->IsUnderage = false;
    entities->Update();
    ASSERT_TRUE(members->HandleDataAction(*key, "Promote"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_alliance_transferleadership_title");
    // The request goes out with the confirmation and not with the press itself.
    Confirm();
    EXPECT_EQ(m_requests->Count("Promote"), 1);
    // Drops the promotion that was just sent, or the first Take below would find it in place of
    // the one it means to answer.
    m_requests->Calls.clear();

    // Each answer to a promotion or a kick, confirmed first, says how it went; a request that fails says so too.
    const auto answer = [&](const char* action, const char* request, const std::function<Ref<Object>()>& result) {
        // Three boxes may be open one after another: one left from the case before, the question,
        // and the message. Each is cleared before the next is expected, so Front at the end is the
        // message for the answer.
        m_popups->Reset();
        EXPECT_TRUE(members->HandleDataAction(*key, action));
        Confirm();
        m_popups->Reset();
        auto call = m_requests->Take(request);
        EXPECT_EQ(call.Argument, "bob");
        // Without a function there is no record, and the request is failed instead of answered.
        if (const auto record = result ? result() : nullptr) {
            call.Answer(record);
        } else {
            call.Fail();
        }
        m_requests->Calls.clear();
        // No box is returned as an empty text, which is what the tables expect for a success.
        return m_popups->Open.IsEmpty() ? String("") : String(m_popups->Front().Message.Text);
    };
    // Each outcome of the answer, and an answer with none, says its own message.
    const auto answers = [&](const char* action, const auto& table, const auto& record) {
        for (const auto& [outcome, message] : table) {
            // The action's name on the screen and the operation's name in the request list are the
            // same word for both tables, so it is passed for both. The outcome is captured by
            // value, and only when there is one.
            EXPECT_EQ(
                answer(action, action,
                       outcome ? std::function<Ref<Object>()>([&record, value = *outcome] { return record(value); })
                               : nullptr),
                message)
                << action;
        }
    };
    using Promotion = AlliancePromoteResultData::PromotionResultEnum;
    // The last entry has no outcome and fails the request, which shows the same general text as an
    // unknown error.
    const std::pair<std::optional<Promotion>, const char*> promotions[] = {
        {Promotion::Success, ""},
        {Promotion::PlayerDoesNotHaveAlliance, "txt_err_promote_player_does_not_have_alliance"},
        {Promotion::PlayerNotAuthorized, "txt_err_promote_player_not_authorized"},
        {Promotion::TargetNotInAlliance, "txt_err_promote_target_not_in_alliance"},
        {Promotion::UnknownError, "txt_err_promote_general"},
        {std::nullopt, "txt_err_promote_general"}};
    // Makes an answer of the type that a promotion expects. The lambda for kicks does the same
    // with its own type, and that is why the shared code takes it as a parameter.
    answers("Promote", promotions, [](Promotion outcome) {
        auto result = Make<AlliancePromoteResultData>();
        result->PromotionResult = outcome;
        return Ref<Object>(result);
    });
    using Kick = AllianceKickResultData::AllianceKickOutcomeEnum;
    // The success shows no box, though the question before it did: the first box was cleared after
    // it was confirmed.
    const std::pair<std::optional<Kick>, const char*> kicks[] = {
        {Kick::Success, ""},
        {Kick::MissingPermission, "txt_err_kick_alliance_missing_permission"},
        {Kick::AllianceLeaderCannotLeave, "txt_err_kick_alliance_leader_cannot_leave"},
        {std::nullopt, "txt_err_kick_alliance_general"}};
    answers("Kick", kicks, [](Kick outcome) {
        auto result = Make<AllianceKickResultData>();
        result->AllianceKickOutcome = outcome;
        return Ref<Object>(result);
    });
    members->Dispose();
}

// The leader approves or declines an application from its row without being asked: a refusal says why, and whatever
// the server answered the alliance's applications are fetched again; a request that fails only says so.
// "ViewCoalition" opens the coalition of the alliance shown.
TEST_F(AllianceScreens, AnApplicationIsApprovedOrDeclinedFromItsRowAndTheApplicationsAreFetchedAgain) {
    SetLocalPlayer("ally", true);
    auto members = Make<AllianceMembersUIDataProvider>();
    members->Initialize(*m_services);
    const auto alliance = members->TryGetModel<ProxyModel>("Alliance")->TryCastReferencedModel<AllianceModel>();
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    // The summary just pushed has already asked for the own alliance's applications. The forced
    // fetch joins that request, so one answer serves both.
    alliance->FetchAllianceMembershipApplicationsIfNeeded(true);
    auto view = Make<AllianceMembershipApplicationsViewData>();
    auto application = Make<AllianceMembershipApplicationData>();
    application->PlayerId = "bob";
    view->Applications = {application};
    m_requests->Take("Applications").Answer(view);
    ASSERT_EQ(alliance->TryGetModel<ListModelCollection>("AllianceMembershipApplications")->Count(), 1);
    // The press comes from the player shown inside the row, so the key goes one step deeper than
    // the row. The screen must find the application from there.
    const auto key = *UIDataKey::CreateDataKey("Alliance.AllianceMembershipApplications[0].Player");

    using enum AllianceOperationStatus;
    const struct {
        const char* Action;
        const char* Request;
        std::optional<AllianceOperationStatus> Answer;  // None: the request fails.
        const char* Error;
    } cases[] = {
        {"AllianceApplicationDecline", "Decline", Success, ""},
        {"AllianceApplicationDecline", "Decline", ApplicationNotFound, "txt_err_alliance_application_not_found"},
        {"AllianceApplicationDecline", "Decline", UnknownError, "txt_err_decline_alliance_application_general"},
        {"AllianceApplicationDecline", "Decline", std::nullopt, "txt_err_decline_alliance_application_general"},
        {"AllianceApplicationApprove", "Approve", Success, ""},
        {"AllianceApplicationApprove", "Approve", UnknownError, "txt_err_approve_alliance_application_general"},
        {"AllianceApplicationApprove", "Approve", std::nullopt, "txt_err_approve_alliance_application_general"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("{0} {1}", c.Action, c.Error));
        // Drops requests left from the case before, so that the count of application fetches at
        // the end starts from 0.
        m_requests->Calls.clear();
        m_popups->Reset();
        ASSERT_TRUE(members->HandleDataAction(key, c.Action));
        EXPECT_EQ(m_popups->Open.Count(), 0) << "no confirmation";
        // The request is there without pressing a box first, unlike a promotion or a kick.
        const auto call = m_requests->Take(c.Request);
        EXPECT_EQ(call.Argument, "bob");
        if (c.Answer) {
            auto result = Make<AllianceApplicationReviewResultData>();
            result->ApprovalResult = *c.Answer;
            call.Answer(result);
        } else {
            call.Fail();
        }
        // A case expects a box exactly when it names a text; on success the number must be 0.
        ASSERT_EQ(m_popups->Open.Count(), String(c.Error).IsNullOrEmpty() ? 0 : 1);
        if (m_popups->Open.Count() == 1) EXPECT_EQ(m_popups->Front().Message.Text, c.Error);
        // A refusal also brings a new fetch, since the list on the screen may be out of date. If
        // the request failed, nothing is known to have changed.
        ASSERT_EQ(m_requests->Count("Applications"), c.Answer ? 1 : 0) << "fetched again after an answer";
        // The same list is given again, so the row at index 0 is back for the next case. After a
        // failure the row was not touched.
        if (c.Answer) m_requests->Take("Applications").Answer(view);
    }

    // The screen's coalition button opens the coalition of the alliance shown, or the alliance alone outside one.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    // The recorder was registered after the screen had been opened, so the screen has to look the
    // service up when the button is pressed.
    ASSERT_TRUE(members->HandleDataAction(*UIDataKey::CreateDataKey("Alliance"), "ViewCoalition"));
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("open_coalition_menu"));
    EXPECT_EQ(navigation->PropertyBlock()->GetProperty("SelectedCoalition")->AsString(), "AllianceOnly");
    auto inCoalition = Summary("ally", "ALLY");
    // The coalition is named by "top", an alliance other than the one shown, so the check below
    // can tell which of the two ids is passed on.
    inCoalition->CoalitionId = RuntimeEntityRef(EntityId("top"));
    alliance->SetAllianceSummaryData(inCoalition);
    ASSERT_TRUE(members->HandleDataAction(*UIDataKey::CreateDataKey("Alliance"), "ViewCoalition"));
    EXPECT_EQ(navigation->PropertyBlock()->GetProperty("SelectedCoalition")->AsString(), "ally")
        << "the coalition is opened on the alliance shown";
    members->Dispose();
}

// A member taken off the alliance leaves its row; a player who is no member leaves the rows as they are.
TEST_F(AllianceScreens, RemovingAMemberTakesItsRowOnly) {
    SetLocalPlayer("ally", true);
    const auto alliance = Shared("ally");
    alliance->ForceMembersUpdate();
    auto details = Make<AllianceDetailsData>();
    details->Id = "ally";
    details->LeaderId = RuntimeEntityRef(m_me);
    for (const char* member : {"me", "bob", "cy"}) {
        auto entry = Make<MemberEntryData>();
        entry->Id = RuntimeEntityRef(EntityId(member));
        details->Members.push_back(entry);
    }
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    alliance->SetAllianceDetailsData(details);
    const auto rows = alliance->TryGetModel<ListModelCollection>("AllianceMembers");
    // Reads the ids from the live collection at each call, so that the same lambda shows the rows
    // before and after a removal.
    const auto ids = [&] {
        std::vector<String> shown;
        for (int i = 0; i < rows->Count(); ++i)
            shown.push_back(rows->Item(i).As<AllianceMemberModel>()->PlayerId().Id());
        // The three members have equal contributions, so the ids are sorted to keep the test free
        // of the order among them.
        std::ranges::sort(shown);
        return shown;
    };
    ASSERT_THAT(ids(), testing::ElementsAre("bob", "cy", "me"));
    // No new details are pushed: the row has to go from the list that is already shown.
    alliance->RemoveMember(EntityId("bob"));
    EXPECT_THAT(ids(), testing::ElementsAre("cy", "me"));
    alliance->RemoveMember(EntityId("nobody"));
    EXPECT_THAT(ids(), testing::ElementsAre("cy", "me"));
}

// The members counted are those of the newer record: a list's summary that came after the details, as after a
// member left, counts one fewer than the details of before; details that come later count again.
TEST_F(AllianceScreens, TheMembersCountedAreThoseOfTheNewerOfTheSummaryAndTheDetails) {
    // Makes details with the given members. Their number is not stored anywhere; it is the length
    // of the list.
    const auto details = [](std::initializer_list<const char*> members) {
        auto made = Make<AllianceDetailsData>();
        made->Id = "ally";
        made->LeaderId = RuntimeEntityRef(EntityId("me"));
        for (const char* member : members) {
            auto entry = Make<MemberEntryData>();
            entry->Id = RuntimeEntityRef(EntityId(member));
            made->Members.push_back(entry);
        }
        return made;
    };
    // A summary carries just a number and not the members, so the two records can disagree.
    const auto summary = [](int members) {
        auto made = Summary("ally", "ALLY");
        made->MemberCount = members;
        return made;
    };
    const auto counted = [](const Ref<AllianceModel>& alliance) {
        return alliance->TryGetModel<PrimitiveModel>("AllianceMembersCount")->AsInt();
    };
    // The records have no time of their own here. The model must note the server time at which
    // each was set, so the test moves the clock by hand.
    auto& clock = ServerTimeUtil::Instance();
    clock.UpdateServerTime(1'000'000);
    const auto alliance = Shared("ally");
    // Both records are set at the same time and agree on 2, so it does not matter here which of
    // them is used.
    alliance->SetAllianceSummaryData(summary(2));
    alliance->SetAllianceDetailsData(details({"me", "bob"}));
    EXPECT_EQ(counted(alliance), 2);

    // The clock moves on by 5000 before the next summary, which makes that summary the newer
    // record.
    clock.UpdateServerTime(1'005'000);
    alliance->SetAllianceSummaryData(summary(1));
    EXPECT_EQ(counted(alliance), 1) << "bob left since the details came";

    // Again later by 5000. The details now name three members, while the summary that they replace
    // as the newer record says 1.
    clock.UpdateServerTime(1'010'000);
    alliance->SetAllianceDetailsData(details({"me", "bob", "ann"}));
    EXPECT_EQ(counted(alliance), 3);
}

TEST_F(AllianceScreens, AnAllianceCanBeJoinedWhileItHasRoomAndIsOfThePlayersFaction) {
    auto settings = Make<AllianceSettingsData>();
    // The limit comes from a constants definition that is added to the database before the first
    // alliance model is made.
    settings->MaxMembersPerAlliance = 30;
    auto constants = Make<EntityTemplate>("shared_constants");
    constants->AddData<AllianceSettingsConstantsData>()->AllianceSettings = settings;
    m_database->AddDefinition("shared_constants", constants);
    // One place below the limit may be joined, the limit itself and anything above it may not. The
    // last case has room but belongs to the other faction, as the local player is of the Dominion.
    const struct {
        int members;
        const char* faction;
        bool joinable;
    } cases[] = {{29, "Dominion", true}, {30, "Dominion", false}, {31, "Dominion", false}, {29, "Insurgency", false}};
    for (const auto& c : cases) {
        auto summary = Summary("other", "OTHER", "bob");
        summary->MemberCount = c.members;
        summary->Faction = c.faction;
        // One shared model serves the four cases, and the flag has to follow each summary that is
        // pushed.
        const auto alliance = Shared("other");
        alliance->SetAllianceSummaryData(summary);
        EXPECT_EQ(Flag(*alliance, "AllianceCanBeJoined"), c.joinable) << c.members << " " << c.faction;
    }
}

// The form's two option lists are the policies by position: the first is open, the second closed.
TEST_F(AllianceScreens, TheFormSendsThePoliciesChosenAndAnEditStartsFromTheAlliancesOwn) {
    // Gives the chosen positions of the two lists, the alliance's own first and the coalition's
    // second.
    const auto policies = [](IUIDataProvider& form) {
        const auto index = [&](const char* list) {
            return form.TryGetModel(*UIDataKey::CreateDataKey(fmt::format("CreateEditAlliance.{}", list)))
                ->Cast<SelectionListModel>()
                ->SelectedIndex();
        };
        return std::pair(index("AllianceMembershipStatus"), index("CoalitionMembershipStatus"));
    };
    const auto form = [&] {
        auto made = Make<AllianceCreateEditDataProvider>();
        made->Initialize(*m_services);
        return made;
    };
    // Returns nothing, as it must: ASSERT_TRUE leaves the function with a plain return, which a
    // lambda that gives a value could not use. A failure here ends the lambda and not the test.
    const auto send = [](IUIDataProvider& shown) {
        ASSERT_TRUE(shown.HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance"), "CreateEditAlliance"));
    };

    SetLocalPlayer("", false);
    // Set directly because SetLocalPlayer leaves this field alone on an existing player. The form
    // reads it to decide between creating and editing.
    m_services->EntityManager()->GetEntity(m_me)->Current<PlayerSummaryComponent>()->Alliance = "";
    const auto create = form();
    EXPECT_EQ(policies(*create), std::pair(0, 0));
    // The first list is moved to position 1 and the second left at 0. The body sent must then be
    // closed for members and open for the coalition, so swapped lists would be noticed.
    ASSERT_TRUE(create->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance.AllianceMembershipStatus"),
                                         "Set", {Value(1)}));
    send(*create);
    // The body is set when the create request is sent, so a null here means that the form sent
    // nothing.
    ASSERT_TRUE(m_requests->Created);
    EXPECT_EQ(m_requests->Created->AllianceMembershipStatus, AllianceMembershipStatus::Closed);
    EXPECT_EQ(m_requests->Created->CoalitionMembershipStatus, CoalitionMembershipStatus::Open);
    create->Dispose();

    // The leader of a closed alliance that takes pledges only by application edits its description: both stay closed.
    SetLocalPlayer("ally", true);
    // With an alliance named here the form opens for editing.
    m_services->EntityManager()->GetEntity(m_me)->Current<PlayerSummaryComponent>()->Alliance = "ally";
    auto subscription = Make<AllianceSubscriptionData>();
    subscription->Summary = Summary("ally", "ALLY");
    subscription->Summary->Description = "Old words";
    // The description comes from the summary and the two policies from the details. The form needs
    // both records of the subscription to start from the alliance as it is.
    subscription->Details = Make<AllianceDetailsData>();
    subscription->Details->AllianceMembershipStatus = AllianceMembershipStatus::Closed;
    subscription->Details->CoalitionMembershipStatus = CoalitionMembershipStatus::Closed;
    m_services->EntityManager()->CreateEntity(EntityId("ally"), nullptr, {subscription});
    m_services->EntityManager()->Update();
    const auto edit = form();
    // Position 1 is closed in both lists, so an edit does not start from the defaults that a new
    // alliance gets.
    EXPECT_EQ(policies(*edit), std::pair(1, 1));
    EXPECT_EQ(Text(*edit, "CreateEditAlliance.Description"), "Old words");
    EXPECT_EQ(Text(*edit, "CreateEditAlliance.CoalitionOpenClosedMessage"),
              "txt_guild__coalition_permission_private_message");
    // The description is the one field touched. Both policies must still be sent, with the values
    // that the form was opened with.
    ASSERT_TRUE(edit->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance.Description"), "Modify",
                                       {Value(String("New words"))}));
    send(*edit);
    ASSERT_TRUE(m_requests->Updated);
    // An update is addressed to an existing alliance, so its id goes with the request; a create
    // has an empty argument.
    EXPECT_EQ(m_requests->Take("Update").Argument, "ally");
    EXPECT_EQ(m_requests->Updated->Description, "New words");
    EXPECT_EQ(m_requests->Updated->AllianceMembershipStatus, AllianceMembershipStatus::Closed);
    EXPECT_EQ(m_requests->Updated->CoalitionMembershipStatus, CoalitionMembershipStatus::Closed);
    edit->Dispose();
}

// The form takes the tag in capitals, leaves out of the description what lies above the basic plane (the server's text
// cannot hold it), and says whether the coalition takes pledges from anyone.
TEST_F(AllianceScreens, TheFormCapitalisesTheTagDropsEmojiAndSaysWhetherTheCoalitionIsOpen) {
    SetLocalPlayer("", false);
    m_services->EntityManager()->GetEntity(m_me)->Current<PlayerSummaryComponent>()->Alliance = "";
    // Registered before the form is opened, as the limits for the tag shown in the hint come from
    // this service.
    m_services->Register<INameValidationService>(
        Make<NameValidationService>(m_services->GetProvider<ISharedConstantsService>()));
    // The second text would show a range such as "3-5". The tag has one allowed length, so the
    // form has to use the number alone and the range text stays unused.
    AddTexts(*m_services, {{"txt_alliances_name_hint", "{0} letters"}, {"txt_alliances_name_hint_lengths", "{0}-{1}"}});
    const auto form = Make<AllianceCreateEditDataProvider>();
    form->Initialize(*m_services);
    EXPECT_EQ(Text(*form, "CreateEditAlliance.TagHint"), "4 letters") << "a tag of one length names that length";
    // Sends typed text to the form as an input box would. These actions belong to the form as a
    // whole and not to the single fields.
    const auto type = [&](const char* action, const char* text) {
        EXPECT_TRUE(
            form->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance"), action, {Value(String(text))}));
    };
    type("SetNewAllianceName", "wren");
    EXPECT_EQ(Text(*form, "CreateEditAlliance.AllianceName"), "WREN");
    // Both characters take four bytes in UTF-8, which is the mark of those above the basic plane.
    type("SetNewAllianceDescription", "\xF0\x9F\x9A\x80\xF0\x9F\x8C\x9F");
    EXPECT_EQ(Text(*form, "CreateEditAlliance.Description"), "") << "emoji alone leave nothing";
    // The accented letter takes two bytes and the currency sign three, so both stay. Only the
    // emoji goes: the blanks on either side of it remain, which leaves two in a row after "Fly".
    type("SetNewAllianceDescription", "Fly \xF0\x9F\x9A\x80 far, caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(Text(*form, "CreateEditAlliance.Description"), "Fly  far, caf\xC3\xA9 \xE2\x82\xAC");

    // Chooses a position in the coalition list and gives back the message that the form shows for
    // it.
    const auto coalition = [&](int index) {
        EXPECT_TRUE(form->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance.CoalitionMembershipStatus"),
                                           "Set", {Value(index)}));
        return Text(*form, "CreateEditAlliance.CoalitionOpenClosedMessage");
    };
    // Closed is tried first and open second, so the message is seen to change in both directions
    // from the open start.
    EXPECT_EQ(coalition(1), AllianceCreateEditDataProvider::COALITION_CLOSED_MESSAGE);
    EXPECT_EQ(coalition(0), AllianceCreateEditDataProvider::COALITION_OPEN_MESSAGE);
    form->Dispose();
}

TEST_F(AllianceScreens, EveryAnswerToTheFormOpensTheAlliancesPageOrSaysWhatWentWrong) {
    const auto navigation = Make<RecordingNavigation>();
    m_services->Register<INavigationService>(navigation);
    AddTexts(*m_services, {{"txt_err_create_alliance_duplicate_name", "{0} is taken"},
                           {"txt_err_join_alliance_general", "{0} could not be founded"},
                           {"txt_err_create_blacklisted_name", "Not that name"},
                           {"txt_err_create_alliance_blacklisted_desc", "Not that description"},
                           {"txt_err_update_blacklisted_description", "Not that new description"},
                           {"txt_err_update_not_leader", "Only the leader"},
                           {"txt_err_update_alliance_general", "{0} could not be changed"}});
    using Created = AllianceCreationResultData::AllianceCreationOutcomeEnum;
    using Updated = UpdateAllianceResultData::UpdateAllianceOutcomeEnum;
    // The outcomes are kept as integers because creating and editing have different enums and
    // share one table. 9 is no outcome of either enum used here; it must fall back to the general
    // text and not be taken for a success.
    const struct {
        bool Edit;
        std::optional<int> Outcome;  // none: the request failed
        const char* Message;         // null: the alliance's page opens
    } cases[] = {{false, int(Created::Success), nullptr},
                 {false, int(Created::DuplicateName), "WREN is taken"},
                 {false, int(Created::PlayerAlreadyInSomeAlliance), "WREN could not be founded"},
                 {false, int(Created::BlacklistedName), "Not that name"},
                 {false, int(Created::BlacklistedDescription), "Not that description"},
                 {false, int(Created::InvalidName), "Not that name"},
                 {false, int(Created::PlayerIsUnderage), "WREN could not be founded"},
                 {false, 9, "WREN could not be founded"},
                 {false, std::nullopt, "WREN could not be founded"},
                 {true, int(Updated::Success), nullptr},
                 {true, int(Updated::BlacklistedDescription), "Not that new description"},
                 {true, int(Updated::NotLeader), "Only the leader"},
                 {true, 9, "WREN could not be changed"},
                 {true, std::nullopt, "WREN could not be changed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.Edit ? "edit" : "create", c.Outcome ? *c.Outcome : -1));
        // An edit needs a player who leads "ally", a creation one without an alliance. The
        // component's field is set to match on the next line.
        SetLocalPlayer(c.Edit ? "ally" : "", c.Edit);
        m_services->EntityManager()->GetEntity(m_me)->Current<PlayerSummaryComponent>()->Alliance =
            c.Edit ? "ally" : "";
        m_popups->Reset();
        navigation->Requests.clear();
        // A new form for each case, so that neither the typed text nor the state of the button
        // carries over.
        const auto form = Make<AllianceCreateEditDataProvider>();
        form->Initialize(*m_services);
        const auto collection = *UIDataKey::CreateDataKey("CreateEditAlliance");
        // The name typed here fills the place {0} in the messages, which is why they read "WREN is
        // taken".
        form->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance.AllianceName"), "Modify",
                               {Value(String("WREN"))});
        form->HandleDataAction(*UIDataKey::CreateDataKey("CreateEditAlliance.Description"), "Modify",
                               {Value(String("Ours"))});
        ASSERT_TRUE(form->HandleDataAction(collection, "CreateEditAlliance"));
        // Looks the context up anew at each call, so the same lambda can be used before and after
        // the answer.
        const auto context = [&] {
            return form->TryGetModel(collection)->TryGetOwnActionContext("CreateEditAlliance")->Context();
        };
        // The button spins as long as the request is out, which keeps the form from being sent
        // twice.
        EXPECT_EQ(context(), ActionContextValue::Spinning);
        auto call = m_requests->Take(c.Edit ? "Update" : "Create");
        if (!c.Outcome) {
            call.Fail();
        } else if (c.Edit) {
            auto result = Make<UpdateAllianceResultData>();
            // A cast from the integer is what lets the value 9 reach the screen as an answer from
            // a newer server would.
            result->UpdateAllianceOutcome = static_cast<Updated>(*c.Outcome);
            call.Answer(result);
        } else {
            auto result = Make<AllianceCreationResultData>();
            result->AllianceCreationOutcome = static_cast<Created>(*c.Outcome);
            call.Answer(result);
        }
        // Holds for each case: success, refusal and failure all end the spinning.
        EXPECT_NE(context(), ActionContextValue::Spinning);
        if (!c.Message) {
            EXPECT_EQ(m_popups->Open.Count(), 0);
            EXPECT_EQ(navigation->Requests, std::vector<String>{"open_alliance_info_state"});
            // The typed description "Ours" is gone after a success, so opening the form again does
            // not start with old text.
            EXPECT_EQ(Text(*form, "CreateEditAlliance.Description"), "") << "the form is emptied";
        } else {
            EXPECT_TRUE(navigation->Requests.empty());
            ASSERT_EQ(m_popups->Open.Count(), 1);
            EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
            EXPECT_EQ(m_popups->Front().Message.Text, c.Message);
            // The message goes to the global layer, and not to a layer that belongs to the form.
            EXPECT_EQ(m_popups->Front().Layer, UILayerId::GlobalPopupLayer);
        }
        form->Dispose();
    }
}

// Each answer to a disband says how it went and offers the button again; a refusal, or a request that fails, leaves
// the alliance in place, so its model fetches again.
TEST_F(AllianceScreens, ARefusedDisbandLetsTheAllianceFetchAgainAndAClosedScreenTakesLateAnswersSafely) {
    SetLocalPlayer("ally", true);
    auto members = Make<AllianceMembersUIDataProvider>();
    members->Initialize(*m_services);
    const auto alliance = members->TryGetModel<ProxyModel>("Alliance")->TryCastReferencedModel<AllianceModel>();
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    // One button serves both uses. For the leader it disbands the alliance, so its label says so;
    // for a member it leaves.
    EXPECT_EQ(Text(*members, "LeaveAllianceButtonLabel"), "txt_btn_alliancelist_disband_label");

    using Outcome = AllianceDisbandResultData::AllianceDisbandOutcomeEnum;
    using enum Outcome;
    // The success stands last on purpose: each refusal before it needs the alliance to be in place
    // and the button to work again. An answer that is no known outcome is told like a failed
    // request.
    const std::pair<std::optional<Outcome>, const char*> cases[] = {
        {NotInAlliance, "txt_err_disband_alliance_not_member"},
        {NotAllianceLeader, "txt_err_disband_alliance_not_leader"},
        {CannotBeHoldingGovernorship, "txt_err_disband_alliance_holding_governorship"},
        {static_cast<Outcome>(9), "txt_err_disband_alliance_general"},  // An outcome this client does not know.
        {std::nullopt, "txt_err_disband_alliance_general"},
        {Success, ""}};
    for (const auto& [outcome, message] : cases) {
        SCOPED_TRACE(outcome ? message : "failed");
        m_popups->Reset();
        // The global action is triggered here, since the button is bound to the registry and not
        // to a row of the screen.
        m_registry->TriggerAction("LeaveAlliance");
        // The mark is set with the press, before the question is even confirmed. While it is set
        // the model is not to fetch the alliance that is about to go.
        EXPECT_TRUE(alliance->IsDisbanding());
        EXPECT_EQ(m_registry->GetActionContext("LeaveAlliance")->Context(), ActionContextValue::Spinning);
        Confirm();
        m_popups->Reset();
        // Taken after the question was confirmed; the popups were reset in between, so a box found
        // below comes from the answer.
        auto call = m_requests->Take("Disband");
        if (outcome) {
            auto result = Make<AllianceDisbandResultData>();
            result->AllianceDisbandOutcome = *outcome;
            call.Answer(result);
        } else {
            call.Fail();
        }
        // The button is offered again in each case, the success included, so it does not stay
        // spinning on the screen.
        EXPECT_EQ(m_registry->GetActionContext("LeaveAlliance")->Context(), ActionContextValue::Valid);
        if (String(message).IsNullOrEmpty()) {
            EXPECT_EQ(m_popups->Open.Count(), 0);
            continue;
        }
        // A mark left behind after a refusal would keep the model from following an alliance that
        // still exists.
        EXPECT_FALSE(alliance->IsDisbanding()) << "the alliance is still there, and its model must follow it";
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
        EXPECT_EQ(m_popups->Front().Message.Text, message);
    }

    // A leave request out when the screen closes: its answer changes nothing the screen had.
    SetLocalPlayer("ally", false);
    // The player no longer leads, so the same action now asks to leave.
    m_registry->TriggerAction("LeaveAlliance");
    Confirm();
    // The screen is closed while the request is still out. Its callbacks stay in the list and are
    // run on the next line.
    members->Dispose();
    m_requests->Take("Leave").Fail();
    // The second press must find no listener. A screen that was still registered would open its
    // question or send another request.
    m_registry->TriggerAction("LeaveAlliance");
    EXPECT_EQ(m_requests->Count("Leave"), 0) << "the closed screen no longer listens";
}

// A refused leave says why and offers the button again. The leader of an alliance that governs is told how to hand
// its governorships on rather than offered to disband it.
TEST_F(AllianceScreens, ARefusedLeaveSaysWhyAndAGoverningAlliancesLeaderIsToldToHandItsGovernorshipsOn) {
    SetLocalPlayer("ally", false);
    auto members = Make<AllianceMembersUIDataProvider>();
    members->Initialize(*m_services);
    const auto alliance = members->TryGetModel<ProxyModel>("Alliance")->TryCastReferencedModel<AllianceModel>();
    // The leader is "boss", which fits a player who may leave. A leader would be offered to
    // disband the alliance instead.
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY", "boss"));
    using enum AllianceOperationStatus;
    const std::pair<std::optional<AllianceOperationStatus>, const char*> cases[] = {
        {PlayerIsAnAllianceLeader, "txt_err_leave_alliance_leader_cannot_leave"},
        {UnknownError, "txt_err_leave_alliance_general"},
        {std::nullopt, "txt_err_leave_alliance_general"}};
    for (const auto& [status, message] : cases) {
        SCOPED_TRACE(message);
        m_popups->Reset();
        m_registry->TriggerAction("LeaveAlliance");
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_leave_alliance_title");
        Confirm();
        // Removes the confirmed question, so that the one box counted below is the message for the
        // answer.
        m_popups->Reset();
        auto call = m_requests->Take("Leave");
        if (status) {
            auto result = Make<AllianceLeaveResultData>();
            result->AllianceLeaveOutcome = *status;
            call.Answer(result);
        } else {
            call.Fail();
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Message.Text, message);
        // The button works again, which the next round of this loop depends on.
        EXPECT_EQ(m_registry->GetActionContext("LeaveAlliance")->Context(), ActionContextValue::Valid);
        m_requests->Calls.clear();
    }

    SetLocalPlayer("ally", true);
    auto governing = Summary("ally", "ALLY");
    // One governorship, with nothing set in it, is enough: what counts is that the list is not
    // empty.
    governing->Governorships.push_back(Make<GovernorshipData>());
    alliance->SetAllianceSummaryData(governing);
    m_popups->Reset();
    m_registry->TriggerAction("LeaveAlliance");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_alliance_disband_help_dom") << "the Dominion's words";
    // The box is information and not a question. No request is sent and the alliance is not marked
    // as disbanding, so nothing has to be undone.
    EXPECT_EQ(m_requests->Count("Disband"), 0);
    EXPECT_FALSE(alliance->IsDisbanding());
    const auto entities = m_services->EntityManager();
    // The faction is stored both on the component and in its contents, and both are changed so
    // that they do not contradict each other.
    const auto summary = entities->GetEntity(m_me)->Modify<PlayerSummaryComponent>();
    summary->Faction = summary->Contents->Faction = "Insurgency";
    entities->Update();
    m_popups->Reset();
    m_registry->TriggerAction("LeaveAlliance");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_alliance_disband_help_cmw") << "the Insurgency's words";
    EXPECT_EQ(m_requests->Count("Disband"), 0);
    members->Dispose();
}

// An application says how it went. One refused for the limit or as a duplicate is not offered again; any other
// refusal, or a request that fails, offers it again.
TEST_F(AllianceScreens, AnApplicationSaysHowItWentAndIsOfferedAgainOnlyAfterARefusalThatMayPass) {
    SetLocalPlayer("", false);
    auto members = Make<AllianceMembersUIDataProvider>();
    members->Initialize(*m_services);
    const auto other = Shared("other");
    other->SetAllianceSummaryData(Summary("other", "OTHR", "boss"));
    // The action's arguments as a button in a view gives them: a name, and then the model of the
    // alliance to apply to. The request's argument is taken from that model.
    const auto applied = Values{Value(String("Alliance")), Value(Ref<Object>(other))};
    using enum AllianceOperationStatus;
    // The limit and the duplicate would meet the same refusal again, so the button goes away. The
    // general error may pass, so the button stays. After a success there is nothing left to send.
    const struct {
        std::optional<AllianceOperationStatus> Status;
        const char* Message;
        ActionContextValue After;
    } cases[] = {{ApplicationLimitExceeded, "txt_err_alliance_application_limit_exceeded", ActionContextValue::Invalid},
                 {DuplicateApplication, "txt_err_alliance_application_duplicate", ActionContextValue::Invalid},
                 {UnknownError, "txt_err_alliance_application_general", ActionContextValue::Valid},
                 {std::nullopt, "txt_err_alliance_application_general", ActionContextValue::Valid},
                 {Success, "txt_alliance_application_success_message", ActionContextValue::Invalid}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        m_popups->Reset();
        // Triggered through the registry even when the case before has left the context Invalid:
        // the context tells the view what to offer and does not block the action in this test.
        m_registry->TriggerAction("AllianceApplicationSubmit", applied);
        auto call = m_requests->Take("Apply");
        EXPECT_EQ(call.Argument, "other");
        if (c.Status) {
            auto result = Make<SubmitAllianceApplicationResultData>();
            result->SubmitResult = *c.Status;
            call.Answer(result);
        } else {
            call.Fail();
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Message.Text, c.Message);
        EXPECT_EQ(m_registry->GetActionContext("AllianceApplicationSubmit")->Context(), c.After);
        // The button says that the application is sent once it is, and offers to apply until then.
        EXPECT_EQ(members->TryGetModel<StringModel>("ApplyButtonText")->AsString(),
                  c.Status == Success ? AllianceMembersUIDataProvider::APPLICATION_SENT_TXT
                                      : AllianceMembersUIDataProvider::APPLY_TXT);
        m_requests->Calls.clear();
    }
    members->Dispose();
}

TEST_F(AllianceScreens, TheCoalitionScreenWalksTheTreeAndRefetchesAfterAKick) {
    SetLocalPlayer("B", true);
    // A sector in conflict has its header from the start; "Expand" before any tree arrived asks for nothing.
    auto sector = Make<SectorSummaryData>();
    // An active conflict is what gives a sector its header on the conflict board.
    sector->ConflictSummary = Make<ConflictSummaryData>();
    sector->ConflictSummary->Active = true;
    m_services->EntityManager()->CreateEntity(EntityId("sector"), nullptr, {sector});
    m_services->EntityManager()->Update();
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    coalition->Initialize(*m_services);
    // A further update after the screen was opened, so that it is told of the sector that was in
    // the store before it.
    m_services->EntityManager()->Update();
    EXPECT_EQ(m_registry->GetActionContext("LeaveCoalition")->Context(), ActionContextValue::Valid) << "a leader";
    // The tab has to be chosen first, as the "Expand" of a header works on the board of the tab
    // that is shown.
    coalition->TryGetModel<TabGroupModel>("CoalitionLeaderboardTabs")
        ->SetValue("CoalitionConflictEventsLeaderboardTab");
    const auto header = *UIDataKey::CreateDataKey("SectorConflictEventTotalLeaderboard[0]");
    ASSERT_EQ(Text(*coalition, "SectorConflictEventTotalLeaderboard[0].Id"), "sector");
    // Handled, but without a tree there is no coalition to ask about, so no request goes out.
    EXPECT_TRUE(coalition->HandleDataAction(header, "Expand"));
    EXPECT_EQ(m_requests->Count("SCE"), 0);

    // Reads the id of the alliance in the focus card through its proxy, and gives "none" while
    // there is no alliance behind it.
    const auto focusedAlliance = [&] {
        const auto proxy = coalition->TryGetModel<NamedModelCollection>("HighlightedAlliance")
                               ->TryGetNamedModel("Alliance")
                               .As<ProxyModel>();
        const auto alliance = proxy ? proxy->TryCastReferencedModel<AllianceModel>() : nullptr;
        return alliance ? alliance->AllianceIdAsString() : String("none");
    };
    // The player's alliance B is the first vassal of A and has the vassal D. The focus can
    // therefore be moved from the root to the own alliance and on to a vassal of it.
    m_requests->Take("DetailsTree").Answer(Tree({"A", {{"B", {{"D", {}}}}, {"C", {}}}}));
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Name"), "A name");
    EXPECT_EQ(focusedAlliance(), "A");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Tier"), "1");
    EXPECT_EQ(Text(*coalition, "IsLocalPlayerCoalition"), "True");
    EXPECT_EQ(Text(*coalition, "VassalAlliances[0].Name"), "B name");
    // C supports A, and the player leads B. Leading some alliance of the coalition does not allow
    // one to remove another's vassal.
    EXPECT_EQ(Text(*coalition, "VassalAlliances[1].IsAllianceKickAllowed"), "False");

    // Moves the focus from A to B. The slots now stand for the vassals of B, so slot 0 changes
    // from B to D.
    ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"), "SetCoalitionTreeFocus"));
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Tier"), "2");
    EXPECT_EQ(focusedAlliance(), "B");
    EXPECT_EQ(Text(*coalition, "VassalAlliances[0].IsAllianceKickAllowed"), "True");
    // B has one vassal, so the second slot holds nothing; a moment ago it stood for C.
    EXPECT_EQ(Text(*coalition, "VassalAlliances[1].IsEmptySlot"), "True");
    // The pledges are fetched when the focus reaches the player's own alliance, and not before.
    EXPECT_EQ(m_requests->Count("VassalApplications"), 1);

    // A refused kick says why and fetches nothing.
    AddTexts(*m_services, {{"txt_coalition_kickalliance_body", "Remove {0}?"}});
    // The last entry fails the request and shows the same text as an unknown error.
    const std::pair<std::optional<AllianceOperationStatus>, const char*> refusals[] = {
        {AllianceOperationStatus::PlayerNotAuthorized, "txt_err_kick_alliance_player_not_authorized"},
        {AllianceOperationStatus::UnknownError, "txt_err_kick_alliance_general"},
        {std::nullopt, "txt_err_kick_alliance_general"}};
    for (const auto& [status, message] : refusals) {
        m_popups->Reset();
        ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"), "Kick"));
        Confirm();
        // Clears the confirmed question, so that the box counted after the answer is the message.
        m_popups->Reset();
        auto kick = m_requests->Take("KickAlliance");
        EXPECT_EQ(kick.Argument, "D");
        status ? kick.Answer(Pledged(*status)) : kick.Fail();
        ASSERT_EQ(m_popups->Open.Count(), 1) << message;
        EXPECT_EQ(m_popups->Front().Message.Text, message);
        // A refused kick leaves the tree as it was, so D remains in slot 0 and the next round can
        // press it again.
        EXPECT_EQ(m_requests->Count("DetailsTree"), 0) << message;
    }

    // Kicking the only vassal refetches: a patron remains, so the tree is shown, not the alliance alone.
    m_popups->Reset();
    ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"), "Kick"));
    EXPECT_EQ(m_popups->Front().Message.Text, "Remove D name?") << "the slot is named after the vassal it shows";
    Confirm();
    m_requests->Take("KickAlliance").Answer(Pledged(AllianceOperationStatus::Success));
    // A kick that went through changes the tree on the server, so the screen asks for it again
    // instead of removing the slot itself.
    ASSERT_EQ(m_requests->Count("DetailsTree"), 1);
    m_requests->Take("DetailsTree").Answer(Tree({"A", {{"B", {}}, {"C", {}}}}));
    // B has lost its last vassal but still supports A. It is a part of a coalition for as long as
    // it has a patron or a vassal.
    EXPECT_EQ(Text(*coalition, "AllianceOnly"), "False");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Tier"), "1") << "a refresh shows the root";

    // A refused withdrawal stays on the screen with its reason.
    m_registry->TriggerAction("LeaveCoalition");
    Confirm();
    // Answered with a refusal first, while the screen stays open, so that the button can be
    // pressed again below.
    m_requests->Take("LeaveCoalition").Answer(Pledged(AllianceOperationStatus::PlayerNotAuthorized));
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_leave_coalition_general");
    // A withdrawal leaves the screen, saying nothing.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
    m_popups->Reset();
    m_registry->TriggerAction("LeaveCoalition");
    Confirm();
    m_popups->Reset();
    m_requests->Take("LeaveCoalition").Answer(Pledged(AllianceOperationStatus::Success));
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("global_menu_back"));
    EXPECT_EQ(m_popups->Open.Count(), 0);

    // Once the tree is there, "Expand" asks for the sector's board.
    EXPECT_TRUE(coalition->HandleDataAction(header, "Expand"));
    // The same key and the same action as at the start. What has changed is that a tree has come,
    // so there is a coalition to ask about.
    EXPECT_EQ(m_requests->Count("SCE"), 1);

    // Counted right before closing. The difference of one is the listener for sectors that this
    // screen had added to the entity manager.
    const int processors = CountOf(m_services->EntityManager()->Processors());
    coalition->Dispose();
    EXPECT_EQ(CountOf(m_services->EntityManager()->Processors()), processors - 1) << "the sector listener goes";

    // Only the leader of an alliance may take it out of its coalition.
    SetLocalPlayer("B", false);
    // A second screen, opened after the first was closed, to see what an ordinary member is
    // offered.
    const auto member = Make<CoalitionSupportTreeUIDataProvider>();
    member->Initialize(*m_services);
    EXPECT_EQ(m_registry->GetActionContext("LeaveCoalition")->Context(), ActionContextValue::Invalid);
    member->Dispose();
    // Fails what is still waiting, after both screens are closed. Take cannot be used for this, as
    // the names vary, and the list is moved out first because a failure may send more.
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
    // The whole run, with its late failures at the end, must not have logged an error.
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The coalition leader accepts or declines an alliance's pledge from its row. An accepted one goes back to the own
// coalition's tree; a declined one leaves the list, and the last one leaves the screen. Each refusal says why in a box
// whose button fetches the tree again. A row's "View" opens the applicant's alliance.
TEST_F(AllianceScreens, APledgeIsAcceptedOrDeclinedFromItsRowAndEachRefusalSaysWhy) {
    const auto navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    m_services->Register<INavigationService>(navigation);
    SetLocalPlayer("B", true);
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    // Set before Initialize, so the first request is already for the chosen coalition.
    coalition->SelectedCoalition = "A";
    coalition->Initialize(*m_services);
    // Answers the tree and moves the focus from the root A to the own alliance B, which is what
    // asks for the pledges. It is used again after the tree is fetched anew.
    const auto focusOwn = [&] {
        m_requests->Take("DetailsTree").Answer(Tree({"A", {{"B", {}}}}));
        ASSERT_TRUE(
            coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"), "SetCoalitionTreeFocus"));
    };
    focusOwn();
    auto applications = Make<CoalitionApplicationsViewData>();
    for (const char* id : {"X", "Y"}) {
        applications->Applications.push_back(Make<CoalitionApplicationData>());
        applications->Applications.back()->AllianceId = id;
    }
    m_requests->Take("VassalApplications").Answer(applications);
    ASSERT_EQ(Text(*coalition, "CoalitionMembershipApplicationsCount"), "2");
    // The key names a position and not an alliance. The tests below press the same key and check
    // which alliance stands there.
    const auto row = *UIDataKey::CreateDataKey("CoalitionMembershipApplications[0]");
    const auto answer = [&](const char* request, std::optional<AllianceOperationStatus> status) {
        auto call = m_requests->Take(request);
        // A failed request has no record. The return of a call that gives nothing simply ends the
        // lambda here.
        if (!status) return call.Fail();
        auto result = Make<CoalitionApplicationReviewResultData>();
        result->ApprovalResult = *status;
        call.Answer(result);
    };
    // Checks the box's title, presses its button, and gives back its text. The text is copied
    // before the press, because pressing closes the box.
    const auto refusal = [&] {
        if (m_popups->Open.Count() != 1) return String("no box");
        const String message = m_popups->Front().Message.Text;
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
        // Emptied before the press, so the one tree request counted afterwards comes from the
        // button.
        m_requests->Calls.clear();
        m_popups->Press(0);
        EXPECT_EQ(m_requests->Count("DetailsTree"), 1) << "its button fetches the tree again";
        // The tree that was asked for is not answered. The screen keeps its focus and its rows,
        // and the next case finds the same row.
        m_requests->Calls.clear();
        return message;
    };

    using enum AllianceOperationStatus;
    const std::pair<std::optional<AllianceOperationStatus>, const char*> accepts[] = {
        {PlayerNotAuthorized, "txt_err_join_coalition_not_authorized"},
        {CoalitionTierFull, "txt_err_pledge_alliance_tierfull"},
        {CircularPledge, "txt_err_pledge_alliance_loop_notallowed"},
        {InvalidCoalition, "txt_err_join_coalition_invalid_coalition"},
        {UnknownError, "txt_err_join_coalition_general"},
        {std::nullopt, "txt_err_join_coalition_general"}};
    for (const auto& [status, message] : accepts) {
        ASSERT_TRUE(coalition->HandleDataAction(row, "Accept"));
        // X stays in the first row through all of the refusals, since a refused pledge is not
        // removed.
        EXPECT_EQ(m_requests->Calls.back().Argument, "X");
        answer("ApprovePledge", status);
        EXPECT_EQ(refusal(), message);
    }
    // Here the two ways to go wrong have different texts: a declining that was refused has one of
    // its own, and a failed request uses the general text for joining.
    for (const auto& status : {std::optional(UnknownError), std::optional<AllianceOperationStatus>()}) {
        ASSERT_TRUE(coalition->HandleDataAction(row, "Decline"));
        answer("DeclinePledge", status);
        EXPECT_EQ(refusal(),
                  status ? "txt_err_decline_coalition_application_general" : "txt_err_join_coalition_general");
    }
    EXPECT_TRUE(navigation->Requests.empty());

    // Now the decline is accepted by the server. The row goes from the list on the screen without
    // the list being fetched again.
    ASSERT_TRUE(coalition->HandleDataAction(row, "Decline"));
    EXPECT_EQ(m_requests->Calls.back().Argument, "X");
    answer("DeclinePledge", Success);
    EXPECT_EQ(Text(*coalition, "CoalitionMembershipApplicationsCount"), "1");
    EXPECT_TRUE(navigation->Requests.empty()) << "one pledge is left to review";
    ASSERT_TRUE(coalition->HandleDataAction(row, "Decline"));
    // With X gone, Y has moved up to position 0, so the same key now declines Y.
    EXPECT_EQ(m_requests->Calls.back().Argument, "Y");
    answer("DeclinePledge", Success);
    EXPECT_EQ(Text(*coalition, "CoalitionMembershipApplicationsCount"), "0");
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("back"));

    // Fetches the tree again by hand, to fill the screen once more after its list was emptied.
    coalition->RequestCoalitionDetails();
    focusOwn();
    // The same record is given a second time, so X and Y are both in the list again.
    m_requests->Take("VassalApplications").Answer(applications);
    ASSERT_TRUE(coalition->HandleDataAction(row, "Accept"));
    answer("ApprovePledge", Success);
    EXPECT_EQ(m_popups->Open.Count(), 0);
    // One entry is from the last decline and the second from this acceptance. Accepting leaves the
    // page at once, even with Y still waiting.
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("back", "back"));
    EXPECT_EQ(coalition->SelectedCoalition, "") << "the own coalition is shown next";
    EXPECT_EQ(m_requests->Count("DetailsTree"), 1);

    // An applicant's row opens its alliance.
    ASSERT_TRUE(coalition->HandleDataAction(row, "View"));
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("back", "back", "open_alliances_info"));
    EXPECT_EQ(navigation->PropertyBlock()->GetProperty("CurrentAlliance")->AsString(), "X");
    coalition->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// The focused alliance is supported or applied to from the tree: the support button spins until an answer, a refusal
// says why, a support that went through fetches the tree again, and an application sent is confirmed. "Review" opens
// the list of applications.
TEST_F(AllianceScreens, TheFocusedAllianceIsSupportedOrAppliedToFromTheTree) {
    const auto navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    m_services->Register<INavigationService>(navigation);
    SetLocalPlayer("B", true);
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    coalition->SelectedCoalition = "A";
    coalition->Initialize(*m_services);
    // The player's alliance B is not in this tree, so A is somebody else's coalition that B could
    // support.
    m_requests->Take("DetailsTree").Answer(Tree({"A", {{"C", {}}}}));
    const auto focused = *UIDataKey::CreateDataKey("HighlightedAlliance");
    // The model of the focus card is kept for the whole test, and the states of its buttons are
    // read from it.
    const auto model = coalition->TryGetModel<ModelBase>(focused);
    ASSERT_TRUE(model);
    // Gives the text of the one open box and clears it, so each case starts without boxes. Two
    // boxes would also read as "no box".
    const auto box = [&] {
        const String message = m_popups->Open.Count() == 1 ? m_popups->Front().Message.Text : String("no box");
        m_popups->Reset();
        return message;
    };

    using enum AllianceOperationStatus;
    const std::pair<std::optional<AllianceOperationStatus>, const char*> supports[] = {
        {SupportFull, "txt_err_pledge_alliance_supportfull"},
        {CoalitionTierFull, "txt_err_pledge_alliance_tierfull"},
        {CircularPledge, "txt_err_pledge_alliance_loop_notallowed"},
        {UnknownError, "txt_err_join_alliance_general"},
        {std::nullopt, "txt_err_join_alliance_general"}};
    for (const auto& [status, message] : supports) {
        ASSERT_TRUE(coalition->HandleDataAction(focused, "Support"));
        // Spinning from the press on, without a question before it: supporting is not confirmed
        // first.
        EXPECT_EQ(model->TryGetOwnActionContext("Support")->Context(), ActionContextValue::Spinning);
        auto call = m_requests->Take("Support");
        EXPECT_EQ(call.Argument, "A");
        if (status) {
            call.Answer(Pledged(*status));
        } else {
            call.Fail();
        }
        // Each refusal gives the button back at once, unlike the list of recommended alliances,
        // where an answered refusal leaves it Invalid.
        EXPECT_EQ(model->TryGetOwnActionContext("Support")->Context(), ActionContextValue::Valid);
        EXPECT_EQ(box(), message);
    }
    ASSERT_TRUE(coalition->HandleDataAction(focused, "Support"));
    m_requests->Take("Support").Answer(Pledged(Success));
    // A success says nothing in words; the new tree is what shows it.
    EXPECT_EQ(box(), "no box");
    EXPECT_EQ(m_requests->Count("DetailsTree"), 1) << "the tree is fetched again";
    // Answers the new fetch, so that the focus card is filled again for the applications that
    // follow.
    m_requests->Take("DetailsTree").Answer(Tree({"A", {{"C", {}}}}));

    const auto apply = [&](std::optional<AllianceOperationStatus> status) {
        coalition->HandleDataAction(focused, "CoalitionApplicationSubmit");
        // The button becomes Invalid when the application is sent, before any answer, and not
        // Spinning as the support button does.
        EXPECT_EQ(model->TryGetOwnActionContext("CoalitionApplicationSubmit")->Context(), ActionContextValue::Invalid);
        auto call = m_requests->Take("ApplyAsVassal");
        EXPECT_EQ(call.Argument, "A");
        if (!status) return call.Fail();
        auto result = Make<SubmitCoalitionApplicationResultData>();
        result->SubmitResult = *status;
        call.Answer(result);
    };
    apply(Success);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_coalition_application_success_title");
    EXPECT_EQ(box(), "txt_coalition_application_success_body");
    // A refusal and a failed request have different texts here: the first speaks of joining an
    // alliance and the second of joining a coalition.
    apply(UnknownError);
    EXPECT_EQ(box(), "txt_err_join_alliance_general");
    apply(std::nullopt);
    EXPECT_EQ(box(), "txt_err_join_coalition_general");

    ASSERT_TRUE(coalition->HandleDataAction(focused, "Review"));
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("open_coaltion_applications_menu"));
    coalition->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// The tree's fetch is retried five times in the screen's life and then said to have failed; a tree that goes once
// shown leaves the screen; slots exist as far as a view asks, and an alliance of no coalition stands alone.
TEST_F(AllianceScreens, TheCoalitionTreeIsRetriedFiveTimesInTheScreensLifeAndLeavesTheScreenWhenItGoes) {
    const auto errors = Make<CountedErrors>();
    m_services->Register<IErrorHandlerService>(errors);
    const auto navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    m_services->Register<INavigationService>(navigation);
    AddTexts(*m_services, {{"txt_err_retrieve_coalition_tree", "The coalition could not be fetched"}});
    SetLocalPlayer("B", true);
    // The chosen coalition stands in the property block, as it does after another screen has
    // opened this one. The end of the first half checks that closing removes it.
    navigation->PropertyBlock()->SetProperty("SelectedCoalition", String("A"));
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    coalition->SelectedCoalition = "A";
    coalition->Initialize(*m_services);
    // Reading the eighth slot before a tree has come makes the slots up to that one, each of them
    // empty.
    EXPECT_EQ(Text(*coalition, "VassalAlliances[7].IsEmptySlot"), "True");
    std::vector<String> slots;
    // Looks at the models that exist without asking for new ones by key, since a read of a slot
    // would make it.
    for (const auto& model : coalition->GetAllModels(false))
        if (model->Name().Str().starts_with("Vassal")) slots.push_back(model->Name());
    EXPECT_THAT(slots, testing::ElementsAre("Vassal0", "Vassal1", "Vassal2", "Vassal3", "Vassal4", "Vassal5", "Vassal6",
                                            "Vassal7"));

    // The first answer holds no tree: for a coalition chosen and never shown, that counts as a failure too.
    for (int failure = 1; failure <= 6; ++failure) {
        // One request at a time: the next one is sent when the one before has failed, so each
        // round finds exactly one. Six rounds are the first request and its five retries.
        ASSERT_EQ(m_requests->Count("DetailsTree"), 1) << "failure " << failure;
        auto call = m_requests->Take("DetailsTree");
        failure == 1 ? call.Answer(nullptr) : call.Fail();
    }
    // After the sixth failure no further request is sent, and the error is told once and not for
    // each failure.
    EXPECT_EQ(m_requests->Count("DetailsTree"), 0);
    EXPECT_THAT(errors->Descriptions, testing::ElementsAre("The coalition could not be fetched"));

    // The screen has not given up for good: a request by hand can still bring the tree.
    auto tree = Tree({"A", {{"B", {}}}});
    tree->ContributionSummary = Make<CoalitionContributionSummaryData>();
    tree->ContributionSummary->SoloContribution = 100;
    // The attributed contribution contains the alliance's own. The part of the vassals is the
    // difference, 350 - 100 = 250, and the total is the attributed 350, not the sum of both.
    tree->ContributionSummary->AttributedContribution = 350;
    coalition->RequestCoalitionDetails();
    m_requests->Take("DetailsTree").Answer(tree);
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Contribution.Alliance"), "100");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Contribution.Vassal"), "250");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Contribution.Total"), "350");
    // The coalition has one vassal, so slot 3 is empty. The press is handled and the focus stays
    // on A.
    ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[3]"), "SetCoalitionTreeFocus"));
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Name"), "A name") << "past the vassals nothing moves";
    ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"), "SetCoalitionTreeFocus"));
    auto applications = Make<CoalitionApplicationsViewData>();
    applications->Applications = {Make<CoalitionApplicationData>()};
    m_requests->Take("VassalApplications").Answer(applications);
    EXPECT_EQ(Text(*coalition, "CoalitionMembershipApplicationsCount"), "1");
    // The first step goes from B back to A. The second finds no patron above the root and must
    // leave the focus where it is.
    m_registry->TriggerAction("GoUpInCoalitionTree");
    m_registry->TriggerAction("GoUpInCoalitionTree");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Name"), "A name");
    EXPECT_EQ(Text(*coalition, "HighlightedAlliance.Tier"), "1") << "the root has nothing above it";
    // The pledges belong to the own alliance's place in the tree, so they are taken down when the
    // focus moves away from it.
    EXPECT_EQ(Text(*coalition, "CoalitionMembershipApplicationsCount"), "0");

    // A coalition that has gone leaves the screen; a failure after the five retries is told at once.
    coalition->RequestCoalitionDetails();
    // The same empty answer counted as a failure at the start. After a tree has been shown it
    // means that the coalition is gone, so the screen closes itself instead of trying again.
    m_requests->Take("DetailsTree").Answer(nullptr);
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("global_menu_back"));
    coalition->RequestCoalitionDetails();
    m_requests->Take("DetailsTree").Fail();
    // The five retries are counted over the life of the screen and do not start anew after a
    // success, so this single failure is told straight away.
    EXPECT_EQ(errors->Descriptions.size(), 2u);
    coalition->Dispose();
    EXPECT_FALSE(navigation->PropertyBlock()->GetProperty("SelectedCoalition")) << "the next opening starts afresh";

    // An alliance of no coalition: its members' contribution, whole, is all attributed to it, and nothing is asked.
    const auto own = Shared("B");
    // The contribution shown below is added up from member rows, so the model is made to keep them
    // before its details come.
    own->ForceMembersUpdate();
    auto details = Make<AllianceDetailsData>();
    details->Id = "B";
    details->LeaderId = RuntimeEntityRef(m_me);
    details->Members = {Make<MemberEntryData>()};
    details->Members[0]->Id = RuntimeEntityRef(m_me);
    // 1234.9 shows as 1234, so the fraction is dropped and not rounded.
    details->Members[0]->FleContribution = 1234.9f;
    own->SetAllianceSummaryData(Summary("B", "BEE"));
    own->SetAllianceDetailsData(details);
    auto alone = Make<CoalitionSupportTreeUIDataProvider>();
    // This value stands for no coalition at all. The screen then builds its one card from the
    // alliance's own model.
    alone->SelectedCoalition = "AllianceOnly";
    alone->Initialize(*m_services);
    EXPECT_EQ(Text(*alone, "AllianceOnly"), "True");
    // No tree means no figure for the alliance's own part. The whole sum shows as attributed: 0 +
    // 1234 = 1234.
    EXPECT_EQ(Text(*alone, "HighlightedAlliance.Contribution.Alliance"), "0");
    EXPECT_EQ(Text(*alone, "HighlightedAlliance.Contribution.Vassal"), "1234");
    EXPECT_EQ(Text(*alone, "HighlightedAlliance.Contribution.Total"), "1234");
    EXPECT_EQ(m_requests->Count("DetailsTree"), 0);
    alone->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// The boards list the ranked alliances by rank, the server's counted from 0, and the unranked after them; the top
// performers take their places by position and leave the rest empty.
TEST_F(AllianceScreens, TheCoalitionsBoardsPutTheRankedFirstAndTheTopPerformersFillTheirPlacesInTurn) {
    auto settings = Make<AllianceSettingsData>();
    // Five places for the four alliances in the tree below, so that one place is left over.
    settings->NumberOfTopPerformersShown = 5;
    auto constants = Make<EntityTemplate>("shared_constants");
    constants->AddData<AllianceSettingsConstantsData>()->AllianceSettings = settings;
    m_database->AddDefinition("shared_constants", constants);
    // Gives a node its figures for both boards. The attributed contribution is 0 for all of them,
    // so that board can be ordered by rank alone.
    const auto scored = [](Ref<CoalitionTreeNodeData> node, int64_t solo, int32_t soloRank, int32_t attributedRank) {
        node->ContributionSummary = Make<CoalitionContributionSummaryData>();
        node->ContributionSummary->SoloContribution = solo;
        node->ContributionSummary->SoloContributionRank = soloRank;
        node->ContributionSummary->AttributedContribution = 0;
        node->ContributionSummary->AttributedContributionRank = attributedRank;
        return node;
    };
    // A rank of 0 needs a score beside it to count. B has 800 at rank 0 and is shown in place 1, A
    // has rank 1 and place 2. C has 0 at rank 0 on the solo board and counts as unranked, and D
    // gets no figures at all.
    auto tree = scored(Tree({"A", {{"B", {}}, {"C", {}}, {"D", {}}}}), 500, 1, 0);
    scored(tree->Vassals[0], 800, 0, 0);
    scored(tree->Vassals[1], 0, 0, 4);
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    coalition->Initialize(*m_services);
    m_requests->Take("DetailsTree").Answer(tree);
    // Flattens a board to "rank name score" for each row. A row without data has an empty name,
    // which leaves two blanks in "0  0".
    const auto rows = [&](std::string_view board) {
        std::vector<std::string> shown;
        const auto list = coalition->TryGetModel<ListModelCollection>(board);
        for (int i = 0; i < list->Count(); ++i) {
            const auto row = list->Item(i).As<CoalitionLeaderboardEntryModel>();
            shown.push_back(fmt::format("{} {} {}", row->Rank(), row->AllianceName(), row->Score()));
        }
        return shown;
    };
    EXPECT_THAT(
        rows("CoalitionSoloLeaderboard"),
        testing::ElementsAre("1 B name 800", "2 A name 500", testing::StartsWith("0 "), testing::StartsWith("0 ")));
    // The places are numbered by position, so the third and fourth show 3 and 4 although the
    // alliances in them are unranked. The fifth has nobody and shows zeros.
    EXPECT_THAT(rows("CoalitionTopPerformers"),
                testing::ElementsAre("1 B name 800", "2 A name 500", testing::StartsWith("3 "),
                                     testing::StartsWith("4 "), "0  0"));
    // Rank 4 is shown as place 5. C is the one alliance with a rank above 0 here, so it comes
    // first even though its score is 0.
    EXPECT_EQ(rows("CoalitionAttributedLeaderboard").front(), "5 C name 0") << "ranked by its rank alone";
    EXPECT_THAT(rows("CoalitionAttributedLeaderboard"), testing::Contains("0  0")) << "D has no figures";

    const CoalitionLeaderboardEntryComparer compare;
    const auto ranked = Make<CoalitionLeaderboardEntryModel>();
    ranked->SetData(3, 10, "X");
    const auto same = Make<CoalitionLeaderboardEntryModel>();
    same->SetData(3, 99, "Y");
    // Equal ranks compare as equal whatever the scores are, here 10 and 99.
    EXPECT_EQ(compare.Compare(ranked, same), 0);
    // A model of another kind comes after a ranked row, whichever side it is passed on; the two
    // checks together keep the comparison consistent.
    EXPECT_LT(compare.Compare(ranked, NamedModelCollection::Create("other")), 0);
    EXPECT_GT(compare.Compare(NamedModelCollection::Create("other"), ranked), 0);
    coalition->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// Whether the player's alliance is in a coalition follows the tree asked for at the start and at each change of
// alliance, a pledge at once, and a leave, which also has the alliance fetch its coalition again.
TEST_F(AllianceScreens, TheOverviewSaysWhetherTheAllianceIsInACoalitionAndFollowsPledgesLeavesAndNewAlliances) {
    const auto alliance = Shared("ally");
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    alliance->CreateCoalitionModel();
    const auto overview = Make<CoalitionOverviewUIDataProvider>();
    overview->Initialize(*m_services);
    // Reads the flag from the screen at each call, so the steps below see it change.
    const auto inCoalition = [&] { return Text(*overview, "PlayerIsInCoalition") == "True"; };
    // The tree that the overview asked for when it was opened. An empty answer means that the
    // alliance is in no coalition.
    m_requests->Take("Tree").Answer(nullptr);
    EXPECT_FALSE(inCoalition());
    // Calls the listener that the overview added, as the service would when a pledge goes out. No
    // tree has been answered in between, so the flag follows the event itself.
    m_requests->Joined("other");
    EXPECT_TRUE(inCoalition()) << "as soon as the pledge is sent";
    // The leave event turns the flag off and also makes the alliance's model fetch its coalition,
    // which the count below shows.
    m_requests->Left();
    EXPECT_FALSE(inCoalition());
    ASSERT_EQ(m_requests->Count("Tree"), 1);
    EXPECT_EQ(m_requests->Take("Tree").Argument, "ally") << "the alliance's coalition is fetched again";

    // The overview notices the new alliance through the player's entity and asks for that
    // alliance's tree without being called.
    SetLocalPlayer("new", true);
    m_requests->Take("Tree").Answer(Tree({"A", {{"new", {}}}}));
    EXPECT_TRUE(inCoalition());
    SetLocalPlayer("ally", true);
    // The flag was true for "new". A failed fetch for "ally" must not leave the old value
    // standing, so it goes back to false.
    m_requests->Take("Tree").Fail();
    EXPECT_FALSE(inCoalition());
    overview->Dispose();
    EXPECT_EQ(m_requests->JoinListeners + m_requests->LeaveListeners, 0);
    // The same change that sent a request above, now after closing: a listener left behind would
    // show up here.
    SetLocalPlayer("new", true);
    EXPECT_EQ(m_requests->Count("Tree"), 0) << "a closed overview asks nothing";
}

// The leadership board has a header for each sector where an alliance of the coalition has its headquarters, and
// keeps the coalition's alliances; the conflict board one for each sector at war, and keeps those that scored. A
// conflict that ends while its board is shown keeps its header until the player leaves the tab.
TEST_F(AllianceScreens, TheSectorBoardsHeadTheirSectorsAndKeepTheCoalitionsAlliancesOrThoseThatScored) {
    const auto errors = Make<CountedErrors>();
    m_services->Register<IErrorHandlerService>(errors);
    const auto entities = m_services->EntityManager();
    const auto atWar = [&](const char* sector, bool active) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = active;
        // The first call for a sector makes its entity and later ones change it, so a conflict can
        // begin and end on the same sector.
        if (const auto entity = entities->GetEntity(EntityId(sector))) {
            entity->AddOrModify<SectorSummaryData>()->ConflictSummary = summary->ConflictSummary;
        } else {
            entities->CreateEntity(EntityId(sector), nullptr, {summary});
        }
        entities->Update();
    };
    atWar("S1", true);
    auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
    coalition->Initialize(*m_services);
    // Lets the open screen see the sector that was at war before it was opened.
    entities->Update();
    auto tree = Tree({"A", {{"B", {{"C", {}}}}}});
    // A and C have their headquarters in S1 and B in S2. Two alliances share a sector, so the
    // board must not make two headers for it.
    tree->HeadquartersSectorId = RuntimeEntityRef(EntityId("S1"));
    tree->Vassals[0]->HeadquartersSectorId = RuntimeEntityRef(EntityId("S2"));
    tree->Vassals[0]->Vassals[0]->HeadquartersSectorId = RuntimeEntityRef(EntityId("S1"));
    m_requests->Take("DetailsTree").Answer(tree);
    // Gives the sector ids of the headers in their order. The headers are the children of a root
    // that is not shown as a row itself.
    const auto headers = [&](const char* board) {
        std::vector<String> ids;
        const auto root = coalition->TryGetModel<TreeModelCollection>(board)->GetRoot();
        for (int i = 0; i < root->ChildCount(); ++i)
            ids.push_back(root->GetChild(i)->Model()->TryGetModel<StringModel>("Id")->AsString());
        return ids;
    };
    // Reads the rows below the first header, which is S1 wherever this is used.
    const auto rows = [&](const char* board) {
        std::vector<std::string> shown;
        const auto header = coalition->TryGetModel<TreeModelCollection>(board)->GetRoot()->GetChild(0);
        for (int i = 0; i < header->ChildCount(); ++i) {
            const auto row = header->GetChild(i)->Model().As<CoalitionLeaderboardEntryModel>();
            shown.push_back(fmt::format("{} {}", row->AllianceName(), row->Score()));
        }
        return shown;
    };
    // Takes the waiting request of that board and answers it with entries of name, score and rank.
    const auto answer = [&](const char* operation, const char* sector,
                            std::initializer_list<std::tuple<const char*, int64_t, int32_t>> entries) {
        auto board = Make<CoalitionLeaderBoardViewData>();
        board->SectorId = RuntimeEntityRef(EntityId(sector));
        for (const auto& [name, score, rank] : entries) {
            auto entry = Make<CoalitionLeaderBoardEntryData>();
            entry->Name = name;
            entry->Score = score;
            entry->Rank = rank;
            board->Entries.push_back(entry);
        }
        m_requests->Take(operation).Answer(board);
    };
    EXPECT_THAT(headers("SectorEventLeadershipLeaderboard"), testing::ElementsAre("S1", "S2"));
    const auto tabs = coalition->TryGetModel<TabGroupModel>("CoalitionLeaderboardTabs");
    const auto first = [&](const char* board) { return *UIDataKey::CreateDataKey(fmt::format("{}[0]", board)); };
    // A new screen starts on the board of single alliances, which has no sectors to open. The
    // error is why the tab is set before each of the boards is used.
    EXPECT_THROW(coalition->HandleDataAction(first("SectorEventLeadershipLeaderboard"), "Expand"),
                 InvalidOperationError)
        << "on the alliances' own board";

    tabs->SetValue("CoalitionSectorEventsLeaderboardTab");
    ASSERT_TRUE(coalition->HandleDataAction(first("SectorEventLeadershipLeaderboard"), "Expand"));
    // B belongs to the coalition but has its headquarters in S2, and X is no part of the
    // coalition. Both are left out of S1, although their scores are the highest.
    answer("SLE", "S1", {{"A name", 5, 1}, {"B name", 9, 0}, {"C name", 3, 2}, {"X", 20, 3}});
    EXPECT_THAT(rows("SectorEventLeadershipLeaderboard"), testing::ElementsAre("A name 5", "C name 3"))
        << "the alliances whose headquarters are there";
    EXPECT_EQ(Text(*coalition, "SectorEventLeadershipLeaderboard[0].IsCollapsed"), "False");
    // Closing a header takes its rows away and does not merely hide them.
    ASSERT_TRUE(coalition->HandleDataAction(first("SectorEventLeadershipLeaderboard"), "Collapse"));
    EXPECT_EQ(Text(*coalition, "SectorEventLeadershipLeaderboard[0].IsCollapsed"), "True");
    EXPECT_TRUE(rows("SectorEventLeadershipLeaderboard").empty());
    // Opening it again sends a new request, since the rows were dropped; this one is failed to see
    // the error told.
    ASSERT_TRUE(coalition->HandleDataAction(first("SectorEventLeadershipLeaderboard"), "Expand"));
    m_requests->Take("SLE").Fail();
    EXPECT_THAT(errors->Descriptions, testing::SizeIs(1)) << "a failed board says so";

    tabs->SetValue("CoalitionConflictEventsLeaderboardTab");
    // S1 is already at war, so this repeats what is known. The header must not be added a second
    // time.
    atWar("S1", true);
    EXPECT_THAT(headers("SectorConflictEventTotalLeaderboard"), testing::ElementsAre("S1")) << "one header a sector";
    ASSERT_TRUE(coalition->HandleDataAction(first("SectorConflictEventTotalLeaderboard"), "Expand"));
    // S has the better rank and comes before P in spite of its lower score. Q scored nothing and R
    // less than nothing, so both are dropped. None of these names is in the tree, which this board
    // does not ask for.
    answer("SCE", "S1", {{"P", 10, 2}, {"Q", 0, 0}, {"R", -5, 3}, {"S", 7, 1}});
    EXPECT_THAT(rows("SectorConflictEventTotalLeaderboard"), testing::ElementsAre("S 7", "P 10"));
    ASSERT_TRUE(coalition->HandleDataAction(first("SectorConflictEventTotalLeaderboard"), "Collapse"));
    EXPECT_EQ(Text(*coalition, "SectorConflictEventTotalLeaderboard[0].IsCollapsed"), "True") << "its own header";
    EXPECT_TRUE(rows("SectorConflictEventTotalLeaderboard").empty());

    // The header stays while its tab is open, so it does not vanish under the player's hand.
    // Changing the tab is what clears it.
    atWar("S1", false);
    EXPECT_THAT(headers("SectorConflictEventTotalLeaderboard"), testing::ElementsAre("S1")) << "while the tab shows";
    tabs->SetValue("CoalitionIndividualLeaderboardTab");
    EXPECT_TRUE(headers("SectorConflictEventTotalLeaderboard").empty());
    // The same begin and end on another sector, this time with the board out of sight, so there is
    // no reason to keep the header.
    atWar("S2", true);
    atWar("S2", false);
    EXPECT_TRUE(headers("SectorConflictEventTotalLeaderboard").empty()) << "with another tab it goes at once";
    atWar("S2", true);
    ASSERT_THAT(headers("SectorConflictEventTotalLeaderboard"), testing::ElementsAre("S2"));
    // The destruction is only queued and happens in the update that follows, so the header can be
    // checked after that.
    entities->QueueDestroy(EntityId("S2"));
    entities->Update();
    EXPECT_TRUE(headers("SectorConflictEventTotalLeaderboard").empty()) << "a sector that goes takes its header";
    coalition->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// The alliance in focus may be kicked only by the leader of the alliance it supports: not the coalition's head, which
// supports no one, nor the player's own alliance, and only while the player leads.
TEST_F(AllianceScreens, TheAllianceInFocusMayBeKickedOnlyByTheLeaderOfTheAllianceItSupports) {
    // The whole walk is done twice with the same tree, once as the leader of B and once as a plain
    // member, so that the one different result comes from leading.
    for (const bool leads : {true, false}) {
        SetLocalPlayer("B", leads);
        auto coalition = Make<CoalitionSupportTreeUIDataProvider>();
        coalition->Initialize(*m_services);
        m_requests->Take("DetailsTree").Answer(Tree({"A", {{"B", {{"D", {}}}}, {"C", {}}}}));
        std::vector<String> kicks;
        // Each step goes into the first vassal: from A to B and from there to D. The three focus
        // cards are the coalition's head, the own alliance and the own vassal.
        for (int focus = 0; focus < 3; ++focus) {
            if (focus > 0)
                ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("VassalAlliances[0]"),
                                                        "SetCoalitionTreeFocus"));
            kicks.push_back(Text(*coalition, "HighlightedAlliance.Name") + " " +
                            Text(*coalition, "HighlightedAlliance.IsAllianceKickAllowed"));
        }
        // D supports B, so the leader of B may remove it. A supports nobody, and B itself is left
        // with "LeaveCoalition" instead.
        EXPECT_EQ(kicks, (std::vector<String>{"A name False", "B name False", leads ? "D name True" : "D name False"}))
            << (leads ? "leader" : "member");
        if (leads) {
            // The focus card's Kick asks about the alliance in focus, and its button removes that alliance.
            AddTexts(*m_services, {{"txt_coalition_kickalliance_body", "Remove {0}?"}});
            // The focus is still on D from the walk above, so the card's button concerns D.
            m_popups->Reset();
            ASSERT_TRUE(coalition->HandleDataAction(*UIDataKey::CreateDataKey("HighlightedAlliance"), "Kick"));
            ASSERT_EQ(m_popups->Open.Count(), 1);
            EXPECT_EQ(m_popups->Front().Message.Text, "Remove D name?");
            Confirm();
            auto kick = m_requests->Take("KickAlliance");
            EXPECT_EQ(kick.Argument, "D");
            // The last vassal gone, the refetch finds no coalition: the alliance is shown alone.
            kick.Answer(Pledged(AllianceOperationStatus::Success));
            // An empty tree does not close the screen here as it does when a coalition vanishes:
            // the screen expects it after its own kick and shows the alliance by itself.
            m_requests->Take("DetailsTree").Answer(nullptr);
            EXPECT_EQ(Text(*coalition, "AllianceOnly"), "True");
            // The choice is stored as well, so a later refresh does not ask for a coalition that
            // is no more.
            EXPECT_EQ(coalition->SelectedCoalition, "AllianceOnly");
            EXPECT_EQ(m_requests->Count("DetailsTree"), 0);
        }
        coalition->Dispose();
        for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
    }
}

TEST_F(AllianceScreens, ARecommendedPageThatFailsSaysSoAndIsAskedForAgain) {
    const auto errors = Make<CountedErrors>();
    m_services->Register<IErrorHandlerService>(errors);
    const auto provider = Make<RecommendedAlliancesUIDataProvider>();
    provider->Initialize(*m_services);
    // Reads both flags together, ready first and failed second. The pair tells three states apart:
    // loading is false and false, failed is false and true, and filled is true and false.
    const auto state = [&] {
        return std::pair{Text(*provider, "RecommendedAlliances.RecommendedAlliancesListReady"),
                         Text(*provider, "RecommendedAlliances.RecommendedAlliancesListFailed")};
    };
    EXPECT_EQ(state(), std::pair(String("False"), String("False")));
    m_requests->Take("Recommended").Fail();
    EXPECT_EQ(state(), std::pair(String("False"), String("True"))) << "the screen no longer only loads";
    EXPECT_THAT(errors->Descriptions, testing::ElementsAre("Error retrieving recommended alliances."));

    // Trying again puts the screen back into loading, so the failure flag has to be cleared before
    // the answer comes.
    provider->HandleDataAction(*UIDataKey::CreateDataKey("RecommendedAlliances"), "Retry");
    EXPECT_EQ(state(), std::pair(String("False"), String("False")));
    auto page = Make<RecommendedAlliancesListData>();
    // A board without entries is still an answer: the list is ready and simply empty, and must not
    // look as if it had failed.
    page->LeaderboardSize = 0;
    m_requests->Take("Recommended").Answer(page);
    EXPECT_EQ(state(), std::pair(String("True"), String("False")));
    provider->Dispose();
}

// The recommended list pages on by the server's page size and back, never before the first entry. An application to
// a recommended alliance's coalition is confirmed or says why it was refused, and the box's button asks for the list
// again; the application stays unavailable either way.
TEST_F(AllianceScreens, TheRecommendedListPagesAndAnApplicationToACoalitionSaysHowItWent) {
    const auto provider = Make<RecommendedAlliancesUIDataProvider>();
    provider->Initialize(*m_services);
    // A page of ten out of 25 places. The last one starts at 20 and is shorter, because min(29,
    // 24) ends it at 24.
    const auto page = [](int start) {
        auto list = Make<RecommendedAlliancesListData>();
        list->LeaderboardSize = 25;
        list->StartIndex = start;
        list->EndIndex = std::min(start + 9, 24);
        // One entry is enough, although the indexes speak of ten. Paging goes by the indexes and
        // not by the number of entries.
        list->Entries = {Make<LeaderBoardEntryData>()};
        list->AllianceSummaries = {Summary("rec", "RECO", "boss")};
        return list;
    };
    // Checks that the page asked for starts where it should, and then answers it with exactly that
    // page.
    const auto answer = [&](int start) {
        auto call = m_requests->Take("Recommended");
        EXPECT_EQ(call.Argument, Format("{0}", start));
        call.Answer(page(start));
    };
    answer(0);
    const auto root = *UIDataKey::CreateDataKey("RecommendedAlliances");
    // The steps are 0 to 9, 10 to 19 and 20 to 24. Going back from the short last page still lands
    // on 10 and not on 15, so the step remains the full page size. At 0 another step back asks for
    // 0 again.
    for (const auto& [action, start] : {std::pair("Next", 10), {"Next", 20}, {"Prev", 10}, {"Prev", 0}, {"Prev", 0}}) {
        ASSERT_TRUE(provider->HandleDataAction(root, action));
        answer(start);
    }

    const auto row = *UIDataKey::CreateDataKey("RecommendedAlliances.List[0]");
    using enum AllianceOperationStatus;
    const std::pair<std::optional<AllianceOperationStatus>, const char*> cases[] = {
        {Success, "txt_coalition_application_success_body"},
        {PlayerNotAuthorized, "txt_err_join_coalition_not_authorized"},
        {CoalitionTierFull, "txt_err_pledge_alliance_tierfull"},
        {CircularPledge, "txt_err_pledge_alliance_loop_notallowed"},
        {ApplicationLimitExceeded, "txt_err_join_coalition_application_limit_exceeded"},
        {DuplicateApplication, "txt_err_alliance_application_duplicate"},
        {UnknownError, "txt_err_join_coalition_general"},
        {std::nullopt, "txt_err_join_coalition_general"}};
    for (const auto& [status, message] : cases) {
        SCOPED_TRACE(message);
        m_popups->Reset();
        m_requests->Calls.clear();
        // The entry is fetched before the press and kept, so its button can be read after the
        // answer.
        const auto entry = provider->TryGetModel<ModelBase>(row);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(provider->HandleDataAction(row, "CoalitionApplicationSubmit"));
        EXPECT_EQ(entry->TryGetOwnActionContext("CoalitionApplicationSubmit")->Context(), ActionContextValue::Invalid);
        // The question box that other actions have is missing here: the request is out directly
        // after the press.
        auto call = m_requests->Take("ApplyAsVassal");
        EXPECT_EQ(call.Argument, "rec");
        if (status) {
            auto result = Make<SubmitCoalitionApplicationResultData>();
            result->SubmitResult = *status;
            call.Answer(result);
        } else {
            call.Fail();
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Message.Text, message);
        // It was Invalid before the answer as well. Even a failed request does not bring the
        // button back on this entry; a new page does that with new rows.
        EXPECT_EQ(entry->TryGetOwnActionContext("CoalitionApplicationSubmit")->Context(), ActionContextValue::Invalid);
        if (status != Success) EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
    }
    m_requests->Calls.clear();
    // The box of the last case, the failed request, is still open. Its button is what asks for the
    // page.
    m_popups->Press(0);
    EXPECT_EQ(m_requests->Count("Recommended"), 1) << "the refusal's button asks for the list again";
    // Until the page comes the list is empty, so no row can be pressed; the page's new rows take the application.
    EXPECT_FALSE(provider->TryGetModel<ModelBase>(row));
    // The press is refused as unhandled while the list is empty, so no application can go to an
    // alliance that is no longer shown.
    EXPECT_FALSE(provider->HandleDataAction(row, "CoalitionApplicationSubmit"));
    answer(0);
    ASSERT_TRUE(provider->TryGetModel<ModelBase>(row));
    EXPECT_TRUE(provider->HandleDataAction(row, "CoalitionApplicationSubmit"));
    EXPECT_EQ(m_requests->Take("ApplyAsVassal").Argument, "rec");
    provider->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// Only the leader of an alliance at the top of its coalition, or of one in none, may support a recommended alliance;
// a details or tree fetch that fails takes the permission away and says so.
// A recommended row shows its place on the whole board and its score in whole points, and offers no second
// application to a coalition that the player's alliance has applied to already.
TEST_F(AllianceScreens, ARecommendedRowShowsItsPlaceAndScoreAndNoSecondApplicationToACoalition) {
    SetLocalPlayer("ally", true);
    m_services->EntityManager()->GetEntity(m_me)->Current<PlayerSummaryComponent>()->Alliance = "ally";
    auto subscription = Make<AllianceSubscriptionData>();
    subscription->Summary = Summary("ally", "ALLY");
    // The applications sent are kept in the summary of the player's own alliance. The row for
    // "applied" must find its id there, before any press.
    subscription->Summary->CoalitionApplicationsSubmitted = {RuntimeEntityRef(EntityId("applied"))};
    m_services->EntityManager()->CreateEntity(EntityId("ally"), nullptr, {subscription});
    m_services->EntityManager()->Update();
    const auto provider = Make<RecommendedAlliancesUIDataProvider>();
    provider->Initialize(*m_services);
    auto page = Make<RecommendedAlliancesListData>();
    page->LeaderboardSize = 25;
    // The page starts at 20, counted from 0, so its rows have the places 21 and 22 on the board
    // and not 1 and 2.
    page->StartIndex = 20;
    page->EndIndex = 21;
    // 12.9 has to show as 12. Rounding would give 13, so the fraction is seen to be dropped.
    for (const double score : {12.9, 3.0}) {
        page->Entries.push_back(Make<LeaderBoardEntryData>());
        page->Entries.back()->Score = score;
    }
    // A summary belongs to the entry at the same position: the first has 12.9 points and the
    // second 3.
    page->AllianceSummaries = {Summary("applied", "APPL", "boss"), Summary("open", "OPEN", "boss")};
    m_requests->Take("Recommended").Answer(page);
    struct Row {
        const char* Rank;
        const char* Score;
        ActionContextValue Apply;
    };
    const Row rows[] = {{"21", "12", ActionContextValue::Invalid}, {"22", "3", ActionContextValue::Valid}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const String row = Format("RecommendedAlliances.List[{0}]", i);
        EXPECT_EQ(Text(*provider, (row + ".Rank").View()), rows[i].Rank);
        EXPECT_EQ(Text(*provider, (row + ".Score").View()), rows[i].Score);
        // The state of the button is read without pressing it: the first row starts out Invalid
        // because of the earlier application.
        EXPECT_EQ(provider->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(row.View()))
                      ->TryGetOwnActionContext("CoalitionApplicationSubmit")
                      ->Context(),
                  rows[i].Apply);
    }
    provider->Dispose();
}

TEST_F(AllianceScreens, OnlyALeaderAtTheTopOfItsCoalitionMaySupportARecommendedAlliance) {
    const auto errors = Make<CountedErrors>();
    m_services->Register<IErrorHandlerService>(errors);
    SetLocalPlayer("ally", true);
    const auto provider = Make<RecommendedAlliancesUIDataProvider>();
    provider->Initialize(*m_services);
    // Details for the player's alliance that differ in their leader alone. "boss" makes the player
    // a member who may not support anyone.
    const auto details = [](const char* leader) {
        auto data = Make<AllianceDetailsData>();
        data->Id = "ally";
        data->LeaderId = RuntimeEntityRef(EntityId(leader));
        return data;
    };
    // This enum hides the function Tree inside the test, so the function is called with its full
    // name below. NotAsked is for the cases in which no tree request may go out.
    enum class Tree { None, OwnTop, Other, Fails, NotAsked };
    // The cases that refuse stand between cases that allow. Each of them therefore starts from a
    // granted permission and shows that it is taken away, and that the next good answer grants it
    // again.
    const struct {
        const char* Leader;  // null: the details fetch fails
        Tree Answer;
        bool CanSupport;
        const char* Error;  // null: none said
    } cases[] = {
        {"me", Tree::None, true, nullptr},   {"me", Tree::Other, false, nullptr},
        {"me", Tree::OwnTop, true, nullptr}, {"boss", Tree::NotAsked, false, nullptr},
        {"me", Tree::None, true, nullptr},   {nullptr, Tree::NotAsked, false, "Error retrieving alliance details."},
        {"me", Tree::None, true, nullptr},   {"me", Tree::Fails, false, "Error retrieving coalition support tree."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("{0} {1}", c.Leader ? c.Leader : "(failed)", static_cast<int>(c.Answer)));
        errors->Descriptions.clear();
        auto page = Make<RecommendedAlliancesListData>();
        page->LeaderboardSize = 2;
        page->StartIndex = 0;
        page->EndIndex = 1;
        page->Entries = {Make<LeaderBoardEntryData>(), Make<LeaderBoardEntryData>()};
        // The second entry is the player's own alliance, which is to be refused in every case,
        // even when the player may support the first.
        page->AllianceSummaries = {Summary("rec", "RECO", "boss"), Summary("ally", "Own")};
        m_requests->Take("Recommended").Answer(page);
        // The shared alliance models fetch trees of their own; only the screen's own question counts here.
        std::erase_if(m_requests->Calls, [](const auto& each) { return each.Operation == "Tree"; });
        // The screen asks two questions in turn: the details, for whether the player leads, and
        // then the tree, for whether the alliance is at the top.
        auto call = m_requests->Take("Details");
        EXPECT_EQ(call.Argument, "ally");
        c.Leader ? call.Answer(details(c.Leader)) : call.Fail();
        // Without a leader, or without details at all, the second question would change nothing
        // and is not asked.
        EXPECT_EQ(m_requests->Count("Tree"), c.Answer == Tree::NotAsked ? 0 : 1);
        if (c.Answer == Tree::Fails) {
            m_requests->Take("Tree").Fail();
        } else if (c.Answer != Tree::NotAsked) {
            // No tree means no coalition, which is as good as being at its top. In the tree of
            // "top" the alliance is a vassal, and a vassal may not support another.
            m_requests->Take("Tree").Answer(c.Answer == Tree::None     ? nullptr
                                            : c.Answer == Tree::OwnTop ? ::Brask::Tree({"ally", {{"rec"}}})
                                                                       : ::Brask::Tree({"top", {{"ally"}}}));
        }
        EXPECT_EQ(Text(*provider, "RecommendedAlliances.List[0].Alliance.CanBeSupported"),
                  c.CanSupport ? "True" : "False");
        EXPECT_EQ(Text(*provider, "RecommendedAlliances.List[1].Alliance.CanBeSupported"), "False")
            << "never the player's own alliance";
        if (c.Error) {
            // Exactly one error, with the text of the fetch that failed: the details and the tree
            // have different ones.
            EXPECT_THAT(errors->Descriptions, testing::ElementsAre(c.Error));
        } else {
            EXPECT_TRUE(errors->Descriptions.empty());
        }
        // Asks for the page anew, which the next round takes. After the last round that request is
        // still waiting and is failed at the end.
        ASSERT_TRUE(provider->HandleDataAction(*UIDataKey::CreateDataKey("RecommendedAlliances"), "Retry"));
    }
    provider->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

// Supporting a recommended alliance spins its button until the answer, which asks for the list again; a refusal says
// why, and a support that fails to arrive offers the button again.
TEST_F(AllianceScreens, SupportingARecommendedAllianceSaysWhyItWasRefused) {
    const auto provider = Make<RecommendedAlliancesUIDataProvider>();
    provider->Initialize(*m_services);
    const auto row = *UIDataKey::CreateDataKey("RecommendedAlliances.List[0]");
    using enum AllianceOperationStatus;
    // Each answer from the server leaves the button Invalid, even a refusal, as the list is asked
    // for again and brings new rows. A failed request leaves the row in use, so its button has to
    // work again.
    const struct {
        std::optional<AllianceOperationStatus> Status;  // none: the request failed
        const char* Message;                            // null: no box
        ActionContextValue After;
    } cases[] = {{Success, nullptr, ActionContextValue::Invalid},
                 {SupportFull, "txt_err_pledge_alliance_supportfull", ActionContextValue::Invalid},
                 {CoalitionTierFull, "txt_err_pledge_alliance_tierfull", ActionContextValue::Invalid},
                 {CircularPledge, "txt_err_pledge_alliance_loop_notallowed", ActionContextValue::Invalid},
                 {UnknownError, "txt_err_join_alliance_general", ActionContextValue::Invalid},
                 {std::nullopt, "txt_err_join_alliance_general", ActionContextValue::Valid}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message ? c.Message : "success");
        m_popups->Reset();
        auto page = Make<RecommendedAlliancesListData>();
        page->LeaderboardSize = 1;
        page->Entries = {Make<LeaderBoardEntryData>()};
        page->AllianceSummaries = {Summary("rec", "RECO", "boss")};
        m_requests->Take("Recommended").Answer(page);
        // Drops what the page and the shared models have sent, so the list requests counted below
        // come from the support alone.
        std::erase_if(m_requests->Calls, [](const auto& each) { return each.Operation != "Support"; });
        // Kept from before the press, so the state of this very row can be read after the answer.
        const auto entry = provider->TryGetModel<ModelBase>(row);
        ASSERT_TRUE(provider->HandleDataAction(row, "Support"));
        EXPECT_EQ(entry->TryGetOwnActionContext("Support")->Context(), ActionContextValue::Spinning);
        auto call = m_requests->Take("Support");
        EXPECT_EQ(call.Argument, "rec");
        c.Status ? call.Answer(Pledged(*c.Status)) : call.Fail();
        EXPECT_EQ(entry->TryGetOwnActionContext("Support")->Context(), c.After);
        if (c.Message) {
            ASSERT_EQ(m_popups->Open.Count(), 1);
            EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
            EXPECT_EQ(m_popups->Front().Message.Text, c.Message);
        } else {
            EXPECT_EQ(m_popups->Open.Count(), 0);
        }
        // After an answer the list is asked for without any press. After a failure the screen
        // waits for the player to press the button of the box.
        if (c.Status) {
            EXPECT_EQ(m_requests->Count("Recommended"), 1) << "an answer asks for the list again";
        } else {
            m_popups->Press(0);
            EXPECT_EQ(m_requests->Count("Recommended"), 1) << "the box's button asks for the list again";
        }
        // Brings the list requests down to one for the next round: other operations are dropped,
        // and surplus list requests are failed from the oldest on.
        std::erase_if(m_requests->Calls, [](const auto& each) { return each.Operation != "Recommended"; });
        while (m_requests->Count("Recommended") > 1) m_requests->Take("Recommended").Fail();
    }
    provider->Dispose();
    for (auto& call : std::exchange(m_requests->Calls, {})) call.Fail();
}

TEST_F(AllianceScreens, AJoinRefusedSaysWhyAndTheScreenFollowsThePlayersAlliance) {
    SetLocalPlayer("", false);
    const auto info = Make<AllianceInfoUIDataProvider>();
    info->Initialize(*m_services);
    // The player has no alliance at first, so the name is empty too. Both values change at the end
    // without the screen being opened again.
    EXPECT_FALSE(Text(*info, "PlayerIsInAlliance") == "True");
    EXPECT_EQ(Text(*info, "PlayersAllianceName"), "");

    using enum AllianceJoinResultData::AllianceJoinOutcomeEnum;
    // Three different causes share the general text; only a full alliance has its own. The value 9
    // is an answer that has no name in the cases, and it is told like the others.
    const struct {
        std::optional<AllianceJoinResultData::AllianceJoinOutcomeEnum> Outcome;  // none: the request failed
        const char* Message;                                                     // null: no box
    } cases[] = {{Success, nullptr},
                 {AllianceFull, "txt_err_join_alliance_full"},
                 {PlayerAlreadyInSomeAlliance, "txt_err_join_alliance_general"},
                 {CannotJoinClosedAlliance, "txt_err_join_alliance_general"},
                 {static_cast<AllianceJoinResultData::AllianceJoinOutcomeEnum>(9), "txt_err_join_alliance_general"},
                 {std::nullopt, "txt_err_join_alliance_general"}};
    // One target for all cases. Its summary is not set, as the request needs nothing but its id.
    const auto target = Shared("open");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message ? c.Message : "success");
        m_popups->Reset();
        // The first argument is a name, here "*", and the second the model of the alliance; the
        // request is addressed by the model's id.
        m_registry->TriggerAction("Join", {Value(String("*")), Value(target)});
        EXPECT_EQ(m_registry->GetActionContext("Join")->Context(), ActionContextValue::Spinning);
        auto call = m_requests->Take("Join");
        EXPECT_EQ(call.Argument, "open");
        if (c.Outcome) {
            auto result = Make<AllianceJoinResultData>();
            result->AllianceJoinOutcome = *c.Outcome;
            call.Answer(result);
        } else {
            call.Fail();
        }
        // The button is given back in every case, the success included: joining shows through the
        // player's alliance and not through this button.
        EXPECT_EQ(m_registry->GetActionContext("Join")->Context(), ActionContextValue::Valid);
        if (!c.Message) {
            EXPECT_EQ(m_popups->Open.Count(), 0);
            continue;
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
        EXPECT_EQ(m_popups->Front().Message.Text, c.Message);
        EXPECT_EQ(m_popups->Front().Layer, UILayerId::GlobalPopupLayer);
    }

    // The player's alliance as it changes while the screen is open: the id, not the alliance's name.
    SetLocalPlayer("open", false);
    EXPECT_TRUE(Text(*info, "PlayerIsInAlliance") == "True");
    EXPECT_EQ(Text(*info, "PlayersAllianceName"), "open");
    // Leaving is followed in the same way as joining, so the flag is checked in both directions.
    SetLocalPlayer("", false);
    EXPECT_FALSE(Text(*info, "PlayerIsInAlliance") == "True");
    info->Dispose();
}

// The creation screen edits the player's alliance when the summary names one, starting from its name, which is then
// fixed; without one it creates a new alliance with a name to choose.
TEST_F(AllianceScreens, TheCreationScreenEditsTheAllianceThePlayersSummaryNames) {
    auto subscription = Make<AllianceSubscriptionData>();
    // The name has small letters. The form shows it as it is stored; the change to capitals
    // belongs to what a player types.
    subscription->Summary = Summary("ally", "Wren");
    m_services->EntityManager()->CreateEntity(EntityId("ally"), nullptr, {subscription});
    m_services->EntityManager()->Update();
    for (const auto& [alliance, editing] : {std::pair("ally", true), {"", false}}) {
        SetLocalPlayer(alliance, true);
        // SetLocalPlayer changes the contents alone, so the field that the form reads is set here.
        // In the second round this is what turns the editing off, since the entity "ally" remains
        // in the store.
        m_services->EntityManager()->GetEntity(m_me)->Modify<PlayerSummaryComponent>()->Alliance = alliance;
        auto screen = Make<AllianceCreateEditDataProvider>();
        screen->Initialize(*m_services);
        EXPECT_EQ(Text(*screen, "CreateEditAlliance.UpdatingAlliance"), editing ? "True" : "False") << alliance;
        // A new form has no name, even though an alliance with one was edited in the round before.
        EXPECT_EQ(Text(*screen, "CreateEditAlliance.AllianceName"), editing ? "Wren" : "") << alliance;
        const auto name =
            screen->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("CreateEditAlliance.AllianceName"));
        // The name is fixed through the state of its "Modify" action. The model is the same in
        // both uses, and the view learns from the action whether it may be typed in.
        EXPECT_EQ(name->TryGetOwnActionContext("Modify")->Context(),
                  editing ? ActionContextValue::Invalid : ActionContextValue::Valid)
            << alliance;
        screen->Dispose();
    }
}

TEST_F(AllianceScreens, EveryScreenClosedWithItsRequestsOutLeavesNothingBehind) {
    SetLocalPlayer("ally", true);
    // The alliance is known before any screen opens, and it also serves as the target of the join
    // and application actions.
    const auto alliance = Shared("ally");
    alliance->SetAllianceSummaryData(Summary("ally", "ALLY"));
    const auto entities = m_services->EntityManager();
    // The number before the first screen. Each screen has to bring it back to this value, so a
    // listener left by one of them would show in its own round.
    const int processors = CountOf(entities->Processors());
    // The type is passed as an argument, since a lambda's template parameter cannot be written at
    // the call in the usual way. Each provider is returned as the common base, so one loop can
    // treat them alike.
    const auto open = [&]<class T>(std::type_identity<T>) -> Ref<BraskUIDataProviderBase> {
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        return provider;
    };
    // Functions and not finished screens, because each screen is to be opened in its own round,
    // after the one before was closed and counted.
    for (const auto& make : std::vector<std::function<Ref<BraskUIDataProviderBase>()>>{
             [&] { return open(std::type_identity<AllianceMembersUIDataProvider>()); },
             [&] { return open(std::type_identity<AllianceCreateEditDataProvider>()); },
             [&] { return open(std::type_identity<AllianceInfoUIDataProvider>()); },
             [&] { return open(std::type_identity<RecommendedAlliancesUIDataProvider>()); },
             [&] { return open(std::type_identity<CoalitionSupportTreeUIDataProvider>()); },
             [&] { return open(std::type_identity<CoalitionOverviewUIDataProvider>()); }}) {
        const auto provider = make();
        // A reference to the object, so that typeid gives the class it was made as and not the
        // base. The name goes into the messages and tells which screen failed.
        const BraskUIDataProviderBase& shown = *provider;
        const String name = TypeName(typeid(shown));
        // The global actions that the screens answer, each leaving a request or a question out.
        const auto joinModel = Values{Value(String("Alliance")), Value(Ref<Object>(alliance))};
        // The same actions are triggered for every screen. Those that a screen does not listen to
        // do nothing, so the loop needs no list for each screen.
        for (const char* action : {"LeaveAlliance", "LeaveCoalition", "GoUpInCoalitionTree"})
            m_registry->TriggerAction(action);
        m_registry->TriggerAction("Join", joinModel);
        m_registry->TriggerAction("AllianceApplicationSubmit", joinModel);
        // Closed with its requests and its question boxes still open; the boxes are cleared after
        // it, the requests kept for a late answer.
        provider->Dispose();
        m_popups->Reset();

        // Late answers and failures reach a closed screen, and the closed screen no longer answers its actions.
        for (auto& call : std::exchange(m_requests->Calls, {})) call.Answer(nullptr);
        m_popups->Reset();
        // The late answers may have made the shared models ask again. Those calls are dropped, so
        // that what is counted below comes from the actions alone.
        m_requests->Calls.clear();
        for (const char* action : {"LeaveAlliance", "LeaveCoalition", "Join", "AllianceApplicationSubmit"})
            m_registry->TriggerAction(action, joinModel);
        // A closed screen must neither send a request nor open a question. The two are checked
        // together, as an action may do the one or the other first.
        EXPECT_TRUE(m_requests->Calls.empty() && !m_popups->IsAnyPopupActive()) << name;
        EXPECT_EQ(CountOf(entities->Processors()), processors) << name;
        EXPECT_EQ(m_requests->JoinListeners + m_requests->LeaveListeners, 0) << name;
        m_requests->Calls.clear();
        m_popups->Reset();
    }
}

}  // namespace
}  // namespace Brask
