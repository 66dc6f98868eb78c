#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class SectorLeaderboardModel;
class SectorLeadershipPrizeTrackModel;

/// The leadership event of the sector in "SLEMenuCurrentSector": the event's board of alliances, the local player's
/// prize track, when it ends, what it is about, whether the player's alliance governs the sector, and where the current
/// governor stands in it. "OpenSLELeaderboard" opens the event's full board.
class SectorLeadershipEventDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* OPEN_LEADERBOARD_ACTION = "OpenSLELeaderboard";

    static void Describe(Fields<SectorLeadershipEventDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    /// The sector's id, as the navigation properties carry it.
    EntityId SectorId;

protected:
    void OnDispose() override;

private:
    void CreateModels(IServiceContext& services, const EntityId& sectorId);
    void OpenLeaderboard();

    Ref<NamedModelCollection> m_rootModel;
    Ref<SectorLeaderboardModel> m_leaderboard;
    Ref<SectorLeadershipPrizeTrackModel> m_prizeTrack;
    Ref<ProxyModel> m_sectorModel;
    Ref<LongModel> m_endTimeModel;
    Ref<StringModel> m_descriptionModel;
    Ref<IntModel> m_governorRankModel;
    Ref<LongModel> m_governorContributionModel;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
