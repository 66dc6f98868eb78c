/*
 * Turns a map of strength per ship class into number models: a rounded value and a whole
 * percentage per class, a total, and how far that total falls below a reference. The setters
 * change or replace the map and then call UpdateModels, which recomputes from it and ends with the
 * shortfall. LazyInitialize makes the models and runs the same refresh, so values given earlier
 * appear then. Until that point the map and the plain reference number are the only state, and the
 * getters answer from them.
 */
#include "screens/shared/fleet/unit_class_strength_model.h"

#include <cmath>

#include "components/messages/unit_stacks.h"
#include "core/numbers.h"
#include "foundation/collections/dictionary_utils.h"

namespace Brask {

namespace {

int RoundedStrength(double strength) {
    return RoundToInt(strength);
}

}  // namespace

UnitClassStrengthModel::UnitClassStrengthModel(String collectionName)
    : LazilyInitializedModelBase(std::move(collectionName)) {}

String UnitClassStrengthModel::CreatePctModelName(ShipClass shipClass) {
    return String(EnumName(shipClass)) + "_wholePct";
}

ShipClass UnitClassStrengthModel::PrimaryShipClass(DamageType damageType) {
    switch (damageType) {
        case DamageType::Torpedo: return ShipClass::Bomber;
        case DamageType::HeavyBeam: return ShipClass::CapitalShip;
        default: return ShipClass::Starfighter;
    }
}

void UnitClassStrengthModel::LazyInitialize() {
    // UpdateModels fetches a share's model with At, so each class that the map can hold needs its
    // entry from this loop.
    for (const auto& member : DescribeEnum(ShipClass()).Members()) {
        const auto shipClass = static_cast<ShipClass>(member.Value);
        m_strengthModels.Set(shipClass, Add<IntModel>(String(member.Name), 0));
        m_wholePctStrengthModels.Set(shipClass, Add<IntModel>(CreatePctModelName(shipClass), 0));
    }
    m_totalStrengthModel = Add<IntModel>("Total", 0);
    // Takes over a reference that was set before the models existed.
    m_referenceStrengthModel = Add<IntModel>("Reference", m_referenceStrengthValue);
    m_shortfallModel = Add<IntModel>("Shortfall", 0);
    UpdateModels();
}

void UnitClassStrengthModel::SetValue(std::shared_ptr<StrengthMap> strengthMap) {
    m_strengthMap = strengthMap ? std::move(strengthMap) : std::make_shared<StrengthMap>();
    UpdateModels();
}

void UnitClassStrengthModel::SetValue(const DamageStrengths& damageStrengths) {
    // Empties and refills the current map in place, so a map handed in by shared pointer changes
    // for its owner too.
    m_strengthMap->Clear();
    for (const auto& [damageType, strength] : damageStrengths)
        m_strengthMap->Set(PrimaryShipClass(damageType), static_cast<float>(strength));
    UpdateModels();
}

void UnitClassStrengthModel::SetValue(const FleetStrengthData& strengthData) {
    SetValue(strengthData.DamageStrengths);
}

void UnitClassStrengthModel::AddValues(const FleetStrengthData& newStrength) {
    for (const auto& [damageType, strength] : newStrength.DamageStrengths)
        DictionaryUtils::SetOrIncrement(*m_strengthMap, PrimaryShipClass(damageType), static_cast<float>(strength));
    UpdateModels();
}

void UnitClassStrengthModel::ClearValue() {
    m_strengthMap->Clear();
    UpdateModels();
}

int UnitClassStrengthModel::GetTotalStrength() const {
    // Once the models exist this is the total of the last refresh; before that it is summed from
    // the map on each call.
    if (m_totalStrengthModel) return m_totalStrengthModel->Get();
    double sum = 0;
    for (const auto& [shipClass, strength] : *m_strengthMap) sum += strength;
    return RoundedStrength(sum);
}

void UnitClassStrengthModel::SetReferenceStrengthValue(int referenceValue) {
    m_referenceStrengthValue = referenceValue;
    if (!m_referenceStrengthModel) return;
    m_referenceStrengthModel->SetValue(referenceValue);
    UpdateShortfallModel();
}

int UnitClassStrengthModel::GetReferenceStrength() const {
    return m_referenceStrengthModel ? m_referenceStrengthModel->Get() : m_referenceStrengthValue;
}

void UnitClassStrengthModel::UpdateModels() {
    if (!m_totalStrengthModel) return;
    double raw = 0;
    for (const auto& [shipClass, model] : m_strengthModels) {
        const double* value = m_strengthMap->Find(shipClass);
        const double strength = value ? *value : 0;
        model->SetValue(RoundedStrength(strength));
        // Sums the unrounded strengths, so the total can differ from the sum of the shown values:
        // three classes of 0.4 show 0 each and a total of 1.
        raw += strength;
    }
    std::vector<std::pair<ShipClass, double>> shares;
    for (const auto& [shipClass, strength] : *m_strengthMap) {
        if (strength > 0) shares.emplace_back(shipClass, strength);
    }
    // Every class but the last rounds its share up, and the last takes what is left. Rounding up can leave less than
    // nothing for the last (495, 504 and 1 give 50 and 51), so its share stops at 0.
    int sum = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        const auto& [shipClass, strength] = shares[i];
        int percent = 0;
        if (i + 1 < shares.size()) {
            // Three classes of 100 give 100 / 300 * 100, so 34 for each of the first two, and the
            // last takes 32.
            percent = raw > 0 ? CeilToInt(RoundHalfEven(strength) / raw * 100) : 0;
            sum += percent;
        } else {
            percent = std::max(0, 100 - sum);
        }
        m_wholePctStrengthModels.At(shipClass)->SetValue(percent);
    }
    m_totalStrengthModel->SetValue(RoundedStrength(raw));
    UpdateShortfallModel();
}

void UnitClassStrengthModel::UpdateShortfallModel() {
    if (!m_shortfallModel) return;
    const int total = m_totalStrengthModel->Get();
    const int reference = m_referenceStrengthModel->Get();
    // A total of 80 against a reference of 100 gives 20, and a total of 120 gives 0.
    m_shortfallModel->SetValue(total < reference ? reference - total : 0);
}

}  // namespace Brask
