/*
 * Declares the builders that turn the local alliance into FlatBuffers tables, from the whole
 * subscription message down to a single member or node location. They are static and keep no
 * state: each table builder writes into the caller's buffer and returns an offset that is
 * meaningful only within that buffer. BuildAllianceOnSubscribe calls the others, directly or
 * through one another.
 */
#pragma once

#include <vector>

#include "core/object.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
// Forward declarations are enough because the tables appear here only as template arguments of
// Offset, which spares includers the generated schema headers.
struct AllianceDetails;
struct AllianceOnSubscribe;
struct AllianceSubscription;
struct AllianceSummary;
struct MemberEntry;
struct RallySummary;
struct SpaceNodeLocation;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEFleet;
class FTUEGalaxyContent;
class FTUEPlayerContent;
class FTUERally;
class FTUESpaceNodeContent;

/// The tables of the local alliance: the player and, when the galaxy has one, the rally owner.
class AllianceFBBuilder : public FBBuilderHelpers {
public:
    // The caller must not have a table open in `fbb`, and still has to finish the buffer with the
    // returned offset or place it in a larger message.
    static Offset<Generated::FlatBufferData::AllianceOnSubscribe> BuildAllianceOnSubscribe(
        FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy, const FTUEPlayerContent& player);
    /// The player's fleets, then the rally owner's; either list may be missing.
    static std::vector<Ref<FTUEFleet>> GenerateFleetList(const std::vector<Ref<FTUEFleet>>* playerFleets,
                                                         const std::vector<Ref<FTUEFleet>>* rallyOwnerFleets);
    static Offset<Generated::FlatBufferData::AllianceSubscription> BuildSubscriptions(FlatBufferBuilder& fbb,
                                                                                      const FTUEGalaxyContent& galaxy,
                                                                                      const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::AllianceSummary> BuildAllianceSummary(FlatBufferBuilder& fbb,
                                                                                   const FTUEGalaxyContent& galaxy,
                                                                                   const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::AllianceDetails> BuildAllianceDetails(FlatBufferBuilder& fbb,
                                                                                   const FTUEGalaxyContent& galaxy,
                                                                                   const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::SpaceNodeLocation> BuildSpaceNodeLocation(
        FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node);
    static Offset<Generated::FlatBufferData::MemberEntry> BuildMemberEntry(FlatBufferBuilder& fbb,
                                                                           const FTUEPlayerContent& player);
    // Throws NullReferenceError when the gathering or target node has no sector.
    static Offset<Generated::FlatBufferData::RallySummary> BuildRally(FlatBufferBuilder& fbb, const FTUERally& rally);
};

}  // namespace Brask
