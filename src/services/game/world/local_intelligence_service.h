#pragma once

#include "components/enums.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Advice on fights.
class ILocalIntelligenceService : public virtual Object {
public:
    /// The ship class that beats the strongest class of the faction's opponent at that place.
    virtual ShipClass GetCombatRecommendation(const RuntimeEntity& location, std::string_view faction) const = 0;
};

/// Judges by the fleet activity that the server reports.
class LocalIntelligenceService final : public ILocalIntelligenceService {
public:
    ShipClass GetCombatRecommendation(const RuntimeEntity& location, std::string_view faction) const override;
};

}  // namespace Brask
