/*
 * Checks how STOMP frames are written to bytes and read back. A frame is a command line, header
 * lines, an empty line, a body and a closing zero byte. The writer returns an empty optional for a
 * frame it refuses, while the reader throws a FormatError that carries the reason.
 */
#include "network/stomp/stomp_utils.h"

namespace Brask {

namespace {

using namespace std::string_view_literals;

TEST(StompUtilsTest, WritesHeadersInOrderAndCountsTheBodyInBytes) {
    StompUtils::Headers headers{{"destination", "/a:b"}, {"id", "1"}};
    // The body has three characters but four bytes, since é takes two in UTF-8, hence the
    // content-length of 4.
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
    // A line break in a value would end its header and start another, here "b:c". The sv suffix
    // keeps the zero byte in the last id, where a plain literal would stop at "a".
    for (const std::string_view id : {"a\nb:c"sv, "a\r"sv, "a\0b"sv})
        EXPECT_FALSE(StompUtils::BuildMessage("UNSUBSCRIBE", {{"id", id}}));
}

TEST(StompUtilsTest, ReadsTheFirstOfEqualHeadersAndExactlyTheBody) {
    // A header splits at its first colon, so the first id is "a:b". The length of 3 decides where
    // the body ends, so the zero byte between x and y belongs to it.
    const auto message = StompUtils::ParseMessage(AsBytes("MESSAGE\nid:a:b\nid:c\ncontent-length:3\n\nx\0y\0\n"sv));
    EXPECT_EQ(message->GetHeader("id"), "a:b");
    EXPECT_EQ(AsText(message->ContentAsBytes.value()), "x\0y"sv);
}

TEST(StompUtilsTest, RejectsMalformedFrames) {
    // The length 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and fit the body "ab", so it
    // must be refused and not wrapped.
    for (const char* frame :
         {"", "MESSAGE", "CONNECTED\ncontent-length:0\n\n", "MESSAGE\nno colon\n\n", "MESSAGE\ncontent-length:0\n",
          "MESSAGE\n\n", "MESSAGE\ncontent-length:1x\n\nab", "MESSAGE\ncontent-length:-1\n\nab",
          "MESSAGE\ncontent-length:3\n\nab", "MESSAGE\ncontent-length:4294967297\n\nab",
          "MESSAGE\ncontent-length:0\ncontent-type:application/json\n\n"}) {
        EXPECT_THROW(StompUtils::ParseMessage(AsBytes(frame)), FormatError) << frame;
    }
}

TEST(StompUtilsTest, OnlyASendCarriesABodyAndAnEmptyBodyIsNone) {
    StompUtils::Headers ping{{"destination", "/brask/player/ping"}};
    EXPECT_EQ(AsText(StompUtils::BuildMessage("SEND", ping, ""sv).value()),
              "SEND\ndestination:/brask/player/ping\n\n\0"sv);
    EXPECT_FALSE(ping.Contains("content-length"));

    StompUtils::Headers subscribe{{"destination", "/a"}, {"id", "1"}};
    EXPECT_FALSE(StompUtils::BuildMessage("SUBSCRIBE", subscribe, "{}"sv));
    StompUtils::Headers send{{"id", "1"}};
    EXPECT_FALSE(StompUtils::BuildMessage("SEND", send, "{}"sv));
    // A content type given by the caller stays; the JSON one is only the default.
    StompUtils::Headers given{{"destination", "/a"}, {"content-type", "text/plain"}};
    const auto bytes = Bytes{1, 2, 3};
    EXPECT_EQ(AsText(StompUtils::BuildMessage("SEND", given, ByteSpan(bytes)).value()),
              "SEND\ndestination:/a\ncontent-type:text/plain\ncontent-length:3\n\n\x01\x02\x03\0"sv);

    const auto connect =
        StompUtils::BuildMessage("CONNECT", {{"accept-version", "1.2"}, {"device-platform", "android"}});
    // The command line takes 8 bytes, the headers 19 and 24, and the empty line and zero byte one
    // each: 53.
    EXPECT_EQ(connect->size(), 53u);
}

TEST(StompUtilsTest, TellsWhyAFrameCannotBeRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"CONNECTED\nversion:1.2\n\n", "Received unknown Stomp operation: CONNECTED"},
        {"MESSAGE\ncontent-length:1", "Invalid Stomp header: expected newline character"},
        {"MESSAGE\nno colon\n\n", "Invalid Stomp header: expected : seperator"},
        {"MESSAGE\nid:1\n\n",
         "Received Stomp message with no content-length header. Client does not presently support this."},
        {"MESSAGE\ncontent-length:0\ncontent-type:text/plain\n\n",
         "Received Stomp message with unsupported content type: text/plain"},
    };
    for (const auto& [frame, reason] : cases) {
        try {
            StompUtils::ParseMessage(AsBytes(std::string_view(frame)));
            // Reached only when parsing did not throw.
            ADD_FAILURE() << frame;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.Message(), reason);
        }
    }
    // The length of 4 covers two quotes and the two bytes of é; the zero byte and newlines after
    // it are ignored.
    const auto json = StompUtils::ParseMessage(
        AsBytes("MESSAGE\ncontent-type:application/json;charset=UTF-8\ncontent-length:4\n\n\"\xc3\xa9\"\0\n\n"sv));
    EXPECT_EQ(json->ContentAsString, "\"é\"");
    EXPECT_FALSE(json->IsBinary());
}

}  // namespace

}  // namespace Brask
