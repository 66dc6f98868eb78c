/*
 * Orders sector rows in a tree by comparing two nodes: a negative result puts the left one first,
 * zero means a tie. The comparers read their values by key from the models on the nodes, through a
 * shared lookup that throws when a value is missing, so incomplete rows raise an error instead of
 * sorting arbitrarily.
 */
#include "screens/governance/sector_node_comparers.h"

#include "contracts/ui/i_localization_service.h"
#include "core/error.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"
#include "screens/shared/events/sector_conflict_model.h"

namespace Brask {
namespace {

// A null node, a node without a model and a missing key all end in an Error with the caller's
// message. The result is therefore never null, and callers use it unchecked.
template <class T>
Ref<T> Lookup(const TreeNodeRef& node, std::string_view key, const char* message) {
    const auto model = node && node->Model() ? node->Model()->TryGetModel<T>(key) : nullptr;
    if (!model) throw Error(message);
    return model;
}

bool Flag(const TreeNodeRef& node, std::string_view key, const char* message) {
    return Lookup<BoolModel>(node, key, message)->AsBool();
}

// False sorts before true, so a row with the flag set moves towards the end: (true, false) gives
// 1.
int CompareFlags(bool lhs, bool rhs) {
    return lhs == rhs ? 0 : (lhs ? 1 : -1);
}

}  // namespace

SectorReccomendedNodeComparer::SectorReccomendedNodeComparer(IServiceContext& services)
    : m_localizationService(services.GetProvider<ILocalizationService>()) {}

// The first test that differs decides, which gives the order ordinary, frontier, core, capital. A
// core sector against a frontier one that isn't core compares 1 with 0 on IsCore and comes later;
// IsFrontier is then not read.
int SectorReccomendedNodeComparer::Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const {
    static constexpr const char* CAPITAL = "Could not get sector isCapital to compare";
    // All four flags are read before they are combined, so a missing one throws even where the
    // other flag would settle the answer.
    const bool lhsDominion = Flag(lhs, "IsDominionCapital", CAPITAL);
    const bool rhsDominion = Flag(rhs, "IsDominionCapital", CAPITAL);
    const bool lhsCommonwealth = Flag(lhs, "IsCommonwealthCapital", CAPITAL);
    const bool rhsCommonwealth = Flag(rhs, "IsCommonwealthCapital", CAPITAL);
    if (int order = CompareFlags(lhsDominion || lhsCommonwealth, rhsDominion || rhsCommonwealth)) return order;

    static constexpr const char* CORE = "Could not get sector isCore to compare";
    if (int order = CompareFlags(Flag(lhs, "IsCore", CORE), Flag(rhs, "IsCore", CORE))) return order;
    static constexpr const char* FRONTIER = "Could not get sector isFrontier to compare";
    if (int order = CompareFlags(Flag(lhs, "IsFrontier", FRONTIER), Flag(rhs, "IsFrontier", FRONTIER))) return order;

    static constexpr const char* NAME = "Could not get sector name to compare";
    // The stored names are keys, so they are translated first; otherwise the order would not
    // follow the text the player reads.
    const auto lhsName = m_localizationService->Translate(Lookup<StringModel>(lhs, "Name", NAME)->AsString());
    const auto rhsName = m_localizationService->Translate(Lookup<StringModel>(rhs, "Name", NAME)->AsString());
    return m_localizationService->CurrentCultureInfo().Compare(lhsName, rhsName);
}

int SectorConflictNodeComparer::Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const {
    static constexpr const char* TYPES = "Comparing nodes with different types of models";
    static constexpr const char* VALUES = "Could not get conflict values to compare";
    const auto lhsConflict = Lookup<SectorConflictModel>(lhs, "Conflict", TYPES);
    const auto rhsConflict = Lookup<SectorConflictModel>(rhs, "Conflict", TYPES);
    const auto lhsTime = lhsConflict->TryGetModel<LongModel>("NextStateChangeTime");
    const auto rhsTime = rhsConflict->TryGetModel<LongModel>("NextStateChangeTime");
    const auto lhsActive = lhsConflict->TryGetModel<BoolModel>("Active");
    const auto rhsActive = rhsConflict->TryGetModel<BoolModel>("Active");
    if (!lhsTime || !rhsTime || !lhsActive || !rhsActive) throw Error(VALUES);

    // Upcoming conflicts lead the starting-soon order and running ones the ending-soon order; within either, the
    // nearest change comes first.
    int activity = CompareFlags(lhsActive->AsBool(), rhsActive->AsBool());
    // For a running conflict on the left and an upcoming one on the right, activity is 1.
    // StartingSoon keeps it, so the upcoming one leads; EndingSoon turns it into -1 and the
    // running one leads. The times below are not negated, as the smaller comes first in both
    // orders.
    if (m_sortOrder == SortOrder::EndingSoon) activity = -activity;
    if (activity) return activity;
    return Brask::Compare(lhsTime->Get(), rhsTime->Get());
}

int SectorVacantTitlesNodeComparer::Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const {
    static constexpr const char* VACANT = "Could not get sector vacant titles count to compare";
    // The sides are swapped to sort downwards: 3 vacant titles on the left and 1 on the right
    // compare as 1 with 3, which puts the left row first.
    return Brask::Compare(Lookup<IntModel>(rhs, "VacantTitles", VACANT)->Get(),
                          Lookup<IntModel>(lhs, "VacantTitles", VACANT)->Get());
}

// Compares the faction strings as stored, without translating them, though by the rules of the
// current culture.
int SectorFactionNodeComparer::Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const {
    static constexpr const char* FACTION = "Could not get sector factions to compare";
    const auto lhsFaction = Lookup<StringModel>(lhs, "Faction", FACTION)->AsString();
    const auto rhsFaction = Lookup<StringModel>(rhs, "Faction", FACTION)->AsString();
    const auto localization = IServiceContext::Instance()->GetProvider<ILocalizationService>();
    return localization->CurrentCultureInfo().Compare(lhsFaction, rhsFaction);
}

}  // namespace Brask
