#include "network/stomp/stomp_utils.h"

namespace Brask {

namespace {

using namespace std::string_view_literals;

TEST(StompUtilsTest, WritesHeadersInOrderAndCountsTheBodyInBytes) {
    StompUtils::Headers headers{{"destination", "/a:b"}, {"id", "1"}};
    const auto frame = StompUtils::BuildMessage("SEND", headers, "\"é\""sv);
    EXPECT_EQ(
        AsText(frame.value()),
        "SEND\ndestination:/a:b\nid:1\ncontent-type:application/json;charset=UTF-8\ncontent-length:4\n\n\"é\"\0"sv);
    EXPECT_EQ(frame->size(), StompUtils::DetermineSize("SEND", headers, 4));
}

TEST(StompUtilsTest, RefusesIncompleteFramesAndHeadersThatLeaveTheirLine) {
    EXPECT_FALSE(StompUtils::BuildMessage("SUBSCRIBE", {{"destination", "/a"}}));
    EXPECT_FALSE(StompUtils::BuildMessage("MESSAGE", {}));
    EXPECT_FALSE(StompUtils::BuildMessage("ACK", {}));
    for (const std::string_view id : {"a\nb:c"sv, "a\r"sv, "a\0b"sv})
        EXPECT_FALSE(StompUtils::BuildMessage("UNSUBSCRIBE", {{"id", id}}));
}

TEST(StompUtilsTest, ReadsTheFirstOfEqualHeadersAndExactlyTheBody) {
    const auto message = StompUtils::ParseMessage(AsBytes("MESSAGE\nid:a:b\nid:c\ncontent-length:3\n\nx\0y\0\n"sv));
    EXPECT_EQ(message->GetHeader("id"), "a:b");
    EXPECT_EQ(AsText(message->ContentAsBytes.value()), "x\0y"sv);
}

TEST(StompUtilsTest, RejectsMalformedFrames) {
    for (const char* frame :
         {"", "MESSAGE", "CONNECTED\ncontent-length:0\n\n", "MESSAGE\nno colon\n\n", "MESSAGE\ncontent-length:0\n",
          "MESSAGE\n\n", "MESSAGE\ncontent-length:1x\n\nab", "MESSAGE\ncontent-length:-1\n\nab",
          "MESSAGE\ncontent-length:3\n\nab", "MESSAGE\ncontent-length:4294967297\n\nab",
          "MESSAGE\ncontent-length:0\ncontent-type:application/json\n\n"}) {
        EXPECT_THROW(StompUtils::ParseMessage(AsBytes(frame)), FormatError) << frame;
    }
}

}  // namespace

}  // namespace Brask
