/*
 * Answers match-up and naming questions about ship classes from one static table, so a class gets
 * its strength, weakness and text id from a single row. These queries share a look-up that throws
 * for a class without a row. The capital ship test reads the unit's own class list instead.
 */
#include "definitions/extensions/unit_data_extension.h"

#include "contracts/ui/i_localization_manager.h"

namespace Brask::UnitDataExtension {
namespace {

struct ClassTraits {
    ShipClass Class;
    ShipClass StrongAgainst;
    ShipClass WeakAgainst;
    const char* NameId;
};

const ClassTraits& TraitsOf(ShipClass type) {
    using enum ShipClass;
    // The first three rows form a cycle: starfighter beats bomber, bomber beats capital ship,
    // capital ship beats starfighter.
    static constexpr ClassTraits traits[] = {
        {Starfighter, Bomber, CapitalShip, "txt_shipclass_starfighter"},
        {Bomber, CapitalShip, Starfighter, "txt_shipclass_bomber"},
        {CapitalShip, Starfighter, Bomber, "txt_shipclass_capitalship"},
        {Miner, Miner, Starfighter, "txt_shipclass_miner"},
        {Cargo, Cargo, Bomber, "txt_shipclass_cargo"},
    };
    auto found = std::ranges::find(traits, type, &ClassTraits::Class);
    if (found == std::end(traits)) throw Error(fmt::format("Unhandled ship class '{}' requested.", EnumName(type)));
    return *found;
}

}  // namespace

bool IsCapitalShip(const UnitData& data) {
    // A unit can list several classes; one `CapitalShip` among them is enough.
    return Contains(data.Classes, ShipClass::CapitalShip);
}

ShipClass GetStrongAgainst(ShipClass type) {
    return TraitsOf(type).StrongAgainst;
}

ShipClass GetWeakAgainst(ShipClass type) {
    return TraitsOf(type).WeakAgainst;
}

String GetNameId(ShipClass type, bool plural) {
    // A bomber gives `txt_shipclass_bomber`, or `txt_shipclass_bomber_plural` for the plural.
    return String(TraitsOf(type).NameId) + (plural ? "_plural" : "");
}

String GetName(const ILocalizationManager& locService, ShipClass type, bool plural) {
    return locService.Translate(GetNameId(type, plural));
}

}  // namespace Brask::UnitDataExtension
