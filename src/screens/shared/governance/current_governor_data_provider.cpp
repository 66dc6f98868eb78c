/*
 * Turns the governor named in an entity's summary into bindable values, and asks for the
 * governor's profile only when the governor changes. `Update` reads the record through the
 * subclass's `GetGovernorInfo`, writes the points, and compares the id with the last known one. A
 * new governor leads to a summary request, whose answer goes to `OnSummary`; name, alliance and
 * player model are written there, so they wait for the reply while "HasGovernor" does not.
 */
#include "screens/shared/governance/current_governor_data_provider.h"

#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/format.h"
#include "core/numbers.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/account/remote_player_info_service.h"

namespace Brask {
namespace {

// Takes any summary type with a `Governor` and a `GovernorContribution`, so that the sector and
// planet providers share it. A null summary gives a default governor and 0 points, and an unset
// contribution also counts as 0.
template <class Summary>
GovernorContributionInfo InfoOf(const Ref<Summary>& summary) {
    if (!summary) return {};
    return {summary->Governor, IsSet(summary->GovernorContribution) ? summary->GovernorContribution : 0};
}

}  // namespace

CurrentGovernorDataProvider::CurrentGovernorDataProvider(IServiceContext& services, String collectionName)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_sharedModels(services.GetProvider<ISharedModelService>()) {
    m_governorNameModel = Add<StringModel>("Name", "");
    m_governorAllianceModel = Add<StringModel>("Alliance", "");
    m_hasGovernor = Add<BoolModel>("HasGovernor", false);
    m_governorModel = AddModel(m_sharedModels->GetEmptyPlayerModelProxy("Governor"));
    m_governorContributionPointsModel = Add<StringModel>("Contribution", "0");
    m_localPlayerIsGovernor = Add<BoolModel>("LocalPlayerIsGovernor", false);
}

Ref<ModelBase> CurrentGovernorDataProvider::FindModel(const UIDataKey& key, const ModelQuery& query) {
    // Own keys win: "Name" finds the model made in the constructor, even if the player model has a
    // "Name" too.
    if (auto own = NamedModelCollection::FindModel(key, query)) return own;
    const auto& governor = m_governorModel->ReferencedModel();
    return governor ? governor->FindModel(key, query) : nullptr;
}

void CurrentGovernorDataProvider::Update(const Ref<RuntimeEntity>& governableEntity, GovernorCallback callback) {
    EntityId governor = EntityId::Empty;
    if (governableEntity) {
        Info = GetGovernorInfo(*governableEntity);
        governor = Info.Governor.EntityId().IsEmpty() ? EntityId::Empty : Info.Governor.EntityId();
        // Written before the comparison below, because points can change under the same governor:
        // a rise from 500 to 700 shows although the method then returns early.
        m_governorContributionPointsModel->SetValue(Format("{0}", Info.ContributionPoints));
    }
    if (m_lastKnownGovernor && *m_lastKnownGovernor == governor) {
        // The same governor asks nothing again; no governor, as before, is told again.
        if (governor.IsEmpty() && callback) callback(String(), nullptr);
        // Updates with governors A, A, B request two summaries: the second A ends here, without a
        // call to its callback.
        return;
    }
    // Stored before the request goes out, so that another update for the same governor does not
    // ask again while the reply is pending.
    m_lastKnownGovernor = governor;
    m_hasGovernor->SetValue(!governor.IsEmpty());
    if (governor.IsEmpty()) {
        m_governorNameModel->SetValue("");
        m_localPlayerIsGovernor->SetValue(false);
        if (callback) callback(String(), nullptr);
        return;
    }
    const auto services = m_services.Lock();
    m_localPlayerIsGovernor->SetValue(services->GetProvider<ILocalPlayerService>()->LocalPlayerId() == governor);
    // The lambda holds a strong reference to this provider, so it still exists when the reply
    // arrives, even if its owner has let go of it.
    services->GetProvider<IRemotePlayerInfoService>()->RequestSummary(
        governor.Id(), [self = Ref(this), callback](const String& id, const Ref<PlayerSummaryContentsData>& summary) {
            self->OnSummary(id, summary, callback);
        });
}

void CurrentGovernorDataProvider::OnSummary(const String& governorId, const Ref<PlayerSummaryContentsData>& summary,
                                            const GovernorCallback& callback) {
    if (!summary) return;
    m_governorNameModel->SetValue(summary->DisplayName);
    m_governorAllianceModel->SetValue(summary->AllianceId);
    // Passes in the proxy made in the constructor, the one that `FindModel` reads for keys not
    // found here.
    m_sharedModels->GetPlayerModelProxy(EntityId(governorId), summary, m_governorModel);
    if (callback) callback(governorId, summary);
}

GovernorContributionInfo CurrentSectorGovernorDataProvider::GetGovernorInfo(const RuntimeEntity& entity) const {
    return InfoOf(entity.Current<SectorSummaryData>());
}

GovernorContributionInfo CurrentSpaceNodeGovernorDataProvider::GetGovernorInfo(const RuntimeEntity& entity) const {
    return InfoOf(entity.Current<SpaceNodeSummaryData>());
}

}  // namespace Brask
