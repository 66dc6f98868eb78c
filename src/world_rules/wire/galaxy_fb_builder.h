#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
struct FactionLeadership;
struct GalaxyOnSubscribe;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEGalaxyContent;

/// The galaxy snapshot of the first session, whose galaxy has no faction leaders.
class GalaxyFBBuilder : public FBBuilderHelpers {
public:
    /// The id of the galaxy-wide leadership entity.
    static constexpr const char* FTUE_GALAXY_ID = "ftue_galaxy_id";

    static Offset<Generated::FlatBufferData::GalaxyOnSubscribe> BuildGalaxyOnSubscribe(FlatBufferBuilder& fbb,
                                                                                       const FTUEGalaxyContent& galaxy);
    /// No leaders yet; the event that runs ends at `eventEndTime`, 0 when none runs.
    static Offset<Generated::FlatBufferData::FactionLeadership> BuildFactionLeadership(FlatBufferBuilder& fbb,
                                                                                       int64_t eventEndTime);
};

}  // namespace Brask
