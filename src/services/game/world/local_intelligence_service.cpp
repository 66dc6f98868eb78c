/*
 * Sums up the strength of the opposing fleets at a place and looks up the ship class to send
 * against the strongest class among them.
 */
#include "services/game/world/local_intelligence_service.h"

#include "components/instances/fleet_strength.h"
#include "components/messages/fleets.h"
#include "definitions/extensions/unit_data_extension.h"

namespace Brask {

ShipClass LocalIntelligenceService::GetCombatRecommendation(const RuntimeEntity& location,
                                                            std::string_view faction) const {
    const auto opposition = Make<FleetStrength>();
    if (const auto activity = location.Current<FleetActivityDetailData>()) {
        for (const auto& status : activity->FactionUnitStatus) {
            // The first status of another faction counts as the opponent and ends the search, even
            // if it has no strength. With statuses for A, B and C, asking for A looks at B alone.
            if (status->Faction == faction) continue;
            if (status->FleetStrength) opposition->Add(*status->FleetStrength);
            break;
        }
    }
    return UnitDataExtension::GetWeakAgainst(opposition->GetHighestShipClassStrength());
}

}  // namespace Brask
