#include "core/crypto.h"
#include "devserver/player_fixture.h"

namespace Brask::DevServer {
namespace {

/// A player of the dev server, who starts with the faction's new player ships: 12 starfighters and 4 miners.
using ResearchOrdersTest = DevServerPlayerTest;

TEST_F(ResearchOrdersTest, ScrappingShipsRemovesThemAndARefusalChangesNothing) {
    ASSERT_EQ(Count("ship_dominion_starfighter"), 12);
    const auto destroy = [&](const char* unit, int64_t count) {
        auto request = Make<DestroyUnitsRequestData>();
        request->UnitsToDestroy = Make<UnitWithCountData>();
        request->UnitsToDestroy->Unit = unit;
        request->UnitsToDestroy->Count = count;
        return Order("/player/unit/destroy", Serializer::Serialize(request).Str());
    };
    const auto result = [](const Response& response) {
        return Serializer::Deserialize<Ref<DestroyUnitsResultData>>(response.Body);
    };
    const Response scrapped = destroy("ship_dominion_starfighter", 5);
    ASSERT_EQ(scrapped.Status, 200) << scrapped.Body;
    EXPECT_EQ(result(scrapped)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Success);
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);

    const Response tooMany = destroy("ship_dominion_starfighter", 8);
    ASSERT_EQ(tooMany.Status, 200) << tooMany.Body;
    EXPECT_EQ(result(tooMany)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Failure);
    EXPECT_EQ(result(tooMany)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::NotEnoughUnits);
    const Response none = destroy("ship_dominion_starfighter", 0);
    EXPECT_EQ(result(none)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::RequestValueTooLow);
    EXPECT_EQ(destroy("credits", 1).Status, 400) << "only ships are scrapped";
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);
    EXPECT_EQ(Count("credits"), 5000);
}

}  // namespace
}  // namespace Brask::DevServer
