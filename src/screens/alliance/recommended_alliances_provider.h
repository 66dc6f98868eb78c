#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class AllianceModel;
class ISharedModelService;
class PaginationDataProviderHelper;
class PlayerAllianceChangeListener;

/// The paged list of alliances that the server recommends to the player. From a row the player opens the alliance,
/// applies with the own alliance to its coalition, or pledges the own alliance's support to it; only the leader of an
/// alliance at the top of its coalition may pledge. The page is loaded again whenever the player's alliance changes,
/// and when the player asks again ("Retry") after it failed to come.
class RecommendedAlliancesUIDataProvider final : public BraskUIDataProviderBase {
public:
    RecommendedAlliancesUIDataProvider();
    ~RecommendedAlliancesUIDataProvider() override;
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void OnPlayerAllianceChanged(const String& newAllianceId);
    void OnAlliancesReceived(const Ref<RecommendedAlliancesListData>& list);
    Ref<NamedModelCollection> CreateEntryModel(const RecommendedAlliancesListData& list, int index);
    void UpdateEntryModel(const RecommendedAlliancesListData& list, int index, NamedModelCollection& entry);
    void OnDetailsReceived(const Ref<AllianceDetailsData>& details);
    void OnListFailed();
    void OnRestError(const char* description);
    void UpdateSupportAllianceAllowedModels();
    void Reload();
    // On an alliance's row.
    void View(const Ref<ModelBase>& model);
    void ApplyToCoalition(const Ref<ModelBase>& model);
    void Support(const Ref<ModelBase>& model);
    void ShowPrevPage();
    void ShowNextPage();
    void UpdateAllianceModel();
    void ShowSupportAllianceErrorMessage(const char* messageId);
    static Ref<AllianceModel> GetAllianceModel(const Ref<ModelBase>& entry);
    /// Throws for a row without one.
    static Ref<AllianceModel> AllianceOfRow(const Ref<ModelBase>& model);
    bool TAFAllianceExistsInList(const String& allianceName);
    bool TAFGetAllianceLeaderIdInList(const String& allianceId);
    bool TAFAllianceListReady();
    bool TAFAllianceListPageCount();

    Ref<ISharedModelService> m_sharedModelService;
    Ref<NamedModelCollection> m_recommended;
    Ref<BoolModel> m_recommendedListReadyModel;
    Ref<BoolModel> m_recommendedListFailedModel;
    Ref<ListModelCollection> m_recommendedListModel;
    std::unique_ptr<PaginationDataProviderHelper> m_paginationHelper;
    Ref<PlayerAllianceChangeListener> m_allianceChangeListener;
    bool m_bPlayerCanSupportAlliances = false;
    EntityId m_localPlayerId;
    int m_iPageStartIndex = 0;
};

}  // namespace Brask
