#pragma once

#include <gtest/gtest.h>

#include "foundation/entity/entity_manager.h"
#include "screens/shared/profile/shared_model_service.h"

namespace Brask {

/// What open screens can hold on to: processors in the entity manager and models in the shared cache. Taken before
/// screens open and again after they closed, the two must match.
struct ScreenHoldings {
    size_t Processors = 0;
    int SharedModels = 0;

    /// As a later frame does, whatever nobody shows any more goes first.
    static ScreenHoldings Take(EntityManager& entities, SharedModelService& shared) {
        shared.CleanUpUnreferencedModels(shared.GetFrameCount() + 1, 0);
        return {entities.Processors().size(), shared.NumCachedEntries()};
    }

    /// Expects that the closed screens let go of all they held since `this` was taken.
    void ExpectLetGo(EntityManager& entities, SharedModelService& shared) const {
        const ScreenHoldings now = Take(entities, shared);
        EXPECT_EQ(now.Processors, Processors) << "no processor is left behind by a closed screen";
        EXPECT_EQ(now.SharedModels, SharedModels) << "no shared model is held by a closed screen";
    }
};

}  // namespace Brask
