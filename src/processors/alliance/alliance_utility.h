#pragma once

#include "components/forward.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

namespace AllianceUtility {

/// False without the alliance's details.
bool IsPlayerIdMemberOfAlliance(const EntityId& playerId, const Ref<RuntimeEntity>& allianceEntity);
bool IsPlayerIdInListOfMembers(const EntityId& playerId, const std::vector<Ref<MemberEntryData>>& members);

}  // namespace AllianceUtility

}  // namespace Brask
