#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/named_model_collection.h"
#include "screens/social/mail_entity_model_utils.h"

namespace Brask {

class FleetStrength;
class IServiceContext;

/// The allied against the enemy ships of a battle mail, class by class: the two sides' total strengths in "Ally" and
/// "Enemy", and in "List" one entry for each shown class in which either side has ships.
class MailShipMatchupModel final : public NamedModelCollection {
public:
    using Ships = std::vector<Ref<ItemWithAmountData>>;
    /// The classes a matchup shows, in order.
    static constexpr ShipClass DISPLAYED_CLASSES[] = {ShipClass::CapitalShip, ShipClass::Starfighter,
                                                      ShipClass::Bomber};

    /// `isNegative` shows the counts as losses.
    MailShipMatchupModel(String name, const FleetStrength& allyStrength, const FleetStrength& enemyStrength,
                         const Ships& alliedShips, const Ships& enemyShips, bool isNegative, IServiceContext& services);
};

}  // namespace Brask
