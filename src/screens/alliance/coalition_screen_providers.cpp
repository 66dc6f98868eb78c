/*
 * Feeds the coalition screen with a tree of alliances and the leaderboards built from it, and
 * tracks for an overview whether the player's alliance is in a coalition. An answer with a tree
 * becomes the new root; focusing a node then rewrites the highlighted alliance, the vassal slots
 * and the applicants in place, while the leaderboards are rebuilt from the root. Kicking,
 * supporting and accepting end in a new request for the tree, so the screen follows the server's
 * answer. The headers of the conflict leaderboard come from watched sector entities instead.
 * Requests can be answered after the screen is gone, so the provider stays referenced by its
 * callbacks and checks IsDisposed before it changes what is shown.
 */
#include "screens/alliance/coalition_screen_providers.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "screens/alliance/alliance_popups.h"
#include "screens/shared/alliance/alliance_membership_models.h"
#include "screens/shared/alliance/alliance_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

namespace {

// Names in the shared action registry. OnDispose has to remove the listeners under the same names
// that Initialize used.
constexpr const char* LEAVE_COALITION = "LeaveCoalition";
constexpr const char* GO_UP = "GoUpInCoalitionTree";
// Tab identifiers as the tab group reports them; the code that expands, collapses and removes
// sector headers compares the current tab with them.
constexpr const char* INDIVIDUAL_TAB = "CoalitionIndividualLeaderboardTab";
constexpr const char* SECTOR_EVENTS_TAB = "CoalitionSectorEventsLeaderboardTab";
constexpr const char* CONFLICT_EVENTS_TAB = "CoalitionConflictEventsLeaderboardTab";

String IdText(const EntityId& id) {
    return id.IsEmpty() ? String("") : id.Id();
}

// The vassals' part is not sent but derived: the attributed total less the alliance's own part.
// With a total of 1000 and a solo part of 300, "Vassal" becomes 700. A missing summary or an unset
// number counts as 0.
void SetContributions(NamedModelCollection& contribution, const Ref<CoalitionContributionSummaryData>& summary) {
    const int64_t solo = summary && IsSet(summary->SoloContribution) ? summary->SoloContribution : 0;
    const int64_t total = summary && IsSet(summary->AttributedContribution) ? summary->AttributedContribution : 0;
    contribution.GetOrCreatePrimitiveChild<LongModel>("Alliance")->SetValue(solo);
    contribution.GetOrCreatePrimitiveChild<LongModel>("Vassal")->SetValue(total - solo);
    contribution.GetOrCreatePrimitiveChild<LongModel>("Total")->SetValue(total);
}

// Without a localization service the text id itself is shown; without an error handler the error
// is dropped.
void RaiseRestError(IServiceContext& services, std::string_view textId) {
    const auto localization = services.TryGetServiceProvider<ILocalizationService>();
    const auto errors = services.TryGetServiceProvider<IErrorHandlerService>();
    if (!errors) return;
    errors->HandleError(Make<GenericErrorInfo>(
        ErrorPriority::Rest, localization ? localization->Translate(textId) : String(textId), nullptr, true));
}

void Navigate(IServiceContext& services, const char* transition) {
    if (const auto navigation = services.TryGetServiceProvider<INavigationService>())
        navigation->HandleNavigationRequest(String(transition));
}

}  // namespace

// Leaderboard rows

CoalitionLeaderboardEntryModel::CoalitionLeaderboardEntryModel(String name) : ModelBase(std::move(name)) {}

// Stores the values unchecked. The rank is expected in display form, counted from 1, with 0 for no
// rank.
void CoalitionLeaderboardEntryModel::SetData(int rank, int64_t score, const String& name) {
    m_rankModel->SetValue(rank);
    m_scoreModel->SetValue(score);
    m_nameModel->SetValue(name);
}

// Turns a server rank, counted from 0, into the displayed one. Unset values become 0 before the
// check, so IsRankValid never sees the unset marker. A server rank of 4 that passes the check is
// stored as 5, and one that fails is stored as 0.
void CoalitionLeaderboardEntryModel::SetServerData(int32_t rank, int64_t score, const String& name) {
    rank = IsSet(rank) ? rank : 0;
    score = IsSet(score) ? score : 0;
    SetData(IsRankValid(rank, score) ? rank + 1 : 0, score, name);
}

// A node without a summary leaves the row as it was constructed, its name included, so such a node
// still takes up a row but carries no data.
void CoalitionLeaderboardEntryModel::SetSoloLeaderboardData(const CoalitionTreeNodeData& node) {
    if (const auto& summary = node.ContributionSummary)
        SetServerData(summary->SoloContributionRank, summary->SoloContribution, node.AllianceDisplayName);
}

// Same as the solo variant, but by the total attributed to the node, the figure from which
// SetContributions derives the vassals' part.
void CoalitionLeaderboardEntryModel::SetAttributedLeaderboardData(const CoalitionTreeNodeData& node) {
    if (const auto& summary = node.ContributionSummary)
        SetServerData(summary->AttributedContributionRank, summary->AttributedContribution, node.AllianceDisplayName);
}

// Entries of the sector leaderboards follow the same server convention for ranks as the tree's
// summaries, so they take the same conversion.
void CoalitionLeaderboardEntryModel::SetLeaderboardEntryData(const CoalitionLeaderBoardEntryData& entry) {
    SetServerData(entry.Rank, entry.Score, entry.Name);
}

// Ranked rows come first by ascending rank, then the unranked ones, which tie with each other:
// ranks 3, none and 1 sort to 1, 3, none. Next to a leaderboard row, a null or a model of another
// type goes last.
int CoalitionLeaderboardEntryComparer::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const {
    if (!y) return -1;
    if (!x) return 1;
    const auto right = y.As<CoalitionLeaderboardEntryModel>();
    if (!right) return -1;
    const auto left = x.As<CoalitionLeaderboardEntryModel>();
    if (!left) return 1;
    const bool leftRanked = CoalitionLeaderboardEntryModel::IsRankValid(left->Rank(), left->Score());
    const bool rightRanked = CoalitionLeaderboardEntryModel::IsRankValid(right->Rank(), right->Score());
    if (!leftRanked && !rightRanked) return 0;
    if (!rightRanked) return -1;
    if (!leftRanked) return 1;
    return Brask::Compare(left->Rank(), right->Rank());
}

// The coalition screen

CoalitionSupportTreeUIDataProvider::CoalitionSupportTreeUIDataProvider() = default;

// The property is optional: when no coalition was chosen the field stays empty, and
// RequestCoalitionDetails then asks for the tree of the player's own alliance.
void CoalitionSupportTreeUIDataProvider::Describe(Fields<CoalitionSupportTreeUIDataProvider>& fields) {
    fields.Inject("SelectedCoalition", &CoalitionSupportTreeUIDataProvider::SelectedCoalition, Injection::Optional);
}

