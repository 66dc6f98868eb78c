/*
 * Checks that a player's recoverable state survives a trip through the one file that holds the
 * records of all players. Records are built in memory, stored through the container and read back
 * with the utility, which also answers whether a player has a record and clears it. The file is
 * shared between the steps of a case, so their order matters.
 */
#include "navigation/recoverable_state.h"

#include <gmock/gmock.h>

#include "foundation/persistence/persistent_data.h"
#include "navigation/game_view_state_data_util.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Focus = GameViewStateDataUtil::SectorFocus;
using Utility = RecoverableStateUtility;

class RecoverableState : public EngineFixture {
protected:
    static Ref<RecoverableStateData> SectorRecord(Focus focus) {
        auto data = Make<RecoverableStateData>();
        data->StateTransitionName = "enter_sector_map";
        auto sector = Make<Property>("Sector", PropertyType::String);
        sector->Set(String("sec_vega"));
        auto sectorFocus = Make<Property>("SectorFocus", PropertyType::Object);
        // The focus goes in as its enumeration, not as a number or text, which is the type the
        // reading side asks for.
        sectorFocus->Set(focus);
        data->Properties = {sector, sectorFocus};
        data->SceneName = "SectorMap";
        data->CameraPositionData = CameraPositionData{.Zoom = 0.4f, .Rotation = 30, .Tilt = 50, .Fov = 45};
        return data;
    }
    static void Store(const String& player, const Ref<RecoverableStateData>& data) {
        // The stored container is read first and written back whole, so the records of other
        // players stay. It is used without a null check, so reading must give a container even
        // when the file is absent or damaged.
        auto container = Utility::GetRecoverableStateDataContainer();
        container->PlayeRecoverableStateData.Set(player, data);
        PersistentData::Write(Utility::RECOVERABLE_STATE_FILE, *container);
    }
};

TEST_F(RecoverableState, EachPlayerKeepsARecordInOneFileThatReadsBackAsWritten) {
    Store("p1", SectorRecord(Focus::RegularView));
    // A record with no properties, scene or camera set, beside the full one of the other player.
    auto base = Make<RecoverableStateData>();
    base->StateTransitionName = "enter_base";
    Store("p2", base);

    const auto read = Utility::GetRecoverableStateDataContainer();
    ASSERT_EQ(read->PlayeRecoverableStateData.size(), 2u);
    const auto sector = read->PlayeRecoverableStateData.GetOrDefault("p1");
    ASSERT_TRUE(sector && sector->CameraPositionData);
    EXPECT_EQ(sector->CameraPositionData->Tilt, 50);
    ASSERT_EQ(sector->Properties.size(), 2u);
    EXPECT_EQ(sector->Properties[0]->AsString(), "sec_vega");
    // The sector map injects the focus into a field of its enumeration, so it must come back as one.
    const Value focus = sector->Properties[1]->AsObject();
    EXPECT_EQ(focus.TryAs<Focus>(), std::optional(Focus::RegularView));

    // Clearing one player rewrites the file with the other; clearing the last deletes it.
    Utility::ClearState("p1");
    EXPECT_FALSE(Utility::HasRecoverableState("p1"));
    EXPECT_TRUE(Utility::HasRecoverableState("p2"));
    Utility::ClearState("p2");
    EXPECT_FALSE(PersistentData::Exists(Utility::RECOVERABLE_STATE_FILE));
    Utility::ClearState("p2");  // a player without a record changes nothing
}

TEST_F(RecoverableState, AnUnreadableFileReadsAsNoRecord) {
    // The text breaks off inside an array, so it is not complete JSON.
    PersistentData::Write(Utility::RECOVERABLE_STATE_FILE, String("{\"PlayeRecoverableStateData\": [1, 2"));
    EXPECT_FALSE(Utility::HasRecoverableState("p1"));
    Store("p1", SectorRecord(Focus::Overview));
    EXPECT_TRUE(Utility::HasRecoverableState("p1")) << "the next record replaces the damaged file";
}

}  // namespace
}  // namespace Brask
