#pragma once

#include <memory>

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// The combat strength of a fleet, a unit, a rally or a side of a battle, split over the ship classes: one model per
/// class, each class's whole-number share of the total ("<class>_wholePct"), "Total", a "Reference" to compare against
/// and the "Shortfall" below it. The server sends strength per damage type; each type counts for its primary class.
///
/// Its models are made when the first one is asked for, since most of these (one per unit row, one per fleet) are
/// never shown; until then a change only updates the map.
class UnitClassStrengthModel : public LazilyInitializedModelBase {
public:
    using StrengthMap = Map<ShipClass, double>;
    using DamageStrengths = Map<DamageType, double>;

    explicit UnitClassStrengthModel(String collectionName = "");

    static String CreatePctModelName(ShipClass shipClass);
    /// Torpedo gives Bomber, HeavyBeam CapitalShip, everything else Starfighter.
    static ShipClass PrimaryShipClass(DamageType damageType);

    /// Shows the caller's own map: later changes of it show at the next refresh.
    void SetValue(std::shared_ptr<StrengthMap> strengthMap);
    void SetStrengthMap(std::shared_ptr<StrengthMap> strengthMap) { SetValue(std::move(strengthMap)); }
    const std::shared_ptr<StrengthMap>& GetStrengthMap() const { return m_strengthMap; }
    /// Replaces the strengths; a later type of the same class replaces an earlier one. This is also how a combat
    /// strength is shown, through its per-type map.
    void SetValue(const DamageStrengths& damageStrengths);
    void SetValue(const FleetStrengthData& strengthData);
    /// Adds each type's strength to its class.
    void AddValues(const FleetStrengthData& newStrength);
    void ClearValue();

    int GetTotalStrength() const;
    void SetReferenceStrengthValue(int referenceValue);
    int GetReferenceStrength() const;

    void UpdateModels();
    void UpdateShortfallModel();

protected:
    void LazyInitialize() override;

private:
    std::shared_ptr<StrengthMap> m_strengthMap = std::make_shared<StrengthMap>();
    Map<ShipClass, Ref<IntModel>> m_strengthModels;
    int m_referenceStrengthValue = 0;
    Ref<IntModel> m_totalStrengthModel;
    Ref<IntModel> m_referenceStrengthModel;
    Ref<IntModel> m_shortfallModel;
    Map<ShipClass, Ref<IntModel>> m_wholePctStrengthModels;
};

}  // namespace Brask
