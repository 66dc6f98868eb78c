#pragma once

#include "core/containers.h"
#include "foundation/entity/data.h"

namespace Brask {

/// How many views deliver each of an entity's components. An entity that has it lives only as long as one does.
class SubscriptionCountData final : public RuntimeOnlyData<SubscriptionCountData> {
public:
    /// By data type id.
    Map<int, int> SubscriptionCounts;
};

}  // namespace Brask
