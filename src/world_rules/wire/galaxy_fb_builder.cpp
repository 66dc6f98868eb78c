/*
 * Writes the galaxy snapshot: the leadership table and one summary for each sector, the latter
 * made by `SectorFBBuilder`. Leadership can also be built alone, as it carries its own envelope.
 */
#include "world_rules/wire/galaxy_fb_builder.h"

#include "components/forward.h"
#include "schema/messages/governance_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/wire/sector_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

// Both children are finished before the snapshot table opens. Sector handles must not be null.
FBBuilderHelpers::Offset<Tables::GalaxyOnSubscribe> GalaxyFBBuilder::BuildGalaxyOnSubscribe(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy) {
    const auto leadership = BuildFactionLeadership(fbb, galaxy);
    const auto sectors = BuildVector<Tables::SectorSummary>(fbb, galaxy.Sectors, [](auto& b, const auto& sector) {
        return SectorFBBuilder::BuildSectorSummary(b, *sector);
    });
    Tables::GalaxyOnSubscribeBuilder table(fbb);
    table.add_faction_leadership(leadership);
    table.add_sectors(sectors);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FactionLeadership> GalaxyFBBuilder::BuildFactionLeadership(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy) {
    const auto envelope = BuildMessageTemplate(fbb, FTUE_GALAXY_ID, "");
    // A faction without a leader has no reference, which the client reads as none.
    const auto leader = [&](const String& id) {
        // Returns the null offset for an empty id, and FlatBuffers skips a field that is given
        // one, so the adds below need no test.
        return id.IsNullOrEmpty() ? Offset<flatbuffers::String>() : fbb.CreateString(id.Str());
    };
    const auto commonwealth = leader(galaxy.CommonwealthLeader);
    const auto dominion = leader(galaxy.DominionLeader);
    Tables::FactionLeadershipBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_commonwealth_leader(commonwealth);
    // A contribution is sent only together with a leader: with an empty leader id and a stored
    // contribution of 500, the reader gets 0.
    table.add_commonwealth_leader_contribution(commonwealth.IsNull() ? 0 : galaxy.CommonwealthLeaderContribution);
    table.add_dominion_leader(dominion);
    table.add_dominion_leader_contribution(dominion.IsNull() ? 0 : galaxy.DominionLeaderContribution);
    table.add_next_event_end_time(galaxy.FactionLeadershipEventEndTime);
    return table.Finish();
}

}  // namespace Brask
