#pragma once

#include "components/definitions/items.h"

namespace Brask {

class ILocalizationManager;

/// How the ship classes stand to each other. Frigates and flagships have no strength, weakness or name: asking for
/// one throws.
namespace UnitDataExtension {

bool IsCapitalShip(const UnitData& data);
/// The class that `type` beats; miners and cargo ships beat only their own kind.
ShipClass GetStrongAgainst(ShipClass type);
/// The class that beats `type`.
ShipClass GetWeakAgainst(ShipClass type);
/// The text id of the class's name.
String GetNameId(ShipClass type, bool plural);
String GetName(const ILocalizationManager& locService, ShipClass type, bool plural);

}  // namespace UnitDataExtension
}  // namespace Brask
