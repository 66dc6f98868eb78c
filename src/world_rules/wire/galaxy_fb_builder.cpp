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

FBBuilderHelpers::Offset<Tables::GalaxyOnSubscribe> GalaxyFBBuilder::BuildGalaxyOnSubscribe(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy) {
    const auto leadership = BuildFactionLeadership(fbb, galaxy.FactionLeadershipEventEndTime);
    const auto sectors = BuildVector<Tables::SectorSummary>(fbb, galaxy.Sectors, [](auto& b, const auto& sector) {
        return SectorFBBuilder::BuildSectorSummary(b, *sector);
    });
    Tables::GalaxyOnSubscribeBuilder table(fbb);
    table.add_faction_leadership(leadership);
    table.add_sectors(sectors);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::FactionLeadership> GalaxyFBBuilder::BuildFactionLeadership(FlatBufferBuilder& fbb,
                                                                                            int64_t eventEndTime) {
    const auto envelope = BuildMessageTemplate(fbb, FTUE_GALAXY_ID, "");
    Tables::FactionLeadershipBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_commonwealth_leader_contribution(0);
    table.add_dominion_leader_contribution(0);
    table.add_next_event_end_time(eventEndTime);
    return table.Finish();
}

}  // namespace Brask
