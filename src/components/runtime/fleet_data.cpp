/*
 * Builds separate display versions of departure and fleet group summaries. Missing strengths
 * become empty ones, so that they can be used without a null check.
 */
#include "components/runtime/fleet_data.h"

#include "components/instances/fleet_strength.h"
#include "components/messages/fleets.h"
#include "components/messages/unit_stacks.h"

namespace Brask {

namespace {

std::vector<Ref<FleetDepartureSummaryData>> DeepCopy(std::vector<Ref<FleetDepartureSummaryData>> summaries) {
    for (auto& summary : summaries) {
        // The vector is a copy, but its references still point to the caller's summaries, so each
        // one is replaced. The elements must not be null.
        summary = Make<FleetDepartureSummaryData>(*summary);
        // Copying a summary copies only the reference to its strength, which therefore needs a
        // copy of its own.
        summary->TotalStrength =
            summary->TotalStrength ? Make<FleetStrengthData>(*summary->TotalStrength) : Make<FleetStrengthData>();
    }
    return summaries;
}

}  // namespace

FleetDeparturesDisplayedSummaryData::FleetDeparturesDisplayedSummaryData(const FleetDeparturesData& departures)
    : TimeRangeStart(departures.TimeRangeStart),
      TimeRangeEnd(departures.TimeRangeEnd),
      DominionDepartures(DeepCopy(departures.DominionDepartures)),
      CommonwealthDepartures(DeepCopy(departures.CommonwealthDepartures)) {}

FleetGroupDisplayedSummaryData::FleetGroupDisplayedSummaryData(const FleetGroupSummaryData& summary)
    : MainPlayers(summary.MainPlayers),
      UniquePlayers(summary.UniquePlayers),
      FleetCount(summary.FleetCount),
      Strength(summary.Strength ? Make<FleetStrength>(*summary.Strength) : Make<FleetStrength>()) {}

bool FleetGroupDisplayedSummaryData::Equals(const Object& other) const {
    const auto* group = dynamic_cast<const FleetGroupDisplayedSummaryData*>(&other);
    // The order of the main players counts. Strengths compare by value and must be present on both
    // sides, as the constructor ensures.
    return group && MainPlayers == group->MainPlayers && UniquePlayers == group->UniquePlayers &&
           FleetCount == group->FleetCount && Strength->Equals(*group->Strength);
}

}  // namespace Brask
