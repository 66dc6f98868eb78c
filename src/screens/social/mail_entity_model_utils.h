#pragma once

#include "components/forward.h"
#include "core/format.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class ILocalPlayerService;
class IServiceContext;
class ISharedModelService;
class UIDisplayDataModel;

/// One planet of a conflict phase summary: whether the attackers hold a beachhead on it, and whose it is now.
class BeachheadModel final : public ModelBase {
public:
    explicit BeachheadModel(String name);

    void UpdateModels(const Ref<UIDisplayData>& uiDisplayData, int threshold, bool isEstablished,
                      std::string_view owningFaction, bool winningThreshold);
    bool IsEstablished() const { return m_isEstablished->AsBool(); }

private:
    Ref<UIDisplayDataModel> m_displayData;
    Ref<IntModel> m_threshold;
    Ref<BoolModel> m_isEstablished;
    Ref<BoolModel> m_isCommonwealth;
    Ref<BoolModel> m_isDominion;
    Ref<BoolModel> m_winningThreshold;
};

/// What the mail models share of their blocks.
namespace MailEntityModelUtils {

/// Cards in each faction's leaderboard of a phase summary, filled or empty.
inline constexpr int LEADERBOARD_CARD_COUNT = 3;

/// The victory or defeat banner "Image" of the local player's faction.
void AddResultBannerModel(const ILocalPlayerService& localPlayerService, bool didWin,
                          NamedModelCollection& containerModel);

/// "txt_galactic_dominion" for the first faction, "txt_new_commonwealth" for any other.
String LocalizedFactionTextKey(std::string_view faction);

/// The "PhaseSummaryMail" block of a conflict phase's mail; null for any other mail.
Ref<NamedModelCollection> AddSectorPhaseSummaryContent(IServiceContext& services, const Ref<RuntimeEntity>& entity);

/// "OpposingLeaderboard" or "LocalLeaderboard": the first three entries as cards, and empty cards for the rest.
void BuildPhaseLeaderboardCards(NamedModelCollection& containingModel,
                                const Ref<LeaderboardPlayerViewData>& leaderboardData,
                                ISharedModelService& sharedModelService, bool isOpposing);

/// "BeachheadSummary", with the sector's planets in "Overall" and the phase's contested planets in "Phase".
Ref<NamedModelCollection> CreateSectorPhaseBeachheadSummary(IServiceContext& services,
                                                            const ConflictPhaseSummaryMailData& phaseSummaryMailData,
                                                            const String& sectorTemplate);
Ref<NamedModelCollection> CreateSectorPhaseBeachheadOverallSummary(
    IServiceContext& services, const ConflictPhaseSummaryMailData& phaseSummaryMailData,
    const std::vector<String>& sectorPlanets);
Ref<NamedModelCollection> CreateSectorPhaseBeachheadPhaseSummary(
    IServiceContext& services, const ConflictPhaseSummaryMailData& phaseSummaryMailData);

/// The sector's points of interest that are planets on which players may build, in the sector's order.
std::vector<String> GatherPlanetTemplates(IServiceContext& services, const String& sectorTemplate);

/// Established beachheads first; within each group by planet name, as a reader of the player's language orders them.
struct BeachheadComparer {
    const Culture& ReaderCulture;
    int Compare(const Ref<BeachheadModel>& a, const Ref<BeachheadModel>& b) const;
};

}  // namespace MailEntityModelUtils

}  // namespace Brask
