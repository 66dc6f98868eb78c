/*
 * Loads one page of recommended alliances into a bound list and works out whether the local player
 * may pledge support to the alliances on it. Reload and a change of alliance take the same path:
 * clear the list, request the page and, for a player with an alliance, request its details and
 * then the coalition tree. These replies arrive independently, so the list handler and the pledge
 * handlers both rewrite the rows' "CanBeSupported" from one shared flag. Row actions find their
 * alliance through the row's proxy. Request callbacks hold a reference to the provider and check
 * for disposal before they use it.
 */
#include "screens/alliance/recommended_alliances_provider.h"

#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "screens/alliance/alliance_popups.h"
#include "screens/events/pagination_data_provider_helper.h"
#include "screens/shared/alliance/alliance_model.h"
#include "server_api/requests/i_alliance_requests_service.h"

namespace Brask {

namespace {

// These names both register a handler and set the action's state on a row, so the two uses must
// keep the same string.
constexpr const char* COALITION_APPLY = "CoalitionApplicationSubmit";
constexpr const char* ALLIANCE_APPLY = "AllianceApplicationSubmit";
constexpr const char* SUPPORT = "Support";

}  // namespace

// The listener is created here rather than in Initialize, so OnDispose can call CleanUp on it even
// if Initialize never ran.
RecommendedAlliancesUIDataProvider::RecommendedAlliancesUIDataProvider()
    : m_allianceChangeListener(Make<PlayerAllianceChangeListener>()) {}

// Defined here because the header only forward-declares PaginationDataProviderHelper, and
// destroying the unique_ptr needs the complete type.
RecommendedAlliancesUIDataProvider::~RecommendedAlliancesUIDataProvider() = default;

// The order matters: the services and models must be in place before the first load at the end of
// the alliance subscription, because that load clears the list and sets both flags without null
// checks.
void RecommendedAlliancesUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Retry", Bind(this, &RecommendedAlliancesUIDataProvider::Reload));
    HandleAction(COALITION_APPLY, Bind(this, &RecommendedAlliancesUIDataProvider::ApplyToCoalition));
    HandleAction(SUPPORT, Bind(this, &RecommendedAlliancesUIDataProvider::Support));
    HandleAction("View", Bind(this, &RecommendedAlliancesUIDataProvider::View));
    HandleAction("Prev", Bind(this, &RecommendedAlliancesUIDataProvider::ShowPrevPage));
    HandleAction("Next", Bind(this, &RecommendedAlliancesUIDataProvider::ShowNextPage));
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_localPlayerId = services.GetProvider<ILocalPlayerService>()->LocalPlayerId();

    m_recommended = Add<NamedModelCollection>("RecommendedAlliances");
    m_recommendedListReadyModel = m_recommended->Add<BoolModel>("RecommendedAlliancesListReady", false);
    m_recommendedListFailedModel = m_recommended->Add<BoolModel>("RecommendedAlliancesListFailed", false);
    // Takes the collection by reference, so m_recommended has to exist first.
    m_paginationHelper = std::make_unique<PaginationDataProviderHelper>(*m_recommended);
    m_recommendedListModel = m_recommended->Add<ListModelCollection>("List", true);

    m_allianceChangeListener->Initialize(services);
    m_subscriptions.Add(m_allianceChangeListener->AllianceChangedEvent,
                        Bind(this, &RecommendedAlliancesUIDataProvider::OnPlayerAllianceChanged));
    // Starts the first load with the id the listener already holds. The subscription is made after
    // the listener's Initialize, so the provider does not depend on an event to get its first
    // page.
    OnPlayerAllianceChanged(m_allianceChangeListener->AllianceId);

    // The listeners are kept in named constants because the same objects are needed again for
    // Remove. The automation points are static and outlive this provider.
    const AutomationPoint<const String&>::Listener exists =
        Bind(this, &RecommendedAlliancesUIDataProvider::TAFAllianceExistsInList);
    const AutomationPoint<const String&>::Listener leader =
        Bind(this, &RecommendedAlliancesUIDataProvider::TAFGetAllianceLeaderIdInList);
    const AutomationPoint<>::Listener ready = Bind(this, &RecommendedAlliancesUIDataProvider::TAFAllianceListReady);
    const AutomationPoint<>::Listener pages = Bind(this, &RecommendedAlliancesUIDataProvider::TAFAllianceListPageCount);
    TAFBrask::OnAllianceExistsInList.Add(exists);
    TAFBrask::OnGetAllianceLeaderIdInList.Add(leader);
    TAFBrask::OnWaitUntilAllianceListReady.Add(ready);
    TAFBrask::OnGetAllianceListPageCount.Add(pages);
    // Ties the removal to m_subscriptions, which OnDispose clears, so the static points do not go
    // on holding listeners bound to a disposed provider.
    m_subscriptions.Add([exists, leader, ready, pages] {
        TAFBrask::OnAllianceExistsInList.Remove(exists);
        TAFBrask::OnGetAllianceLeaderIdInList.Remove(leader);
        TAFBrask::OnWaitUntilAllianceListReady.Remove(ready);
        TAFBrask::OnGetAllianceListPageCount.Remove(pages);
    });
}

