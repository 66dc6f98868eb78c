/*
 * Checks the exact text that error objects write and the priority they carry, then the lookup of
 * capacity names and the text keys built from them. It works on plain values, without a server or
 * a fixture, and the expected strings fix the format down to the line breaks.
 */
#include <gmock/gmock.h>

#include "engine/net/http.h"
#include "foundation/operation.h"
#include "network/errors/error_info.h"

namespace Brask {
namespace {

TEST(ErrorInfoTest, EachKindWritesItsLinesAndAServerMessageItsDetailLines) {
    EXPECT_EQ(GenericErrorInfo(ErrorPriority::Boot, "ignored", nullptr, false).ToString(), "Error: Boot\n")
        << "the description is not written";
    EXPECT_EQ(RestErrorInfo(RestInfoErrorType::ServerError, nullptr).ToString(), "Error: Rest\n")
        << "without a request, no rest lines";
    const RestErrorInfo unsent(RestInfoErrorType::RequestFailed, Make<Engine::HttpRequest>("http://x/a"));
    // An ASSERT, as the lines after it read through RestInfo and a null one would crash the run
    // instead of failing the test.
    ASSERT_TRUE(unsent.RestInfo);
    // A request that was made but not sent has no HTTP status, so -1 takes its place.
    EXPECT_EQ(unsent.RestInfo->Status, -1);
    EXPECT_EQ(unsent.RestInfo->Contents, "Not sent");
    EXPECT_THAT(unsent.ToString().Str(), testing::StartsWith("Error: Rest\nRest Info: \n"));

    // Each detail line gets its own line break, so {"A", "B"} becomes "A\nB\n" under the heading.
    // ToString puts the same lines under a heading of its own and closes with one more break.
    const WebsocketErrorInfo message(ExceptionType::General, 3, {"A", "B"}, nullptr);
    EXPECT_EQ(message.Description, "Error message received from the server:\n\nA\nB\n");
    EXPECT_EQ(message.ErrorPriority, ErrorPriority::Websocket);
    EXPECT_EQ(message.ToString(), "Error: Websocket\nWebSocket Info: \n\nA\nB\n\n");

    // The operation's code picks the priority: a failed read is fatal, a follow-up keeps a
    // priority of its own.
    EXPECT_EQ(DlcErrorInfo(OperationErrorCode::FileRead, "read").ErrorPriority, ErrorPriority::Fatal);
    EXPECT_EQ(DlcErrorInfo(OperationErrorCode::FollowUp, "later").ErrorPriority, ErrorPriority::FollowUp);
}

TEST(ErrorInfoTest, CapacityNamesMatchInExactCaseAndNameTheirNotices) {
    using enum SystemCapacityType;
    // Galaxy is also what a text without a match gets, as the lower-case name and the empty text
    // show.
    for (const auto& [text, type] : std::vector<std::pair<const char*, SystemCapacityType>>{
             {"SpaceNode", SpaceNode}, {"Sector", Sector}, {"spacenode", Galaxy}, {"", Galaxy}}) {
        EXPECT_EQ(ErrorUtil::EntityTypeFromString(text), type) << text;
    }
    EXPECT_EQ(ErrorUtil::CapacityStatusEnumFromString("SystemCapacityReached"),
              SystemCapacityStatus::SystemCapacityReached);
    EXPECT_EQ(ErrorUtil::CapacityStatusEnumFromString("SystemCapacityNearing"),
              SystemCapacityStatus::SystemCapacityNearing);
    EXPECT_EQ(ErrorUtil::CapacityStatusEnumFromString("systemcapacityreached"), SystemCapacityStatus::None);

    const SystemCapacityInfo outcome("SystemCapacityReached", SpaceNode);
    // The key is lower case throughout: txt, the entity, the status, then title or body.
    EXPECT_EQ(outcome.GetMsgtitle(), "txt_spacenode_systemcapacityreached_title");
    EXPECT_EQ(outcome.GetMsgBody(), "txt_spacenode_systemcapacityreached_body");
    // A pushed notice names its status first.
    const SystemCapacityStompInfo pushed(ExceptionType::SystemCapacityReached, "Sector");
    EXPECT_EQ(pushed.GetMsgtitle(), "txt_systemcapacityreached_sector_title");
    EXPECT_EQ(pushed.GetMsgBody(), "txt_systemcapacityreached_sector_body");
}

}  // namespace
}  // namespace Brask