// The models must exist before the last two calls. Sector events write to the conflict leaderboard
// and read the current tab, and for ALLIANCE_ONLY the request fills the screen at once instead of
// waiting for an answer.
void CoalitionSupportTreeUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Handlers that return an ActionResult see the whole action with its key and decide whether it
    // goes on to others; the rest receive just the model of the row, or nothing.
    HandleAction("SetCoalitionTreeFocus", Bind(this, &CoalitionSupportTreeUIDataProvider::FocusOnSlot));
    HandleAction("Kick", Bind(this, &CoalitionSupportTreeUIDataProvider::Kick));
    HandleAction("Support", Bind(this, &CoalitionSupportTreeUIDataProvider::Support));
    HandleAction("Accept", Bind(this, &CoalitionSupportTreeUIDataProvider::Accept));
    HandleAction("Decline", Bind(this, &CoalitionSupportTreeUIDataProvider::Decline));
    HandleAction("View", Bind(this, &CoalitionSupportTreeUIDataProvider::View));
    HandleAction("Review", Bind(this, &CoalitionSupportTreeUIDataProvider::Review));
    HandleAction("CoalitionApplicationSubmit", Bind(this, &CoalitionSupportTreeUIDataProvider::SubmitApplication));
    HandleAction("Expand", Bind(this, &CoalitionSupportTreeUIDataProvider::OnExpand));
    HandleAction("Collapse", Bind(this, &CoalitionSupportTreeUIDataProvider::OnCollapse));
    // PopulateVassalModel uses this service without a check, so it has to be set before the first
    // vassal slot is built, which a lookup in FindModel can cause.
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_isAllianceOnly = Add<BoolModel>("AllianceOnly", false);
    m_applicants = Add<ListModelCollection>("CoalitionMembershipApplications", true);
    m_applicantCount = Add<IntModel>("CoalitionMembershipApplicationsCount", 0);

    // FocusOnNode looks these children up by name and uses them without a null check, so renaming
    // or leaving out one here breaks the first focus.
    m_highlightedAllianceModel = NamedModelCollection::Create("HighlightedAlliance");
    m_highlightedAllianceModel->Add<StringModel>("Name");
    m_highlightedAllianceModel->AddModel(m_highlightedAllianceTierModel);
    m_highlightedAllianceModel->Add<BoolModel>("IsLocalPlayerAlliance", false);
    m_highlightedAllianceModel->Add<BoolModel>("IsAllianceKickAllowed", true);
    AddModel(m_highlightedAllianceModel);
    m_highlightedAllianceContributionModel = m_highlightedAllianceModel->Add<NamedModelCollection>("Contribution");
    // Creates the three contribution values with 0, so that they can be bound before a tree has
    // arrived.
    SetContributions(*m_highlightedAllianceContributionModel, nullptr);

    // Read once, when the screen opens. The kick rights, the local player flags and the choice to
    // load applicants compare against these two values for as long as the provider lives.
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    m_PlayerIsAllianceLeader = localPlayer->IsLocalPlayerAllianceLeader();
    m_strLocalPlayerAlliance = IdText(localPlayer->PlayerAllianceId());

    // The registry outlives this screen's models, so both listeners added here are taken off again
    // in OnDispose.
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_actionRegistry->AddActionListener(LEAVE_COALITION,
                                        Bind(this, &CoalitionSupportTreeUIDataProvider::OnLeaveButtonPressed));
    // Whether leaving the coalition is offered depends on the player leading the alliance, as read
    // above.
    m_actionRegistry->SetActionContext(LEAVE_COALITION, ActionContext::ConvertToValid(m_PlayerIsAllianceLeader));
    m_actionRegistry->AddActionListener(GO_UP,
                                        Bind(this, &CoalitionSupportTreeUIDataProvider::OnNavigateUpButtonPressed));

    m_isLocalPlayerCoalition = Add<BoolModel>("IsLocalPlayerCoalition", false);
    m_soloLeaderboard = Add<ListModelCollection>("CoalitionSoloLeaderboard", true);
    m_attributedLeaderboard = Add<ListModelCollection>("CoalitionAttributedLeaderboard", true);
    m_topPerformers = Add<ListModelCollection>("CoalitionTopPerformers", true);
    m_coalitionContribution = Add<LongModel>("CoalitionContribution", 0);
    // The two sector trees are filled from different sources: this one from the headquarters in
    // the coalition tree, the next one from sectors with an active conflict.
    m_SLELeaderboard = AddModel(Make<TreeModelCollection>("SectorEventLeadershipLeaderboard", true));
    m_SCELeaderboard = AddModel(Make<TreeModelCollection>("SectorConflictEventTotalLeaderboard", true));
    m_tabGroupModel = AddModel(Make<TabGroupModel>("CoalitionLeaderboardTabs", INDIVIDUAL_TAB));
    // A weak reference, because the provider itself holds the subscription and a strong one would
    // keep it alive through its own member.
    m_subscriptions.Add(m_tabGroupModel->PropertyChangedImmediate, [self = WeakRef(this)](const auto&) {
        if (const auto provider = self.Lock()) provider->OnTabChange();
    });

    InitializeSectorListener();
    RequestCoalitionDetails();
}

// Vassal slots are not among the base class's models, so their keys are answered here, and a slot
// is created when first asked for. A key that goes deeper is handed to the slot; one that ends at
// the slot is matched against the query.
Ref<ModelBase> CoalitionSupportTreeUIDataProvider::FindModel(const UIDataKey& key, const ModelQuery& query) {
    if (key.Name == "VassalAlliances" && key.SubKey && key.SubKey->Index && *key.SubKey->Index >= 0) {
        const int index = *key.SubKey->Index;
        // An index needs one slot more than its value: asking for index 3 when there are none
        // creates Vassal0 to Vassal3. Views can thus bind to slots before the tree has arrived.
        PreAllocateVassalModels(index + 1);
        const auto& slot = m_vassalAlliancesModels[index];
        return key.SubKey->SubKey ? slot->FindModel(*key.SubKey->SubKey, query) : slot->Match(query);
    }
    // A view may ask for the highlighted alliance before any node has the focus. The "Alliance"
    // proxy is then added here, and FocusOnNode later points that same proxy at the focused
    // alliance. The lookup itself still goes to the base class below.
    if (key.Name == "HighlightedAlliance" && m_highlightedAllianceModel) {
        if (const auto proxy = m_highlightedAllianceModel->TryGetNamedModel("Alliance").As<ProxyModel>()) {
            m_allianceProxyModel = proxy;
        } else if (m_sharedModelService) {
            m_allianceProxyModel = m_highlightedAllianceModel->AddModel(
                m_sharedModelService->GetAllianceModelProxy("Alliance", EntityId::FromString("")));
        }
    }
    return BraskUIDataProviderBase::FindModel(key, query);
}

// The slots are kept apart from the base class's models and have to be appended, or whoever walks
// all models would miss them.
ModelList CoalitionSupportTreeUIDataProvider::GetAllModels(bool includeLazyInstantiations) {
    auto models = BraskUIDataProviderBase::GetAllModels(includeLazyInstantiations);
    models.insert(models.end(), m_vassalAlliancesModels.begin(), m_vassalAlliancesModels.end());
    return models;
}

namespace {

/// The position of the vassal's slot that the key names.
std::optional<int> VassalSlotOf(const UIDataKey& key) {
    // The index is not checked against a range here, and it may be missing or negative; callers
    // compare it with the list they are about to read.
    if (key.Name != "VassalAlliances" || !key.SubKey) return std::nullopt;
    return key.SubKey->Index;
}

}  // namespace

// Moves the focus one level down into the vassal of the pressed slot. A press on a slot without a
// vassal changes nothing but still counts as handled.
ActionResult CoalitionSupportTreeUIDataProvider::FocusOnSlot(const DataAction& action) {
    const auto slot = VassalSlotOf(action.Key);
    if (!slot) return ActionResult::PassOn;
    // Checked against the node's vassals and not against the slots, since slots are kept when the
    // focus changes and can outnumber the vassals.
    if (const int slotIndex = *slot;
        m_highlightedCoalitionNode && slotIndex >= 0 && slotIndex < CountOf(m_highlightedCoalitionNode->Vassals)) {
        // The argument refers into the node that loses the focus during the call. That node stays
        // alive because m_coalitionRoot holds the tree it belongs to.
        FocusOnNode(m_highlightedCoalitionNode->Vassals[slotIndex]);
        // The root is tier 1, so stepping into one of its vassals gives 2. NavigateUpCoalitionTree
        // takes the same step back.
        m_highlightedAllianceTierModel->SetValue(m_highlightedAllianceTierModel->Get() + 1);
    }
    return ActionResult::Handled;
}

