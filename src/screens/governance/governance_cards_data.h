#pragma once

#include "components/forward.h"

namespace Brask {

class IServiceContext;

/// What the governance cards and their hubs read of the local player's alliance.
namespace GovernanceCards {

/// The summary that the player's alliance entity holds; null without an alliance or before it arrived.
Ref<AllianceSummaryData> LocalAllianceSummary(IServiceContext& services);

}  // namespace GovernanceCards

}  // namespace Brask
