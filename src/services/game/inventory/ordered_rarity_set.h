#pragma once

#include "core/containers.h"
#include "core/object.h"

namespace Brask {

/// Answers questions about the order of one set of rarities.
class OrderedRaritySet final : public Object {
public:
    /// Lowest first.
    explicit OrderedRaritySet(std::vector<String> rarities) : m_rarities(std::move(rarities)) {}

    /// The distance from B up to A. Throws `OutOfRangeError` for a name outside the set.
    int CompareRarities(std::string_view rarityA, std::string_view rarityB) const;
    String GetLowestRarity() const { return m_rarities.empty() ? String() : m_rarities.front(); }
    String GetHighestRarity() const { return m_rarities.empty() ? String() : m_rarities.back(); }
    int GetHighestRarityIndex() const { return CountOf(m_rarities) - 1; }
    /// -1 for a name outside the set.
    int GetRarityIndex(std::string_view rarity) const { return IndexOf(m_rarities, rarity); }

private:
    int RequireIndex(std::string_view rarity) const;

    std::vector<String> m_rarities;
};

}  // namespace Brask