// Serves two places: a vassal's slot, which names the alliance through its own models, and the
// highlighted alliance, which is taken from the focused node. Both end in KickAlliance, which asks
// for confirmation.
ActionResult CoalitionSupportTreeUIDataProvider::Kick(const DataAction& action) {
    if (const auto slot = VassalSlotOf(action.Key)) {
        if (const int slotIndex = *slot; slotIndex >= 0 && slotIndex < CountOf(m_vassalAlliancesModels)) {
            // The slot's name is the alliance's display name here, because PopulateVassalModel
            // renames a slot when it fills it.
            const auto& vassal = m_vassalAlliancesModels[slotIndex];
            if (const auto alliance = vassal->TryGetModel<AllianceModel>("Alliance"))
                KickAlliance(alliance->AllianceIdAsString(), vassal->Name());
        }
        return ActionResult::Handled;
    }
    // Only the highlighted alliance as a whole is meant; a key that goes on to one of its children
    // is left to other handlers.
    if (action.Key.Name != "HighlightedAlliance" || action.Key.SubKey) return ActionResult::PassOn;
    if (m_highlightedCoalitionNode)
        KickAlliance(m_highlightedCoalitionNode->AllianceId, m_highlightedCoalitionNode->AllianceDisplayName);
    return ActionResult::Handled;
}

// The property has to be set before the navigation, since the alliance screen takes the alliance
// to show from "CurrentAlliance". A model that is not an application row is ignored.
void CoalitionSupportTreeUIDataProvider::View(const Ref<ModelBase>& model) {
    if (const auto row = model ? model->Cast<CoalitionApplicationEntryModel>() : nullptr) {
        const auto navigation = Services().GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("CurrentAlliance", row->ApplicationData()->AllianceId);
        navigation->HandleNavigationRequest(String("open_alliances_info"));
    }
}

void CoalitionSupportTreeUIDataProvider::Review() {
    Navigate(Services(), "open_coaltion_applications_menu");
}

// Passes the action on even though the application has been sent, so that other handlers of the
// same action still run.
ActionResult CoalitionSupportTreeUIDataProvider::SubmitApplication(const DataAction& action) {
    ApplyToFocus(action.Model);
    return ActionResult::PassOn;
}

// The tree

void CoalitionSupportTreeUIDataProvider::RequestCoalitionDetails() {
    // Late callbacks from popups and requests call this without checking first, so the check for a
    // disposed provider belongs here.
    if (IsDisposed()) return;
    // The alliance is known to stand alone, so the server is not asked and the screen is filled
    // before this method returns.
    if (SelectedCoalition == ALLIANCE_ONLY) {
        m_isAllianceOnly->SetValue(true);
        CreateSingleNodeLocalAlliance();
        return;
    }
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    // The strong reference keeps the provider alive until the answer comes, but the screen may be
    // disposed by then, hence the check in both callbacks.
    const auto onAnswer = [self = Ref(this)](const Ref<CoalitionTreeNodeData>& root) {
        if (!self->IsDisposed()) self->OnSupportTreeReceived(root);
    };
    const auto onError = [self = Ref(this)] {
        if (!self->IsDisposed()) self->OnSupportTreeError();
    };
    // A chosen coalition is asked for by its id; with none chosen, the overload without an id is
    // used, which stands for the player's own alliance.
    if (!SelectedCoalition.IsNullOrEmpty()) {
        requests->GetCoalitionDetailsSupportTree(SelectedCoalition, onAnswer, onError, false);
    } else {
        requests->GetCoalitionDetailsSupportTree(onAnswer, onError, false);
    }
}

// A null root is a valid answer whose meaning depends on what came before, so the order of the
// branches matters: first a kick that ended the coalition, then a coalition that was shown and is
// gone, then an own alliance without a coalition, and last a failure.
void CoalitionSupportTreeUIDataProvider::OnSupportTreeReceived(const Ref<CoalitionTreeNodeData>& root) {
    // Reading the flag also clears it, so it applies to one answer. A request that ends in an
    // error leaves it set, and the retry still counts as the refresh after the kick.
    const bool afterKick = std::exchange(m_isRefreshAfterKick, false);
    if (root) {
        // Stored before the focus is set, because FocusOnNode searches the tree from
        // m_coalitionRoot for the player's alliance.
        m_coalitionRoot = root;
        // A refresh shows the root: the tier and the kind of view follow the new tree.
        m_isAllianceOnly->SetValue(false);
        m_highlightedAllianceTierModel->SetValue(1);
        FocusOnNode(root);
        UpdateLeaderboardModels(root);
        UpdateAlliancesByHqSectorId(root);
        // The headers are made from the keys of the map that the line above rebuilds, so these two
        // calls cannot change places.
        PopulateSectorsHeadersInSLELeaderboard();
    } else if (afterKick) {
        // The kick removed the last tie, so the alliance now stands alone. With the marker set,
        // this request and later refreshes take the local path and no longer ask the server.
        SelectedCoalition = ALLIANCE_ONLY;
        RequestCoalitionDetails();
    } else if (m_coalitionRoot) {
        OnSupportTreeEmpty();
    } else if (SelectedCoalition.IsNullOrEmpty()) {
        // The player's own alliance belongs to no coalition, so the server has no tree for it: that is an answer,
        // not a failure, and the screen shows the alliance alone, as for an alliance opened as one of no coalition.
        m_isAllianceOnly->SetValue(true);
        CreateSingleNodeLocalAlliance();
    } else {
        // A coalition that was asked for by id and has no tree is treated like a failed request,
        // with the same retries.
        OnSupportTreeError();
    }
}

void CoalitionSupportTreeUIDataProvider::OnSupportTreeEmpty() {
    // The coalition that was shown is gone.
    Navigate(Services(), "global_menu_back");
}

// Asks again at once and adds one to the count, until the count reaches MAX_ATTEMPTS; then the
// error is shown instead.
void CoalitionSupportTreeUIDataProvider::OnSupportTreeError() {
    if (m_currentAttempt < MAX_ATTEMPTS) {
        ++m_currentAttempt;
        RequestCoalitionDetails();
        return;
    }
    // Without a root OnExpand stops asking for leaderboards, and a later empty answer is not taken
    // to mean that a shown coalition has gone.
    m_coalitionRoot = nullptr;
    RaiseRestError(Services(), "txt_err_retrieve_coalition_tree");
}

// Builds a tree of one node from local data, so that an alliance without a coalition runs through
// the same focus and leaderboard code as a real tree. The sector leadership tree is not touched,
// as it depends on headquarters that this node does not carry.
void CoalitionSupportTreeUIDataProvider::CreateSingleNodeLocalAlliance() {
    auto& services = Services();
    const auto allianceId = services.GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    // The entity or its subscription data may not be there; the id then comes from the local
    // player and the name from the shared alliance model, if that is loaded.
    const auto entity = services.EntityManager()->GetEntity(allianceId);
    const auto data = entity ? entity->Current<AllianceSubscriptionData>() : nullptr;
    const auto summary = data ? data->Summary : nullptr;

    const auto proxy = m_sharedModelService->GetAllianceModelProxy("Alliance", allianceId);
    if (m_allianceProxyModel && m_allianceProxyModel != proxy) m_allianceProxyModel->Dispose();
    m_allianceProxyModel = proxy;
    const auto alliance = proxy->TryCastReferencedModel<AllianceModel>();
    // The alliance model keeps the contribution as a float while the node needs a whole number. A
    // missing model or value gives 0.
    const auto contribution = alliance ? alliance->TryGetModel<FloatModel>("Contribution") : nullptr;
    const int64_t total = contribution ? ToLong(contribution->Get()) : 0;

    auto node = Make<CoalitionTreeNodeData>();
    node->Alliance = node->AllianceId = summary ? summary->Id.EntityId().Id() : IdText(allianceId);
    node->AllianceDisplayName = summary ? summary->DisplayName : (alliance ? alliance->AllianceName() : String(""));
    node->ContributionSummary = Make<CoalitionContributionSummaryData>();
    node->ContributionSummary->AttributedContribution = total;
    node->ContributionSummary->SoloContribution = 0;
    // Rank 0 is the first place in the server's counting: SetServerData turns it into a displayed
    // 1 if IsRankValid accepts it together with the score, and into 0 otherwise.
    node->ContributionSummary->SoloContributionRank = 0;
    node->ContributionSummary->AttributedContributionRank = 0;
    // As with a tree from the server, the root has to be set before the focus, which searches from
    // it.
    m_coalitionRoot = node;
    m_highlightedAllianceTierModel->SetValue(1);
    FocusOnNode(node);
    UpdateLeaderboardModels(node);
}

