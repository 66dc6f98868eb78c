/*
 * Answers whether a player belongs to an alliance by searching the member list in the alliance
 * entity's subscription data.
 */
#include "processors/alliance/alliance_utility.h"

#include "components/messages/alliances.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

bool AllianceUtility::IsPlayerIdMemberOfAlliance(const EntityId& playerId, const Ref<RuntimeEntity>& allianceEntity) {
    // An empty id is refused before the search, so a fleet without a known owner is not taken for
    // a member.
    if (!allianceEntity || playerId.IsEmpty()) return false;
    const auto alliance = allianceEntity->Current<AllianceSubscriptionData>();
    return alliance && alliance->Details && IsPlayerIdInListOfMembers(playerId, alliance->Details->Members);
}

bool AllianceUtility::IsPlayerIdInListOfMembers(const EntityId& playerId,
                                                const std::vector<Ref<MemberEntryData>>& members) {
    return std::ranges::any_of(members, [&](const auto& member) { return member->Id.EntityId() == playerId; });
}

}  // namespace Brask
