#pragma once

#include <functional>

#include "components/messages/inventory.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

/// The player's crafting orders: a blueprint turns the materials and mods that its recipe asks for, and its resources,
/// into a flagship mod of a rarity drawn by the blueprint's rarity table. Rarer materials raise the chances of the
/// rarer results: each tier's chance is weighed by the mean value of the materials spent (the table's material tier
/// values, by amount), raised to the tier's place in "ordered_rarity_set_upgrades", and the weights then sum to 1.
///
/// The ingredients are matched to the recipe's requirements in order, each placed entry to the first requirement
/// that it meets and that is still open; an entry that meets none, or a requirement left open, fails the craft.
class CraftOrders {
public:
    CraftOrders(LiveWorld& world, std::string playerId);

    /// Whether the player could craft this now, and the chance of each result rarity. A name that is no blueprint is
    /// refused with `RefusedOrder`.
    Ref<PreviewCraftBlueprintResponseData> Preview(const std::string& blueprint,
                                                   const BlueprintIngredientListData& ingredients) const;
    /// Spends the blueprint, its resources and the ingredients it needs, and grants the mod drawn; a craft that cannot
    /// be made says why in its answer and changes nothing.
    Ref<CraftBlueprintResultData> Craft(const std::string& blueprint, const BlueprintIngredientListData& ingredients);

    /// Draws a number in [0, 1) for the result's rarity.
    std::function<double()> Random;

private:
    struct Match;

    Match MatchIngredients(const std::string& blueprint, const BlueprintIngredientListData& ingredients) const;

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