// Makes one node of the tree the highlighted alliance. Existing models are updated rather than
// replaced, so views stay bound while the player moves through the tree. The tier is left to the
// callers, who know whether they go up, down or to the root.
void CoalitionSupportTreeUIDataProvider::FocusOnNode(const Ref<CoalitionTreeNodeData>& focus) {
    if (!focus) return;
    const String& local = m_strLocalPlayerAlliance;
    // The link to the patron is weak, as the patron already holds its vassals; for the root it
    // yields null.
    const auto patron = focus->Patron.Lock();
    // A leader may kick direct vassals only. If the player leads A, with vassal B, which in turn
    // has vassal C, then kicking is allowed with the focus on B but not on C, whose patron is B,
    // nor on A itself.
    const bool kick = m_PlayerIsAllianceLeader && patron && patron->AllianceId == local && focus->AllianceId != local;
    // Set before the applications are requested below, because their answer checks which node has
    // the focus.
    m_highlightedCoalitionNode = focus;
    auto& highlighted = *m_highlightedAllianceModel;
    highlighted.TryGetModel<StringModel>("Name")->SetValue(focus->AllianceDisplayName);
    highlighted.TryGetModel<BoolModel>("IsLocalPlayerAlliance")->SetValue(focus->AllianceId == local);
    SetContributions(*m_highlightedAllianceContributionModel, focus->ContributionSummary);
    highlighted.TryGetModel<BoolModel>("IsAllianceKickAllowed")->SetValue(kick);

    // Once the proxy exists it is pointed at the new alliance; adding a second one under the same
    // name would leave views bound to the old alliance.
    if (const auto proxy = highlighted.TryGetNamedModel("Alliance").As<ProxyModel>()) {
        m_sharedModelService->GetAllianceModelProxy(EntityId::FromString(focus->AllianceId), proxy);
    } else {
        m_allianceProxyModel = highlighted.AddModel(
            m_sharedModelService->GetAllianceModelProxy("Alliance", EntityId::FromString(focus->AllianceId)));
    }

    // Slots are never taken away, so all are emptied first. Moving from a node with five vassals
    // to one with two leaves slots 2 to 4 shown as empty instead of with the former vassals.
    for (const auto& slot : m_vassalAlliancesModels) PopulateVassalModel(slot, nullptr, nullptr);
    PreAllocateVassalModels(CountOf(focus->Vassals));
    // The focused alliance is passed as the parent of each slot, which decides whether the player
    // may kick the vassal in it.
    for (int i = 0; i < CountOf(focus->Vassals); ++i)
        PopulateVassalModel(m_vassalAlliancesModels[i], focus->Vassals[i], &focus->AllianceId);

    // Searched from the root and not from the focus, so the result stays the same at any depth of
    // the tree.
    m_isLocalPlayerCoalition->SetValue(IsLocalPlayerCoalition(m_coalitionRoot));

    // Applications are loaded only while the player's own alliance has the focus. The second
    // condition keeps a player without an alliance from matching a node that has no id either.
    if (focus->AllianceId == local && !local.IsNullOrEmpty()) {
        Services().GetProvider<IAllianceRequestsService>()->GetVassalApplications(
            local,
            [self = Ref(this)](const Ref<CoalitionApplicationsViewData>& applications) {
                // An answer that comes after the focus moved on is for a list that is no longer shown.
                const auto& focused = self->m_highlightedCoalitionNode;
                if (self->IsDisposed() || !focused || focused->AllianceId != self->m_strLocalPlayerAlliance) return;
                self->ShowApplicants(applications);
            },
            nullptr);
    } else {
        // The count is a model of its own and does not follow the list, so both are reset
        // together.
        m_applicants->Clear();
        m_applicantCount->SetValue(0);
    }
}

// Replaces the whole list, so an answer that comes twice does not double the rows; a null answer
// leaves it empty.
void CoalitionSupportTreeUIDataProvider::ShowApplicants(const Ref<CoalitionApplicationsViewData>& applications) {
    m_applicants->Clear();
    if (applications) {
        for (const auto& application : applications->Applications) {
            if (application) m_applicants->Add(Make<CoalitionApplicationEntryModel>(application));
        }
    }
    // Counted from the list and not from the answer, since null applications were skipped.
    m_applicantCount->SetValue(m_applicants->Count());
}

// The list only grows: slots that exist keep their identity and their bindings, and a smaller
// amount changes nothing.
void CoalitionSupportTreeUIDataProvider::PreAllocateVassalModels(int requiredAmount) {
    while (CountOf(m_vassalAlliancesModels) < requiredAmount) {
        auto slot = NamedModelCollection::Create(Format("Vassal{0}", CountOf(m_vassalAlliancesModels)));
        // Filled as an empty slot straight away, so that the children exist before a view looks
        // for them.
        PopulateVassalModel(slot, nullptr, nullptr);
        m_vassalAlliancesModels.push_back(slot);
    }
}

// Fills a slot, or empties it when the vassal is null. The children are created on the first call
// and reused later, so the same method serves new and old slots.
void CoalitionSupportTreeUIDataProvider::PopulateVassalModel(const Ref<NamedModelCollection>& slot,
                                                             const Ref<CoalitionTreeNodeData>& vassal,
                                                             const String* parentId) {
    auto& model = *slot;
    // Kick uses this name in its confirmation. An emptied slot keeps the name of its last vassal.
    if (vassal) model.SetName(vassal->AllianceDisplayName);
    model.GetOrCreatePrimitiveChild<StringModel>("Name")->SetValue(vassal ? vassal->AllianceDisplayName : String(""));
    model.GetOrCreatePrimitiveChild<BoolModel>("IsEmptySlot")->SetValue(!vassal);
    model.GetOrCreatePrimitiveChild<BoolModel>("IsLocalPlayerAlliance")
        ->SetValue(vassal && vassal->AllianceId == m_strLocalPlayerAlliance);
    // The same rule as in FocusOnNode: the player leads an alliance, and that alliance is the
    // direct patron of this vassal.
    model.GetOrCreatePrimitiveChild<BoolModel>("IsAllianceKickAllowed")
        ->SetValue(vassal && parentId && m_PlayerIsAllianceLeader && *parentId == m_strLocalPlayerAlliance);
    const String allianceId = vassal ? vassal->AllianceId : String("");
    // As for the highlighted alliance, an existing proxy is redirected so that views bound to it
    // follow the slot's new content.
    if (const auto proxy = model.TryGetNamedModel("Alliance").As<ProxyModel>()) {
        m_sharedModelService->GetAllianceModelProxy(EntityId::FromString(allianceId), proxy);
    } else {
        model.AddModel(m_sharedModelService->GetAllianceModelProxy("Alliance", EntityId::FromString(allianceId),
                                                                   vassal ? vassal->AllianceDisplayName : String("")));
    }
    auto contribution = model.TryGetNamedModel("Contribution").As<NamedModelCollection>();
    if (!contribution) contribution = model.Add<NamedModelCollection>("Contribution");
    SetContributions(*contribution, vassal ? vassal->ContributionSummary : nullptr);
}

