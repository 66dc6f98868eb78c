#pragma once

#include "components/forward.h"
#include "foundation/service_context.h"

namespace Brask {

class OrderedRaritySet;
class RarityModel;

namespace OrderedRaritySets {
inline constexpr const char* ORDERED_RARITY_SET_MATERIALS = "ordered_rarity_set_materials";
inline constexpr const char* ORDERED_RARITY_SET_MODIFICATIONS = "ordered_rarity_set_upgrades";
}  // namespace OrderedRaritySets

/// Names a rarity within a set. Case does not matter to equality.
struct RarityIdentifier {
    static const RarityIdentifier None;

    /// `None` for an item that is neither a material nor a modification.
    static RarityIdentifier Of(const ItemDefinitionData& item);

    bool operator==(const RarityIdentifier& other) const;

    String OrderedRaritySet;
    String Rarity;
};

/// Rarities, their order, and one model of each that all screens share. Whatever is not found is null.
class IRarityService : public virtual Object {
public:
    virtual Ref<RarityDefinitionData> GetDefinition(const String& rarity) const = 0;
    virtual Ref<OrderedRaritySet> GetOrderedRaritySet(const String& name) const = 0;
    /// The service owns the model: refer to it through a proxy.
    virtual Ref<RarityModel> GetRarityModel(const String& raritySet, const String& rarity) const = 0;
    Ref<RarityModel> GetRarityModel(const RarityIdentifier& identifier) const;

    // The models exist between these two calls, which the game state makes.
    virtual void Initialize() = 0;
    virtual void CleanUp() = 0;
};

}  // namespace Brask
