#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
struct FactionLeadership;
struct GalaxyOnSubscribe;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEGalaxyContent;

/// The galaxy snapshot: its sectors, and the faction leaders with the end of the faction leadership event that runs.
class GalaxyFBBuilder : public FBBuilderHelpers {
public:
    /// The id of the galaxy-wide leadership entity.
    static constexpr const char* FTUE_GALAXY_ID = "ftue_galaxy_id";

    static Offset<Generated::FlatBufferData::GalaxyOnSubscribe> BuildGalaxyOnSubscribe(FlatBufferBuilder& fbb,
                                                                                       const FTUEGalaxyContent& galaxy);
    /// The galaxy's faction leaders (an empty reference for a faction that has none) and the end of the event that
    /// runs, 0 when none runs.
    static Offset<Generated::FlatBufferData::FactionLeadership> BuildFactionLeadership(FlatBufferBuilder& fbb,
                                                                                       const FTUEGalaxyContent& galaxy);
};

}  // namespace Brask