// Searches the node and its whole subtree and stops at the first match. A null node, or a player
// without an alliance, gives false.
bool CoalitionSupportTreeUIDataProvider::IsLocalPlayerCoalition(const Ref<CoalitionTreeNodeData>& node) const {
    if (!node || m_strLocalPlayerAlliance.IsNullOrEmpty()) return false;
    if (node->AllianceId == m_strLocalPlayerAlliance) return true;
    return std::ranges::any_of(node->Vassals, [&](const auto& vassal) { return IsLocalPlayerCoalition(vassal); });
}

void CoalitionSupportTreeUIDataProvider::OnNavigateUpButtonPressed(std::string_view, const Values&) {
    NavigateUpCoalitionTree();
}

// The root has no patron, so pressing the button there does nothing, and the tier cannot fall
// below 1 this way.
void CoalitionSupportTreeUIDataProvider::NavigateUpCoalitionTree() {
    const auto patron = m_highlightedCoalitionNode ? m_highlightedCoalitionNode->Patron.Lock() : nullptr;
    if (!patron) return;
    FocusOnNode(patron);
    // Reverses the step of FocusOnSlot, for example from tier 3 to 2.
    m_highlightedAllianceTierModel->SetValue(m_highlightedAllianceTierModel->Get() - 1);
}

// The contribution leaderboards

void CoalitionSupportTreeUIDataProvider::UpdateLeaderboardModels(const Ref<CoalitionTreeNodeData>& root) {
    // Used while this method runs and not kept, so holding the plain this pointer is enough.
    const auto comparer = [this](const Ref<ModelBase>& x, const Ref<ModelBase>& y) {
        return m_leaderboardComparer.Compare(x, y);
    };
    // Each node's row comes after the rows of its whole subtree, the root's last.
    const auto build = [&](ListModelCollection& list,
                           void (CoalitionLeaderboardEntryModel::*set)(const CoalitionTreeNodeData&)) {
        list.Clear();
        // Returns the node's own row and adds the rows of its vassals on the way; the caller adds
        // the returned row. For a root R with vassals A and B, where A has the vassal A1, the rows
        // are added as A1, A, B, R. It is a std::function because it calls itself.
        const std::function<Ref<ModelBase>(const CoalitionTreeNodeData&)> create =
            [&](const CoalitionTreeNodeData& node) {
                auto row = Make<CoalitionLeaderboardEntryModel>("");
                (row.Get()->*set)(node);
                for (const auto& vassal : node.Vassals) {
                    if (vassal) list.Add(create(*vassal));
                }
                return Ref<ModelBase>(row);
            };
        list.Add(create(*root));
        // Sorting comes after the whole tree has been added, since the rows arrive in tree order.
        list.Sort(comparer);
    };
    build(*m_soloLeaderboard, &CoalitionLeaderboardEntryModel::SetSoloLeaderboardData);
    // Reads the sorted solo leaderboard, so it has to follow the build of that list.
    UpdateTopPerformersModel();
    build(*m_attributedLeaderboard, &CoalitionLeaderboardEntryModel::SetAttributedLeaderboardData);
    // The list holds at least the root's row, so index 0 exists. After the sort it is the best
    // ranked row, and its score stands for the contribution of the whole coalition.
    if (const auto first = m_attributedLeaderboard->Item(0).As<CoalitionLeaderboardEntryModel>())
        m_coalitionContribution->SetValue(first->Score());
}

void CoalitionSupportTreeUIDataProvider::UpdateTopPerformersModel() {
    const int count = m_soloLeaderboard->Count();
    m_topPerformers->Clear();
    const auto settings = Services().GetProvider<ISharedConstantsService>()->AllianceSettings();
    // Without settings, or with the number unset, no top performers are shown.
    const int shown =
        settings && IsSet(settings->NumberOfTopPerformersShown) ? settings->NumberOfTopPerformersShown : 0;
    // Adds the configured number of rows however many alliances there are. With 3 to show and 2
    // alliances, the third row stays blank and keeps the place filled.
    for (int i = 0; i < shown; ++i) {
        auto row = Make<CoalitionLeaderboardEntryModel>("");
        if (i < count) {
            // The displayed rank is the position in the sorted list and not the rank from the
            // server, so even an alliance without a rank gets a number here.
            if (const auto solo = m_soloLeaderboard->Item(i).As<CoalitionLeaderboardEntryModel>())
                row->SetData(i + 1, solo->Score(), solo->AllianceName());
        }
        m_topPerformers->Add(row);
    }
}

// The sector event leaderboards

void CoalitionSupportTreeUIDataProvider::UpdateAlliancesByHqSectorId(const Ref<CoalitionTreeNodeData>& root) {
    // Rebuilt from scratch for each tree, so alliances that have left the coalition drop out.
    m_alliancesByHqSectorId.Clear();
    const std::function<void(const CoalitionTreeNodeData&)> visit = [&](const CoalitionTreeNodeData& node) {
        // Several alliances can have their headquarters in one sector, so a sector maps to a list.
        // It keeps display names, because the leaderboard entries are later matched by name.
        m_alliancesByHqSectorId.GetOrAdd(node.HeadquartersSectorId.EntityId().Id()).push_back(node.AllianceDisplayName);
        for (const auto& vassal : node.Vassals) {
            if (vassal) visit(*vassal);
        }
    };
    visit(*root);
}

void CoalitionSupportTreeUIDataProvider::PopulateSectorsHeadersInSLELeaderboard() {
    // The tree and the list of pairs are cleared together, as the pairs refer to nodes of this
    // tree and OnCollapse would otherwise work on nodes that are no longer shown.
    m_SLELeaderboard->GetRoot()->ClearChildren();
    m_SLEsectorHeadersByHeaderModel.clear();
    for (const auto& sectorId : m_alliancesByHqSectorId.Keys()) {
        const auto header = CreateSectorHeader(EntityId(sectorId));
        // Remembers which node belongs to a header model, since an action on a header brings the
        // model and OnCollapse needs the node.
        m_SLEsectorHeadersByHeaderModel.emplace_back(header, m_SLELeaderboard->GetRoot()->AddChild(header));
    }
}

// Builds the row under which a sector's leaderboard opens. A sector whose entity or display data
// is not loaded still gets a header, with an empty title.
Ref<NamedModelCollection> CoalitionSupportTreeUIDataProvider::CreateSectorHeader(const EntityId& sectorId) const {
    auto& services = Services();
    const auto entity = services.EntityManager()->GetEntity(sectorId);
    const auto display = entity ? entity->Current<UIDisplayData>() : nullptr;
    const auto localization = services.TryGetServiceProvider<ILocalizationService>();
    String title;
    if (display && display->UIDisplayFields) {
        const String& name = display->UIDisplayFields->DisplayName;
        title = localization ? localization->Translate(name.View()) : name;
    }
    auto header = NamedModelCollection::Create("");
    header->Add<StringModel>("Title", title);
    // This child identifies the header later: GetSectorIdFromHeaderNode finds nodes by it, and
    // OnExpand sends it to the server.
    header->Add<StringModel>("Id", sectorId.Id());
    header->Add<StringModel>("TemplateType", "Header");
    // Starts collapsed without rows; OnLeaderboardReceived opens it when the entries have come.
    header->Add<BoolModel>("IsCollapsed", true);
    return header;
}

void CoalitionSupportTreeUIDataProvider::InitializeSectorListener() {
    auto& services = Services();
    // Selects the entities that carry sector data, whether or not a conflict is active there;
    // OnSectorChanged decides that, as it can change while the entity lives.
    m_sectorProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorSummaryData>();
        });
    m_subscriptions.Add(m_sectorProcessor->EntityAddedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
                            const auto provider = self.Lock();
                            if (!provider || provider->IsDisposed()) return;
                            // Kept so that CleanUpSectorListener can end each watch again.
                            provider->m_watchedSectors.push_back(entity->UniqueId());
                            provider->Services().EntityManager()->WatchEntity(entity->UniqueId(), provider.Get());
                            // The conflict may be active already when the sector appears, so the
                            // state is read at once instead of waiting for a change.
                            provider->OnSectorChanged(entity);
                        });
    m_subscriptions.Add(m_sectorProcessor->EntityRemovedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
                            if (const auto provider = self.Lock()) provider->WatchedEntityDestroyed(entity);
                        });
    // Both events are subscribed before the processor starts, so that sectors it reports while
    // starting reach the handlers.
    m_sectorProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_sectorProcessor);
}

