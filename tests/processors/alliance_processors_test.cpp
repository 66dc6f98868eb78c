#include <gmock/gmock.h>

#include "components/messages/players.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "processors/processor_fixture.h"

namespace Brask {
namespace {

class AllianceProcessorsTest : public ProcessorFixture {
protected:
    void SetAlliance(const char* alliance) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.AllianceId = alliance; });
             })});
    }
    void SetApplications(std::vector<RuntimeEntityRef> applications) {
        Push("me", {With<PlayerInternalUpdateData>([&](auto& d) {
                 d.Inventory = RefTo("inv");
                 d.AllianceMembershipApplications = applications;
             })});
    }
    static std::vector<String> Ids(const std::vector<RuntimeEntityRef>& refs) {
        std::vector<String> ids;
        for (const auto& each : refs) ids.push_back(each.EntityId().Id());
        return ids;
    }
};

// The listener tells a change of the player's alliance, and which applications came and went, only while it watches.
TEST_F(AllianceProcessorsTest, TheChangeListenerTellsANewAllianceAndTheApplicationsThatCameAndWent) {
    SetAlliance("");
    SetApplications({RefTo("a")});
    const auto listener = Make<PlayerAllianceChangeListener>();
    listener->Initialize(*Services);
    std::vector<String> alliances;
    std::vector<std::vector<String>> changes;
    listener->AllianceChangedEvent.Add([&](const String& id) { alliances.push_back(id); });
    listener->AllianceApplicationsChangedEvent.Add(
        [&](const std::vector<RuntimeEntityRef>& refs) { changes.push_back(Ids(refs)); });
    EXPECT_TRUE(alliances.empty() && changes.empty()) << "starting to watch raises nothing";

    SetAlliance("ally");
    SetAlliance("ally");
    SetAlliance("");
    EXPECT_THAT(alliances, testing::ElementsAre("ally", ""));
    EXPECT_TRUE(changes.empty()) << "the applications stayed as they were";

    SetApplications({RefTo("a"), RefTo("b")});
    SetApplications({RefTo("b")});
    SetApplications({RefTo("c")});
    EXPECT_THAT(changes, testing::ElementsAre(testing::ElementsAre("b"), testing::ElementsAre("a"),
                                              testing::ElementsAre("c", "b")))
        << "those that came, then those that went";

    listener->CleanUp();
    SetAlliance("other");
    SetApplications({});
    EXPECT_THAT(alliances, testing::ElementsAre("ally", ""));
    EXPECT_EQ(changes.size(), 3u);
}

}  // namespace
}  // namespace Brask
