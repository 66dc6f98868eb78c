#pragma once

#include "components/forward.h"
#include "components/instances/combat_state.h"
#include "core/object.h"

namespace Brask {

/// One unit type's counts, as the activity view shows them.
class ActivityViewUnitData final : public Object {
public:
    ActivityViewUnitData(String unit, int64_t activeCount, int64_t originalCount, double currentHealth,
                         double maxHealth);
    explicit ActivityViewUnitData(const UnitStackData& stack);
    explicit ActivityViewUnitData(const UnitStatusData& status);
    ActivityViewUnitData(String unit, const UnitTypeCombatState& state);

    /// Adds the other's numbers; null changes nothing.
    void Merge(const Ref<ActivityViewUnitData>& other);
    void ComputeVisualCounts(int64_t& healthy, int64_t& damaged, int64_t& destroyed) const;

    String Unit;
    int64_t ActiveCount;
    int64_t OriginalCount;
    double CurrentHealth;
    double MaxHealth;
};

}  // namespace Brask