// Replays the alliance change with the current id. Retry, paging and a pledge therefore refresh
// the player's right to pledge as well as the page.
void RecommendedAlliancesUIDataProvider::Reload() {
    OnPlayerAllianceChanged(m_allianceChangeListener->AllianceId);
}

void RecommendedAlliancesUIDataProvider::OnPlayerAllianceChanged(const String& newAllianceId) {
    if (IsDisposed()) return;
    auto& services = Services();
    const bool hasAlliance = !newAllianceId.IsNull();
    if (hasAlliance) {
        // The proxy serves only to reach the alliance's model and is disposed right after the
        // call. If no AllianceModel stands behind it, the fetch is skipped.
        const auto proxy = m_sharedModelService->GetAllianceModelProxy("Alliance", EntityId::FromString(newAllianceId));
        if (const auto own = proxy->TryCastReferencedModel<AllianceModel>())
            own->FetchAllianceSummaryIfNeeded(true, nullptr);
        proxy->Dispose();
    }
    // Both flags false means the page is neither ready nor failed, which is the loading state. The
    // reset comes before the request, so it cannot overwrite the outcome of a reply.
    m_recommendedListModel->Clear();
    m_recommendedListReadyModel->SetValue(false);
    m_recommendedListFailedModel->SetValue(false);
    const auto requests = services.GetProvider<IAllianceRequestsService>();
    // A page that does not come says so, and the screen offers to ask again, instead of loading for good.
    requests->GetRecommendedAlliances(
        m_iPageStartIndex,
        [self = Ref(this)](const Ref<RecommendedAlliancesListData>& list) {
            if (self->IsDisposed()) return;
            // A reply without a list counts as a failure, just like the error callback.
            list ? self->OnAlliancesReceived(list) : self->OnListFailed();
        },
        [self = Ref(this)](const auto&) {
            if (!self->IsDisposed()) self->OnListFailed();
        });
    // Without an alliance there is nothing to pledge with, so the details request is skipped. The
    // page request above has already gone out, so such a player still gets the list.
    if (newAllianceId.IsNullOrEmpty()) {
        m_bPlayerCanSupportAlliances = false;
        UpdateSupportAllianceAllowedModels();
        return;
    }
    requests->GetAllianceDetails(
        newAllianceId,
        [self = Ref(this)](const Ref<AllianceDetailsData>& details) {
            if (self->IsDisposed()) return;
            if (!details) return self->OnRestError("Error retrieving alliance details.");
            self->OnDetailsReceived(details);
        },
        [self = Ref(this)] {
            if (!self->IsDisposed()) self->OnRestError("Error retrieving alliance details.");
        });
}

// Fills the rows from a received page. The two callbacks refill an existing row or build a new
// one, and both go through UpdateEntryModel, so a row's content does not depend on how it came
// about.
void RecommendedAlliancesUIDataProvider::OnAlliancesReceived(const Ref<RecommendedAlliancesListData>& list) {
    m_paginationHelper->UpdatePaginationModels(list->StartIndex, list->EndIndex, list->LeaderboardSize);
    m_recommendedListModel->SetRange<NamedModelCollection>(
        CountOf(list->Entries),
        [&](const Ref<NamedModelCollection>& entry, int i) { UpdateEntryModel(*list, i, *entry); },
        [&](int i) { return CreateEntryModel(*list, i); });
    // The details reply may have come before these rows existed, so the flag it left is applied to
    // them now.
    UpdateSupportAllianceAllowedModels();
    // Set last, so that whoever reacts to the ready flag finds the rows and their pledge state
    // complete.
    m_recommendedListReadyModel->SetValue(true);
}

Ref<NamedModelCollection> RecommendedAlliancesUIDataProvider::CreateEntryModel(const RecommendedAlliancesListData& list,
                                                                               int index) {
    // The children are added with placeholder values first, because UpdateEntryModel looks them up
    // by name and uses the score and rank models without a null check.
    auto entry = NamedModelCollection::Create("Entry");
    entry->Add<IntModel>("Score", 0);
    entry->Add<IntModel>("Rank", 0);
    entry->AddModel(m_sharedModelService->GetEmptyAllianceModelProxy("Alliance"));
    UpdateEntryModel(list, index, *entry);
    return entry;
}

