#pragma once

#include <vector>

#include "core/object.h"
#include "core/string.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IServiceContext;
class ModelBase;

/// What the rally screens share with the fleet sending screens and with other screen groups.
namespace RallyUtil {

inline constexpr const char* SELECTED_RALLY = "SelectedRally";
inline constexpr const char* VIEW_RALLY_DETAILS = "view_rally_details";

/// Opens a rally's details, closing the current screen first when asked to.
void GotoRallyDetails(const String& rallyId, IServiceContext& services, bool requestCloseTransition);
/// The local player's faction-rally items, summed over their stacks.
int64_t GetFactionRallyItemCount(IServiceContext& services);
/// The ids of the rallies that a deployed fleet of the local player belongs to.
std::vector<EntityId> JoinedRallies(IServiceContext& services);
/// "TooltipOpen" on a row opens the row's fleet tooltip; the action counts as handled either way.
bool OpenRowTooltip(const Ref<ModelBase>& model);
/// The newest model of that key and class among the live providers.
Ref<ModelBase> FindSharedModel(IServiceContext& services, const String& key);

}  // namespace RallyUtil

}  // namespace Brask