// If the service context is already gone there is nothing left to unregister from. The exchange
// empties the list, so a second call does not end a watch twice.
void CoalitionSupportTreeUIDataProvider::CleanUpSectorListener() {
    const auto services = m_services.Lock();
    if (!services) return;
    for (const auto& sector : std::exchange(m_watchedSectors, {}))
        services->EntityManager()->UnwatchEntity(sector, this);
    if (m_sectorProcessor) services->EntityManager()->RemoveProcessor(m_sectorProcessor);
}

// Brings the conflict leaderboard in line with the sector's present state. Missing data counts as
// no active conflict. It can run on any change of the sector, as adding and removing both check
// for an existing header first.
void CoalitionSupportTreeUIDataProvider::OnSectorChanged(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<SectorSummaryData>();
    if (summary && summary->ConflictSummary && summary->ConflictSummary->Active) {
        AddSectorHeaderToSCELeaderboard(entity->UniqueId());
    } else {
        RemoveSectorHeaderFromSCELeaderboard(entity->UniqueId());
    }
}

void CoalitionSupportTreeUIDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (!IsDisposed()) OnSectorChanged(entity);
}

// Reached in two ways, from the entity manager's watch and from the processor's removal event; the
// second call finds no header or an id already noted.
void CoalitionSupportTreeUIDataProvider::WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    if (!IsDisposed()) RemoveSectorHeaderFromSCELeaderboard(entity->UniqueId());
}

void CoalitionSupportTreeUIDataProvider::AddSectorHeaderToSCELeaderboard(const EntityId& sectorId) {
    // A sector is modified many times during one conflict and must not get a second header.
    if (GetIndexOfTreeModelChild(m_SCELeaderboard, sectorId.Id()) >= 0) return;
    // A removal notes the id even when the header goes at once. Without dropping that note here,
    // the next tab change would take away the header added below.
    std::erase(m_sectorsToRemove, sectorId.Id());
    const auto header = CreateSectorHeader(sectorId);
    m_SCEsectorHeadersByHeaderModel.emplace_back(header, m_SCELeaderboard->GetRoot()->AddChild(header));
}

void CoalitionSupportTreeUIDataProvider::RemoveSectorHeaderFromSCELeaderboard(const EntityId& sectorId) {
    const int index = GetIndexOfTreeModelChild(m_SCELeaderboard, sectorId.Id());
    if (index < 0) return;
    // A conflict that ends while its tab is shown keeps its header until the tab changes.
    if (m_tabGroupModel->AsString() != CONFLICT_EVENTS_TAB) m_SCELeaderboard->GetRoot()->RemoveChild(index);
    // Noted once per sector, so a conflict reported as ended several times leaves a single entry
    // for OnTabChange.
    if (!Contains(m_sectorsToRemove, sectorId.Id())) m_sectorsToRemove.push_back(sectorId.Id());
}

// Gives -1 for a missing tree, root or sector. The index holds only until children are added or
// removed, so callers look it up right before they use it.
int CoalitionSupportTreeUIDataProvider::GetIndexOfTreeModelChild(const Ref<TreeModelCollection>& tree,
                                                                 const String& sectorId) {
    const auto root = tree ? tree->GetRoot() : nullptr;
    if (!root) return -1;
    for (int i = 0; i < root->ChildCount(); ++i) {
        if (GetSectorIdFromHeaderNode(root->GetChild(i)) == sectorId) return i;
    }
    return -1;
}

// A node without a header model or without an "Id" child gives a default string instead of
// failing, so the search passes over it.
String CoalitionSupportTreeUIDataProvider::GetSectorIdFromHeaderNode(const Ref<TreeModelCollection::Node>& node) {
    const auto header = node ? node->Model().As<NamedModelCollection>() : nullptr;
    const auto id = header ? header->TryGetNamedModel("Id").As<StringModel>() : nullptr;
    return id ? id->AsString() : String();
}

// Carries out the removals that were put off while the conflict tab was shown. On a change to that
// tab the list is left for later.
void CoalitionSupportTreeUIDataProvider::OnTabChange() {
    if (m_tabGroupModel->AsString() == CONFLICT_EVENTS_TAB) return;
    for (const auto& sectorId : std::exchange(m_sectorsToRemove, {})) {
        // Looked up anew for each sector, because removing child 1 moves the former child 2 to
        // index 1. An id whose header went earlier gives -1 and is skipped.
        const int index = GetIndexOfTreeModelChild(m_SCELeaderboard, sectorId);
        if (index >= 0) m_SCELeaderboard->GetRoot()->RemoveChild(index);
    }
}

// Only sends the request; the header opens in OnLeaderboardReceived, so it stays closed if the
// request fails.
void CoalitionSupportTreeUIDataProvider::OnExpand(const Ref<ModelBase>& model) {
    const auto header = model ? model->Cast<NamedModelCollection>() : nullptr;
    const auto id = header ? header->TryGetNamedModel("Id").As<StringModel>() : nullptr;
    // Before the tree has arrived there is no coalition to ask about.
    if (!id || !m_coalitionRoot) return;
    const String tab = m_tabGroupModel->AsString();
    // Kept in the callback, so that the answer goes to the tree it was requested for even if the
    // player has changed tabs meanwhile.
    const bool isSectorLeadership = tab == SECTOR_EVENTS_TAB;
    if (!isSectorLeadership && tab != CONFLICT_EVENTS_TAB)
        throw InvalidOperationError("Unknown tab identifier for coalitionLeaderboards");
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    const auto onAnswer = [self = Ref(this), isSectorLeadership](const Ref<CoalitionLeaderBoardViewData>& board) {
        if (!self->IsDisposed() && board) self->OnLeaderboardReceived(board, isSectorLeadership);
    };
    const auto onError = [self = Ref(this)] {
        if (!self->IsDisposed()) RaiseRestError(self->Services(), "txt_err_retrieve_coalition_leaderboard");
    };
    // Both requests use the root's alliance and not the focused one, so the leaderboard covers the
    // whole coalition wherever the player is in the tree.
    if (isSectorLeadership) {
        requests->GetCoalitionSLELeaderBoard(m_coalitionRoot->AllianceId, id->AsString(), onAnswer, onError, false);
    } else {
        requests->GetCoalitionSCELeaderBoard(m_coalitionRoot->AllianceId, id->AsString(), onAnswer, onError, false);
    }
}

void CoalitionSupportTreeUIDataProvider::OnLeaderboardReceived(const Ref<CoalitionLeaderBoardViewData>& board,
                                                               bool isSectorLeadership) {
    const auto& tree = isSectorLeadership ? m_SLELeaderboard : m_SCELeaderboard;
    const String sectorId = board->SectorId.EntityId().Id();
    // The node is found by the sector in the answer, so answers that arrive in another order than
    // they were requested still land under the right header. The header can have been removed
    // since; the answer is then dropped.
    const int index = GetIndexOfTreeModelChild(tree, sectorId);
    if (index < 0) return;
    const auto node = tree->GetRoot()->GetChild(index);
    node->SetIsExpanded(true);
    // Null if no alliance of the coalition has its headquarters in this sector, and then no
    // leadership entry is kept.
    const auto* hqAlliances = m_alliancesByHqSectorId.Find(sectorId);
    ModelList rows;
    for (const auto& entry : board->Entries) {
        if (!entry) continue;
        // The leadership tree keeps the alliances that have their headquarters in the sector; the
        // conflict tree keeps those that scored. With conflict scores of 120, 0 and unset, only
        // the entry with 120 remains.
        const bool kept = isSectorLeadership ? hqAlliances && Contains(*hqAlliances, entry->Name)
                                             : IsSet(entry->Score) && entry->Score > 0;
        if (!kept) continue;
        auto row = Make<CoalitionLeaderboardEntryModel>("");
        row->SetLeaderboardEntryData(*entry);
        rows.push_back(row);
    }
    std::ranges::sort(rows, [this](const auto& x, const auto& y) { return m_leaderboardComparer.Compare(x, y) < 0; });
    // Replaces the former rows, so expanding the same header again does not double them.
    node->SetChildren(rows);
    if (const auto header = node->Model().As<NamedModelCollection>())
        header->TryGetModel<BoolModel>("IsCollapsed")->SetValue(false);
}