void RecommendedAlliancesUIDataProvider::UpdateEntryModel(const RecommendedAlliancesListData& list, int index,
                                                          NamedModelCollection& entry) {
    const auto& record = At(list.Entries, index);
    // A missing record or an unset score is shown as 0.
    const double score = record && IsSet(record->Score) ? record->Score : 0.0;
    entry.TryGetModel<IntModel>("Score")->SetValue(static_cast<int>(std::trunc(score)));
    // Turns the position on the page into a rank that starts at 1. With StartIndex 20, the row at
    // index 3 gets 3 + 20 + 1 = 24; with StartIndex unset it gets 4.
    entry.TryGetModel<IntModel>("Rank")->SetValue(index + (IsSet(list.StartIndex) ? list.StartIndex : 0) + 1);
    const auto proxy = entry.TryGetNamedModel("Alliance").As<ProxyModel>();
    // Summaries are matched to entries by position and may be fewer. A row without one keeps its
    // new score and rank, while its proxy and action states stay untouched.
    const auto summary = index < CountOf(list.AllianceSummaries) ? list.AllianceSummaries[index] : nullptr;
    if (!proxy || !summary) return;
    // Hands over the row's own proxy to be filled, so the entry keeps the same "Alliance" child
    // when it is reused.
    m_sharedModelService->GetAllianceModelProxy(summary, proxy);
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>();
    const EntityId allianceId = summary->Id.EntityId();
    // Valid is written explicitly as well, because a reused row can still carry the Invalid state
    // of the alliance it showed before.
    entry.SetActionContextValue(COALITION_APPLY, localPlayer->HasAppliedToCoalition(allianceId)
                                                     ? ActionContextValue::Invalid
                                                     : ActionContextValue::Valid);
    entry.SetActionContextValue(ALLIANCE_APPLY, localPlayer->HasAppliedToAlliance(allianceId)
                                                    ? ActionContextValue::Invalid
                                                    : ActionContextValue::Valid);
}

// Only the leader can pledge, so for other members the answer is already no and the coalition tree
// is not requested.
void RecommendedAlliancesUIDataProvider::OnDetailsReceived(const Ref<AllianceDetailsData>& details) {
    if (m_localPlayerId != details->LeaderId.EntityId()) {
        m_bPlayerCanSupportAlliances = false;
        UpdateSupportAllianceAllowedModels();
        return;
    }
    const String ownId = details->Id;
    Services().GetProvider<IAllianceRequestsService>()->GetCoalitionSupportTree(
        [self = Ref(this), ownId](const Ref<CoalitionTreeNodeData>& root) {
            if (self->IsDisposed()) return;
            // Only the top of a coalition, or an alliance outside one, may pledge.
            self->m_bPlayerCanSupportAlliances = !root || root->AllianceId == ownId;
            self->UpdateSupportAllianceAllowedModels();
        },
        [self = Ref(this)] {
            if (!self->IsDisposed()) self->OnRestError("Error retrieving coalition support tree.");
        });
}

// The ready flag stays false from the reset in OnPlayerAllianceChanged. The error handler is
// optional, so the failed flag is set before looking for it.
void RecommendedAlliancesUIDataProvider::OnListFailed() {
    m_recommendedListFailedModel->SetValue(true);
    if (const auto errors = Services().TryGetServiceProvider<IErrorHandlerService>()) {
        errors->HandleError(Make<GenericErrorInfo>(ErrorPriority::Rest,
                                                   String("Error retrieving recommended alliances."), nullptr, true));
    }
}

// Handles a failed details or coalition tree request by withdrawing the right to pledge. The
// list's own flags are left alone, so rows that did arrive stay usable.
void RecommendedAlliancesUIDataProvider::OnRestError(const char* description) {
    m_bPlayerCanSupportAlliances = false;
    UpdateSupportAllianceAllowedModels();
    if (const auto errors = Services().TryGetServiceProvider<IErrorHandlerService>())
        errors->HandleError(Make<GenericErrorInfo>(ErrorPriority::Rest, String(description), nullptr, true));
}

