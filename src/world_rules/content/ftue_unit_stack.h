#pragma once

#include <vector>

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/fields.h"
#include "core/string.h"

namespace Brask {

class IEntityTemplateProvider;

/// The local world's own measure of combat strength: a number per damage type.
class FTUEFleetStrength final : public Object {
public:
    static void Describe(Fields<FTUEFleetStrength>& fields);

    /// A strength with all three damage types at 0.
    static Ref<FTUEFleetStrength> CreateNew();
    /// The damage of one unit per damage type.
    static Ref<FTUEFleetStrength> CalculateFromUnit(const UnitData& unit);

    void Clear();
    void Add(const FTUEFleetStrength& other);
    double Total() const;
    /// A new strength; this one keeps its values.
    Ref<FTUEFleetStrength> Scale(double scalar) const;

    Map<DamageType, double> DamageStrengths;
};

/// The units of one template in one fleet.
class FTUEUnitStack final : public Object {
public:
    static void Describe(Fields<FTUEUnitStack>& fields);

    /// The double nearest to 2/15.
    static constexpr double STRENGTH_SCALAR = 0.13333333333333333;

    static Ref<FTUEUnitStack> CreateNew(const UnitData& unit, const String& type, int32_t count);

    /// The added units come at full health.
    void AddUnits(int32_t numToAdd);
    /// The stack's strength, split over the damage types as its damage is; added to `strength` when one is given.
    double CalculateUnitStrength(FTUEFleetStrength* strength) const;
    /// The stack's strength as the game's screens rate its units, by the class strengths of the unit's definition at
    /// the fleet strength scalar of the shared constants; split over the damage types that the classes fire and added
    /// to `strength` when one is given. 0 for a unit without definition.
    double RateAsTheScreensDo(const IEntityTemplateProvider& templates, float scalar,
                              FTUEFleetStrength* strength) const;
    int64_t GetTotalCargoCapacity() const;
    /// Resources per second.
    double GetMiningRate() const;
    /// The ships that the hull the stack lacks takes out of the fight: its missing hull in whole ships, at most all of
    /// them. These go to repair when the fleet lands at home, and a battle's report counts them among its losses.
    int64_t ShipsLackingHull() const;
    /// The ships of the stack that still have their hull.
    int64_t FitShips() const { return ActiveCount > 0 ? ActiveCount - ShipsLackingHull() : 0; }
    /// A copy whose values are its own.
    Ref<FTUEUnitStack> Clone() const;

    String Type;
    String Faction;
    int32_t ActiveCount = 0;
    int32_t OriginalCount = 0;
    double CurrentHealth = 0;
    double MaxHealth = 0;
    int64_t HullAmount = 0;
    int64_t UnitCargoCapacity = 0;
    double UnitMiningRate = 0;
    /// Of one unit.
    Ref<FTUEFleetStrength> Damage;
};

/// The stacks of several fleets summed by unit template, each with the health it has. The group's stacks are its
/// own.
class FTUEUnitGroup final : public Object {
public:
    static void Describe(Fields<FTUEUnitGroup>& fields);

    static Ref<FTUEUnitGroup> CreateNew();

    void AddUnits(const std::vector<Ref<FTUEUnitStack>>& stacks);
    std::vector<Ref<FTUEUnitStack>> GetStackList() const;
    void Clear();

    Map<String, Ref<FTUEUnitStack>> Units;
};

}  // namespace Brask