// Closes a header on the current tab. The headers of the two trees are kept in separate lists, so
// the tab decides where to search, and a tab without headers is an error.
void CoalitionSupportTreeUIDataProvider::OnCollapse(const Ref<ModelBase>& model) {
    const String tab = m_tabGroupModel->AsString();
    if (tab != SECTOR_EVENTS_TAB && tab != CONFLICT_EVENTS_TAB)
        throw InvalidOperationError("Unknown tab identifier for coalitionLeaderboards");
    const auto& headers = tab == SECTOR_EVENTS_TAB ? m_SLEsectorHeadersByHeaderModel : m_SCEsectorHeadersByHeaderModel;
    const auto header = model ? model->Cast<NamedModelCollection>() : nullptr;
    // Compares the model itself and not the sector id, as the same sector can have a header in
    // both trees. A null header matches nothing, so it is not null once an entry has been found.
    const auto found = std::ranges::find_if(
        headers, [&](const auto& entry) { return header && entry.first == Ref<ModelBase>(header); });
    if (found == headers.end()) return;
    header->TryGetModel<BoolModel>("IsCollapsed")->SetValue(true);
    found->second->SetIsExpanded(false);
    // The rows are dropped rather than hidden, so the next expand fetches current ones.
    found->second->ClearChildren();
}

// The actions

void CoalitionSupportTreeUIDataProvider::ShowSupportAllianceErrorMessage(const char* messageId) {
    AlliancePopups::ShowMessage(Services(), UILayerId::GlobalPopupLayer, "txt_general_error_title", messageId,
                                [self = Ref(this)] { self->RequestCoalitionDetails(); });
}

void CoalitionSupportTreeUIDataProvider::OnLeaveButtonPressed(std::string_view, const Values&) {
    auto& services = Services();
    // The coalition is named after the alliance at its root.
    const String coalition = m_coalitionRoot ? m_coalitionRoot->AllianceDisplayName : String("");
    const auto localization = services.TryGetServiceProvider<ILocalizationService>();
    const String message = localization ? localization->Translate("txt_leave_coalition_confirmation", {coalition})
                                        : String("txt_leave_coalition_confirmation");
    // The message has its parameter filled in and is already translated, so it goes in as plain
    // text, unlike the title and the button, which are text ids.
    AlliancePopups::Confirm(services, "txt_leave_coalition_title", PopupText::Plain(message), "txt_btn_ok",
                            [self = Ref(this)] {
                                self->Services().GetProvider<IAllianceRequestsService>()->LeaveCoalition(
                                    [self](const Ref<AlliancePledgeResultData>& result) {
                                        if (self->IsDisposed()) return;
                                        // A refusal stays on the screen with its reason; only a withdrawal leaves.
                                        if (result && result->Status == AllianceOperationStatus::Success)
                                            return Navigate(self->Services(), "global_menu_back");
                                        self->ShowSupportAllianceErrorMessage("txt_err_leave_coalition_general");
                                    });
                            });
}

// The id is copied into the callbacks, so moving the focus while the popup is open does not change
// which alliance is kicked.
void CoalitionSupportTreeUIDataProvider::KickAlliance(const String& allianceId, const String& allianceName) {
    auto& services = Services();
    const auto localization = services.TryGetServiceProvider<ILocalizationService>();
    const String message = localization ? localization->Translate("txt_coalition_kickalliance_body", {allianceName})
                                        : String("txt_coalition_kickalliance_body");
    // Errors are shown through the context and not through the provider, so they still appear
    // after the screen has closed, as long as the services exist.
    const WeakRef<IServiceContext> context = m_services;
    AlliancePopups::Confirm(services, "txt_coalition_kickalliance_title", PopupText::Plain(message),
                            "txt_btn_coalition_kickalliance", [self = Ref(this), allianceId, context] {
                                const auto kickError = [context](const char* id) {
                                    if (const auto services = context.Lock()) AlliancePopups::ShowError(*services, id);
                                };
                                self->Services().GetProvider<IAllianceRequestsService>()->KickAlliance(
                                    allianceId,
                                    [self, kickError](const Ref<AlliancePledgeResultData>& result) {
                                        // An answer without a result is treated as an unknown
                                        // error and ends in the general message.
                                        const auto status =
                                            result ? result->Status : AllianceOperationStatus::UnknownError;
                                        if (status != AllianceOperationStatus::Success) {
                                            return kickError(status == AllianceOperationStatus::PlayerNotAuthorized
                                                                 ? "txt_err_kick_alliance_player_not_authorized"
                                                                 : "txt_err_kick_alliance_general");
                                        }
                                        // The new tree tells whether a coalition is left; a patron or other vassals may
                                        // remain.
                                        self->m_isRefreshAfterKick = true;
                                        // The flag is set before the request, because
                                        // OnSupportTreeReceived reads it when the answer arrives.
                                        // On a disposed provider this call returns without asking.
                                        self->RequestCoalitionDetails();
                                    },
                                    [kickError] { kickError("txt_err_kick_alliance_general"); });
                            });
}

void CoalitionSupportTreeUIDataProvider::Support(const Ref<ModelBase>& model) {
    if (!m_highlightedCoalitionNode || !model) return;
    // The button spins until either callback sets it back to Valid. Both do so before checking for
    // disposal, since the model is held by the callback and may still be shown elsewhere.
    model->SetActionContextValue("Support", ActionContextValue::Spinning);
    Services().GetProvider<IAllianceRequestsService>()->SupportAlliance(
        m_highlightedCoalitionNode->AllianceId,
        [self = Ref(this), model](const Ref<AlliancePledgeResultData>& result) {
            model->SetActionContextValue("Support", ActionContextValue::Valid);
            if (self->IsDisposed()) return;
            // A refusal comes as the id of its message; null means that the pledge went through
            // and the tree can be reloaded.
            if (const char* refusal = AlliancePopups::PledgeRefusal(result)) {
                return self->ShowSupportAllianceErrorMessage(refusal);
            }
            self->RequestCoalitionDetails();
        },
        [self = Ref(this), model] {
            model->SetActionContextValue("Support", ActionContextValue::Valid);
            if (!self->IsDisposed()) self->ShowSupportAllianceErrorMessage("txt_err_join_alliance_general");
        });
}