// Runs after the list reply and after each outcome of the pledge check, since either may come
// last. The result is stored on the alliance model behind the row, and the player's own alliance
// is excluded even when pledging is allowed.
void RecommendedAlliancesUIDataProvider::UpdateSupportAllianceAllowedModels() {
    for (const auto& entry : m_recommendedListModel->GetIndexedModels()) {
        const auto alliance = GetAllianceModel(entry);
        if (!alliance) throw InvalidOperationError("Recommended alliances should be a list of alliance models");
        alliance->GetOrCreatePrimitiveChild<BoolModel>("CanBeSupported")
            ->SetValue(m_bPlayerCanSupportAlliances &&
                       alliance->AllianceIdAsString() != m_allianceChangeListener->AllianceId);
    }
}

// Yields null if any step is missing: the entry itself, a named collection, its "Alliance" proxy,
// or an AllianceModel behind that proxy.
Ref<AllianceModel> RecommendedAlliancesUIDataProvider::GetAllianceModel(const Ref<ModelBase>& entry) {
    const auto collection = entry ? entry->Cast<NamedModelCollection>() : nullptr;
    const auto proxy = collection ? collection->TryGetNamedModel("Alliance").As<ProxyModel>() : nullptr;
    return proxy ? proxy->TryCastReferencedModel<AllianceModel>() : nullptr;
}

Ref<AllianceModel> RecommendedAlliancesUIDataProvider::AllianceOfRow(const Ref<ModelBase>& model) {
    const auto alliance = GetAllianceModel(model);
    if (!alliance) throw InvalidOperationError("Alliance action requires an alliance model");
    return alliance;
}

void RecommendedAlliancesUIDataProvider::View(const Ref<ModelBase>& model) {
    const String allianceId = AllianceOfRow(model)->AllianceIdAsString();
    const auto navigation = Services().GetProvider<INavigationService>();
    // The id travels in the navigation property block, so it must be set before the request that
    // opens the screen.
    navigation->PropertyBlock()->SetProperty("CurrentAlliance", allianceId);
    navigation->HandleNavigationRequest(String("open_alliance_info_state"));
}

void RecommendedAlliancesUIDataProvider::ApplyToCoalition(const Ref<ModelBase>& model) {
    const String allianceId = AllianceOfRow(model)->AllianceIdAsString();
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    // Turned off before the request leaves, so the action is not offered again while the reply is
    // pending.
    model->SetActionContextValue(COALITION_APPLY, ActionContextValue::Invalid);
    requests->SubmitVassalApplication(
        allianceId,
        [self = Ref(this), model](const Ref<SubmitCoalitionApplicationResultData>& result) {
            // The callback holds the row itself, so its state can be set even if the provider has
            // been disposed. It is set again because a refill of the row may have made it Valid in
            // the meantime.
            model->SetActionContextValue(COALITION_APPLY, ActionContextValue::Invalid);
            if (self->IsDisposed()) return;
            // A missing result is treated as UnknownError and ends in the general message.
            switch (result ? result->SubmitResult : AllianceOperationStatus::UnknownError) {
                case AllianceOperationStatus::Success:
                    AlliancePopups::ShowMessage(self->Services(), UILayerId::GlobalPopupLayer,
                                                "txt_coalition_application_success_title",
                                                "txt_coalition_application_success_body");
                    return self->UpdateAllianceModel();
                case AllianceOperationStatus::PlayerNotAuthorized:
                    return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_not_authorized");
                case AllianceOperationStatus::CoalitionTierFull:
                    return self->ShowSupportAllianceErrorMessage("txt_err_pledge_alliance_tierfull");
                case AllianceOperationStatus::CircularPledge:
                    return self->ShowSupportAllianceErrorMessage("txt_err_pledge_alliance_loop_notallowed");
                case AllianceOperationStatus::ApplicationLimitExceeded:
                    return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_application_limit_exceeded");
                case AllianceOperationStatus::DuplicateApplication:
                    return self->ShowSupportAllianceErrorMessage("txt_err_alliance_application_duplicate");
                default: return self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_general");
            }
        },
        [self = Ref(this)](const auto&) {
            if (!self->IsDisposed()) self->ShowSupportAllianceErrorMessage("txt_err_join_coalition_general");
        });
}

