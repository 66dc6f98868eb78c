#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_collection_processor.h"
#include "screens/governance/governable_models.h"

namespace Brask {

namespace Engine {
class HttpRequest;
}

/// One planet of the sector that the local player's alliance governs, as the assign-leaders screen shows it: its
/// governor, the alliance leader it was offered to, or a vacancy; whether its governor can be removed now, and
/// whether it can be offered.
class AssignablePlanetModel final : public GovernablePlanetModel {
public:
    static constexpr const char* BUTTON_YES = "txt_btn_yes";
    static constexpr const char* BUTTON_NO = "txt_btn_no";
    static constexpr const char* CONFIRM_TITLE = "txt_kick_planetary_governor_confirm_title";
    static constexpr const char* CONFIRM_BODY = "txt_kick_planetary_governor_confirm_body";
    static constexpr const char* KICK_ACTION = "Kick";

    AssignablePlanetModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity,
                          const Ref<SpaceNodeGovernanceSummaryData>& summary);
    /// A card of a position just offered to `offeredToPlayerId`, who is shown as its assignee.
    AssignablePlanetModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity,
                          const Ref<SpaceNodeGovernanceSummaryData>& summary, const EntityId& offeredToPlayerId);

    /// Refreshes the card from a newer summary of the planet.
    void SetData(const Ref<SpaceNodeGovernanceSummaryData>& summary);

private:
    void Initialize(const Ref<SpaceNodeGovernanceSummaryData>& summary, const EntityId& offeredToPlayerId);
    void AssignLeader();
    void ConfirmKick();
    void Kick();
    void OnKickComplete(const KickPlanetaryGovernorResultData& result);
    void OnKickError(const Ref<Engine::HttpRequest>& request);
    void ShowAssignee(const EntityId& playerId);

    EntityId m_offeredToPlayerId;
    Ref<ProxyModel> m_assignee;
    Ref<LongModel> m_endTime;
    Ref<BoolModel> m_canKick;
    Ref<BoolModel> m_canAssign;
};

/// The assign-leaders screen: a card for each planet of the sector that the local player's alliance governs, in the
/// order of the sector's governance summary, with how many of its positions are filled.
class AssignLeadersDataProvider final : public BraskUIDataProviderBase {
public:
    /// Throws when the alliance governs no sector that the store holds.
    void Initialize(IServiceContext& services) override;

    /// Follows a newer governance summary of the governed sector; any other sector is passed over.
    void UpdateWithSector(const Ref<RuntimeEntity>& sectorEntity);

protected:
    void OnDispose() override;

private:
    void OnSectorModified(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sectorEntity);
    /// Refreshes the cards in place, one for each planet of the summary.
    void SetCards(const SectorGovernanceSummaryData& summary);
    static void UpdateAssignPlanetModel(AssignablePlanetModel& card, const Ref<SpaceNodeGovernanceSummaryData>& planet);
    Ref<AssignablePlanetModel> CreateAssignPlanetModel(const Ref<SpaceNodeGovernanceSummaryData>& planet);

    Ref<EntityCollectionProcessor> m_sectorProcessor;
    Ref<RuntimeEntity> m_sectorEntity;
    Ref<ListModelCollection> m_leadershipPositionCards;
    Ref<IntModel> m_filledPositions;
};

/// The confirmation after a planet's governorship was offered: the planet with the chosen alliance's leader as its
/// assignee, and when the offer lapses.
class AssignLeaderConfirmDataProvider final : public BraskUIDataProviderBase {
public:
    /// Throws when the sector does not list the selected planet.
    void Initialize(IServiceContext& services) override;
};

}  // namespace Brask