// Accepting and declining share the row check and the failure handler. After an accept the tree is
// requested again; after a decline only the list of applicants changes.
void CoalitionSupportTreeUIDataProvider::ReviewApplication(const Ref<ModelBase>& model, bool accept) {
    const auto row = model ? model->Cast<CoalitionApplicationEntryModel>() : nullptr;
    if (!row) return;
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    // Takes its argument by a generic parameter it ignores, so the same handler fits both requests
    // below.
    const auto onFailure = [self = Ref(this)](const auto&) {
        if (!self->IsDisposed()) self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_general");
    };
    const String allianceId = row->ApplicationData()->AllianceId;
    if (accept) {
        requests->ApprovePledgeApplication(
            allianceId,
            [self = Ref(this)](const Ref<CoalitionApplicationReviewResultData>& result) {
                if (self->IsDisposed()) return;
                switch (result ? result->ApprovalResult : AllianceOperationStatus::UnknownError) {
                    case AllianceOperationStatus::Success:
                        // The screen may have been opened for an alliance without a coalition.
                        // With the selection cleared, the request below asks the server for the
                        // player's own tree, which now includes the new vassal, instead of
                        // building a single node again.
                        self->SelectedCoalition = String();
                        Navigate(self->Services(), "back");
                        return self->RequestCoalitionDetails();
                    case AllianceOperationStatus::PlayerNotAuthorized:
                        return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_not_authorized");
                    case AllianceOperationStatus::CoalitionTierFull:
                        return self->ShowSupportAllianceErrorMessage("txt_err_pledge_alliance_tierfull");
                    case AllianceOperationStatus::CircularPledge:
                        return self->ShowSupportAllianceErrorMessage("txt_err_pledge_alliance_loop_notallowed");
                    case AllianceOperationStatus::InvalidCoalition:
                        return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_invalid_coalition");
                    default: return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_general");
                }
            },
            onFailure);
        return;
    }
    requests->DeclinePledgeApplication(
        allianceId,
        [self = Ref(this), row](const Ref<CoalitionApplicationReviewResultData>& result) {
            if (self->IsDisposed()) return;
            if (!result || result->ApprovalResult != AllianceOperationStatus::Success)
                return self->ShowSupportAllianceErrorMessage("txt_err_decline_coalition_application_general");
            // Removed locally without a new request, and the count is taken from the list
            // afterwards. When the last applicant is gone the list has nothing more to show, so
            // the screen goes back.
            self->m_applicants->Remove(row);
            self->m_applicantCount->SetValue(self->m_applicants->Count());
            if (self->m_applicants->Count() == 0) Navigate(self->Services(), "back");
        },
        onFailure);
}

void CoalitionSupportTreeUIDataProvider::ApplyToFocus(const Ref<ModelBase>& model) {
    if (!m_highlightedCoalitionNode || !model) return;
    // Set before the request goes out, so the action no longer counts as valid while the
    // application is under way.
    model->SetActionContextValue("CoalitionApplicationSubmit", ActionContextValue::Invalid);
    Services().GetProvider<IAllianceRequestsService>()->SubmitVassalApplication(
        m_highlightedCoalitionNode->AllianceId,
        [self = Ref(this)](const Ref<SubmitCoalitionApplicationResultData>& result) {
            if (self->IsDisposed()) return;
            if (!result || result->SubmitResult != AllianceOperationStatus::Success)
                return self->ShowSupportAllianceErrorMessage("txt_err_join_alliance_general");
            // Unlike the error popup, this one gets no callback, so the tree is not requested
            // again: a pending application does not change it.
            AlliancePopups::ShowMessage(self->Services(), UILayerId::GlobalPopupLayer,
                                        "txt_coalition_application_success_title",
                                        "txt_coalition_application_success_body");
        },
        [self = Ref(this)](const auto&) {
            if (!self->IsDisposed()) self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_general");
        });
}

// Takes back what Initialize registered outside this object, and disposes the models that the base
// class does not know. The base class comes last, after the steps here that still use the
// services.
void CoalitionSupportTreeUIDataProvider::OnDispose() {
    if (m_actionRegistry) {
        m_actionRegistry->RemoveActionListener(LEAVE_COALITION,
                                               Bind(this, &CoalitionSupportTreeUIDataProvider::OnLeaveButtonPressed));
        m_actionRegistry->RemoveActionListener(
            GO_UP, Bind(this, &CoalitionSupportTreeUIDataProvider::OnNavigateUpButtonPressed));
    }
    // These slots were never added to the base class, so its own cleanup would not reach them.
    for (const auto& slot : std::exchange(m_vassalAlliancesModels, {})) slot->Dispose();
    if (const auto services = m_services.Lock()) {
        // Cleared so that the next visit without a chosen coalition starts from the player's own
        // instead of the one shown last.
        if (const auto navigation = services->TryGetServiceProvider<INavigationService>())
            navigation->PropertyBlock()->ClearProperty("SelectedCoalition");
    }
    CleanUpSectorListener();
    if (m_allianceProxyModel) m_allianceProxyModel->Dispose();
    BraskUIDataProviderBase::OnDispose();
}

// The coalition overview

CoalitionOverviewUIDataProvider::CoalitionOverviewUIDataProvider()
    : m_allianceChangeListener(Make<PlayerAllianceChangeListener>()) {}

void CoalitionOverviewUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    AddModel(m_playerIsInCoalitionModel);
    // The listener is started before its AllianceId is read below.
    m_allianceChangeListener->Initialize(services);
    m_subscriptions.Add(m_allianceChangeListener->AllianceChangedEvent,
                        Bind(this, &CoalitionOverviewUIDataProvider::OnPlayerAllianceChanged));
    // Called once by hand for the present alliance, since the event reports changes only.
    OnPlayerAllianceChanged(m_allianceChangeListener->AllianceId);
    const auto requests = services.GetProvider<IAllianceRequestsService>();
    // The requests service lives longer than this provider, so OnDispose removes both listeners.
    requests->AddJoinCoalitionListener(Bind(this, &CoalitionOverviewUIDataProvider::OnPlayerSupportedAlliance));
    requests->AddLeaveCoalitionListener(Bind(this, &CoalitionOverviewUIDataProvider::OnPlayerLeftCoalition));
}

// Being in a coalition is derived from the tree: a null root means no coalition, and a failed
// request counts as none too. The callbacks hold the model and not the provider, so a late answer
// needs no check for disposal.
void CoalitionOverviewUIDataProvider::OnPlayerAllianceChanged(const String&) {
    const auto model = m_playerIsInCoalitionModel;
    Services().GetProvider<IAllianceRequestsService>()->GetCoalitionSupportTree(
        [model](const Ref<CoalitionTreeNodeData>& root) { model->SetValue(root != nullptr); },
        [model] { model->SetValue(false); });
}

// Set directly, since the event itself says that the player's alliance has joined; no request is
// needed.
void CoalitionOverviewUIDataProvider::OnPlayerSupportedAlliance(const String&) {
    m_playerIsInCoalitionModel->SetValue(true);
}

// Besides clearing the flag, it has the shared alliance model fetch its coalition details again,
// so other screens that use the model do not keep showing the coalition that was left.
void CoalitionOverviewUIDataProvider::OnPlayerLeftCoalition() {
    m_playerIsInCoalitionModel->SetValue(false);
    auto& services = Services();
    const auto proxy = services.GetProvider<ISharedModelService>()->GetAllianceModelProxy(
        "", services.GetProvider<ILocalPlayerService>()->PlayerAllianceId());
    if (const auto alliance = proxy->TryCastReferencedModel<AllianceModel>())
        alliance->FetchCoalitionDetailsIfNeeded(nullptr, true);
    // The proxy was obtained just for this call and is not added to the provider, so it has to be
    // released here.
    proxy->Dispose();
}

void CoalitionOverviewUIDataProvider::OnDispose() {
    // Ends the subscription before the listener is cleaned up, so that nothing it reports while
    // stopping starts another request.
    m_subscriptions.Clear();
    m_allianceChangeListener->CleanUp();
    if (const auto services = m_services.Lock()) {
        // The service may already be gone when the provider is disposed, so it is looked up
        // without insisting on it.
        if (const auto requests = services->TryGetServiceProvider<IAllianceRequestsService>()) {
            requests->RemoveJoinCoalitionListener(
                Bind(this, &CoalitionOverviewUIDataProvider::OnPlayerSupportedAlliance));
            requests->RemoveLeaveCoalitionListener(Bind(this, &CoalitionOverviewUIDataProvider::OnPlayerLeftCoalition));
        }
    }
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