void RecommendedAlliancesUIDataProvider::Support(const Ref<ModelBase>& model) {
    const String allianceId = AllianceOfRow(model)->AllianceIdAsString();
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    // The row spins until the reply. An answer from the server then makes it Invalid, while a
    // failed request makes it Valid again so the player can retry.
    model->SetActionContextValue(SUPPORT, ActionContextValue::Spinning);
    requests->SupportAlliance(
        allianceId,
        [self = Ref(this), model](const Ref<AlliancePledgeResultData>& result) {
            model->SetActionContextValue(SUPPORT, ActionContextValue::Invalid);
            if (self->IsDisposed()) return;
            // Reloads on acceptance and refusal alike, since either answer may mean the shown
            // pledge state is out of date.
            self->Reload();
            // A non-null value is the message id of the refusal; null means the pledge went
            // through.
            if (const char* refusal = AlliancePopups::PledgeRefusal(result)) {
                return self->ShowSupportAllianceErrorMessage(refusal);
            }
            self->UpdateAllianceModel();
        },
        [self = Ref(this), model] {
            model->SetActionContextValue(SUPPORT, ActionContextValue::Valid);
            if (!self->IsDisposed()) self->ShowSupportAllianceErrorMessage("txt_err_join_alliance_general");
        });
}

// The start index counts rows, not pages, and stops at the first row: with a page size of 20, 40
// goes back to 20, and 10 goes to 0 rather than -10.
void RecommendedAlliancesUIDataProvider::ShowPrevPage() {
    m_iPageStartIndex = std::max(0, m_iPageStartIndex - m_paginationHelper->GetPageSize());
    Reload();
}

void RecommendedAlliancesUIDataProvider::ShowNextPage() {
    m_iPageStartIndex = std::min(m_paginationHelper->GetSize(), m_iPageStartIndex + m_paginationHelper->GetPageSize());
    Reload();
}

// Refreshes the coalition details of the player's own alliance after an accepted application or
// pledge. The id comes from the player entity's summary, and without an entity or summary contents
// nothing happens.
void RecommendedAlliancesUIDataProvider::UpdateAllianceModel() {
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    if (!summary || !summary->Contents) return;
    const auto proxy =
        m_sharedModelService->GetAllianceModelProxy("Alliance", EntityId::FromString(summary->Contents->AllianceId));
    if (const auto own = proxy->TryCastReferencedModel<AllianceModel>()) own->FetchCoalitionDetailsIfNeeded(true);
    proxy->Dispose();
}

void RecommendedAlliancesUIDataProvider::ShowSupportAllianceErrorMessage(const char* messageId) {
    // The popup's callback reloads the page, which rebuilds the rows and their action states. If
    // the provider has been disposed by then, OnPlayerAllianceChanged returns at once.
    AlliancePopups::ShowMessage(Services(), UILayerId::GlobalPopupLayer, "txt_general_error_title", messageId,
                                [self = Ref(this)] { self->Reload(); });
}

// Searches only the rows of the loaded page, by exact name. The return value says that the request
// was answered, not that the alliance was found.
bool RecommendedAlliancesUIDataProvider::TAFAllianceExistsInList(const String& allianceName) {
    bool found = false;
    for (const auto& entry : m_recommendedListModel->GetIndexedModels()) {
        if (const auto alliance = GetAllianceModel(entry); alliance && alliance->AllianceName() == allianceName)
            found = true;
    }
    TAFBrask::RespondAllianceExistsInList(found);
    return true;
}

bool RecommendedAlliancesUIDataProvider::TAFGetAllianceLeaderIdInList(const String& allianceId) {
    // The helper compares the answer with the player's id: the leader of the listed alliance, or nothing.
    String leader;
    for (const auto& entry : m_recommendedListModel->GetIndexedModels()) {
        if (const auto alliance = GetAllianceModel(entry); alliance && alliance->AllianceIdAsString() == allianceId)
            leader = alliance->LeaderId().Id();
    }
    TAFBrask::RespondGetAllianceLeaderIdInList(leader);
    return true;
}

// While the page is not ready, no response is sent and false is returned, unlike the other
// automation handlers, which answer at once.
bool RecommendedAlliancesUIDataProvider::TAFAllianceListReady() {
    if (m_recommendedListReadyModel->AsBool()) TAFBrask::RespondWaitUntilAllianceListReady();
    return m_recommendedListReadyModel->AsBool();
}

bool RecommendedAlliancesUIDataProvider::TAFAllianceListPageCount() {
    const int pageSize = m_paginationHelper->GetPageSize();
    // Rounds up to whole pages: 45 rows at 20 per page give 64 / 20 = 3, and 40 rows give 59 / 20
    // = 2. A page size of 0 gives 0 pages instead of a division by zero.
    TAFBrask::RespondGetAllianceListPageCount(pageSize > 0 ? (m_paginationHelper->GetSize() + pageSize - 1) / pageSize
                                                           : 0);
    return true;
}

void RecommendedAlliancesUIDataProvider::OnDispose() {
    // Subscriptions go first, so the listener's clean-up cannot call back into this provider; the
    // base class is disposed last.
    m_subscriptions.Clear();
    m_allianceChangeListener->CleanUp();
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
