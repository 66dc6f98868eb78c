/*
 * Holds what is known of one alliance: its id, name, summary and details. The name can be set
 * directly or else comes from the fetched data. Summary requests are shared: callers that arrive
 * while one is running wait for its answer, and their callbacks run together once it is in.
 */
#include "screens/alliance/alliance_model.h"

#include "components/messages/alliances.h"
#include "definitions/i_faction_config.h"
#include "foundation/service_context.h"
#include "screens/profile/models/faction_model.h"
#include "server_api/requests/i_alliance_requests_service.h"

namespace Brask {

AllianceModel::AllianceModel(IServiceContext& services, String name, EntityId allianceId, String allianceName)
    : NamedModelCollection(std::move(name)), m_services(&services), m_allianceId(std::move(allianceId)) {
    m_governorshipModel->Add<StringModel>("Title", "", true);
    m_governorshipModel->Add<StringModel>("Type", "", true);
    m_governorshipModel->Add<StringModel>("Entity", "", true);
    // The faction service is optional here; without it, or without a "none" faction, the faction
    // model is left as it was.
    const auto factions = services.GetProvider<IFactionConfigProviderService>(false);
    const auto none = factions ? factions->None() : nullptr;
    if (none) m_factionModel->ChangeReferencedModel(none->Model());
    SetAllianceName(allianceName);
}

// The summary must not be null, since its id is read before anything else. The empty name is
// ignored, so the display name comes from the summary.
AllianceModel::AllianceModel(IServiceContext& services, String name, const Ref<AllianceSummaryData>& summary)
    : AllianceModel(services, std::move(name), summary->Id.EntityId(), String()) {
    SetAllianceSummaryData(summary);
}

void AllianceModel::SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) {
    m_allianceSummaryData = summary;
    // TODO(AllianceModel): stamp the summary's expiry and run the update steps.
    OnPropertyChanged();
}

void AllianceModel::SetAllianceDetailsData(const Ref<AllianceDetailsData>& details) {
    m_allianceDetailsData = details;
    // TODO(AllianceModel): stamp the details' expiry and run the update steps.
    OnPropertyChanged();
}

// A name set directly wins over the summary, and the summary over the details.
String AllianceModel::AllianceName() const {
    if (!m_nameModel->AsString().IsNullOrEmpty()) return m_nameModel->AsString();
    if (m_allianceSummaryData) return m_allianceSummaryData->DisplayName;
    if (m_allianceDetailsData) return m_allianceDetailsData->DisplayName;
    return m_nameModel->AsString();
}

// An empty name is ignored, so a known name can't be erased this way.
void AllianceModel::SetAllianceName(const String& name) {
    if (!name.IsNullOrEmpty() && name != m_nameModel->AsString()) m_nameModel->SetValue(name);
}

void AllianceModel::CreateCoalitionModel() {
    // TODO(AllianceModel): create the "CoalitionTopAlliance" coalition node once.
}

void AllianceModel::FetchAllianceSummaryIfNeeded(bool forceFetch, Action callback) {
    // Even a forced fetch joins the running request instead of sending a second one.
    if (m_isSummaryFetchInProgress) {
        if (callback) m_summaryFetchCallbacks.push_back(std::move(callback));
        return;
    }
    // TODO(AllianceModel): a summary older than thirty seconds of server time is fetched again.
    if ((!forceFetch && m_allianceSummaryData) || m_allianceId.IsEmpty() || IsDisposed()) {
        if (callback) callback();
        return;
    }
    const auto services = m_services.Lock();
    const auto requests = services ? services->TryGetServiceProvider<IAllianceRequestsService>() : nullptr;
    if (!requests) {
        if (callback) callback();
        return;
    }
    // The flag and the callback are stored before the request goes out, so they are in place even
    // if the answer comes at once.
    m_isSummaryFetchInProgress = true;
    if (callback) m_summaryFetchCallbacks.push_back(std::move(callback));
    requests->GetAllianceSummary(m_allianceId.Id(), [self = Ref(this)](const Ref<AllianceSummaryData>& summary) {
        self->m_isSummaryFetchInProgress = false;
        if (summary && !self->IsDisposed()) self->SetAllianceSummaryData(summary);
        // The waiting list is emptied before the callbacks run, so one of them may start a new
        // fetch without disturbing this loop. They also run when the summary is null, and the
        // earlier summary then stays.
        for (const auto& waiting : std::exchange(self->m_summaryFetchCallbacks, {})) waiting();
    });
}

void AllianceModel::FetchCoalitionDetailsIfNeeded(CoalitionCallback callback, bool /*forceFetch*/) {
    // TODO(AllianceModel): fetch the coalition tree into the coalition node and hand its root on.
    if (callback) callback(nullptr);
}

void AllianceModel::OnDispose() {
    m_summaryFetchCallbacks.clear();
    m_coalitionModel = nullptr;
    NamedModelCollection::OnDispose();
}

// With an empty id, a summary fetch calls back at once and sends no request.
EmptyAllianceModel::EmptyAllianceModel(IServiceContext& services, String name)
    : AllianceModel(services, std::move(name), EntityId::Empty, String()) {}

}  // namespace Brask
