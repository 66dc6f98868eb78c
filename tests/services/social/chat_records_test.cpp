/*
 * Checks how a chat record is built from a platform message, and how a chat error words its
 * description. The fixture replaces native entries with functions that read the static fields of
 * PlatformLine, so a test fills those fields first and constructs a ChatMessage after. On
 * destruction the fixture gives each entry it replaced a null replacement, so that no script
 * outlasts its test.
 */
#include <gtest/gtest.h>

#include "sdk_bridge/messaging/tessel_bridge_messaging_message.h"
#include "sdk_bridge/native_library.h"
#include "sdk_bridge/tessel_bridge_error.h"
#include "services/social/chat_records.h"
#include "support/engine_fixture.h"
#include "tessel/entries.h"
#include "tessel/native_objects.h"

namespace Brask {
namespace {

using namespace Tessel;
using namespace Tessel::Entries;

/// What the scripted platform message holds.
struct PlatformLine {
    // Static because the scripted functions become plain function pointers and can capture
    // nothing. Values stay from one case to the next, so each case sets both texts.
    static inline String Text, OriginalText;
    static inline int64_t Seconds = 0;
};

/// A line from the platform, whose entries the test scripts.
class ChatRecordsTest : public EngineFixture {
protected:
    ChatRecordsTest() {
        Script(TesselBridge_ChatMessage_getText, [](Handle) { return CopyText(PlatformLine::Text); });
        Script(TesselBridge_ChatMessage_getOriginalText, [](Handle) { return CopyText(PlatformLine::OriginalText); });
        Script(TesselBridge_MessagingMessage_getTimestamp, [](Handle) { return PlatformLine::Seconds; });
        Script(TesselBridge_MessagingMessage_getAuthorUserId, [](Handle) { return CopyText("persona"); });
        Script(TesselBridge_MessagingMessage_getMessageId, [](Handle) { return CopyText("m1"); });
    }
    ~ChatRecordsTest() override {
        for (const EntryName* entry : m_replaced) NativeLibrary::Replace(*entry, nullptr);
    }

    template <class Signature>
    void Script(const Entry<Signature>& entry, typename Entry<Signature>::Function function) {
        // The cast drops the signature; only the typed parameter above holds a script to the shape
        // of its entry.
        NativeLibrary::Replace(entry, reinterpret_cast<void*>(function));
        m_replaced.push_back(&entry);
    }

private:
    std::vector<const EntryName*> m_replaced;
};

// The line shows its translation, or what the author wrote when there is none; its time is in milliseconds.
TEST_F(ChatRecordsTest, ALineWithoutATranslationShowsWhatWasWritten) {
    const struct {
        const char* text;
        const char* original;
        const char* shown;
    } cases[] = {
        {"bonjour", "hello", "bonjour"},
        {"", "abc", "abc"},
        {nullptr, "abc", "abc"},
        {"", "", ""},
    };
    PlatformLine::Seconds = 1'600'000'000;
    for (const auto& each : cases) {
        // A null text and an empty one are separate cases, and both fall back to the original:
        // "abc" is shown for either.
        PlatformLine::Text = each.text ? String(each.text) : String();
        PlatformLine::OriginalText = each.original;
        // The handle may be null, since the scripts ignore it.
        const ChatMessage line(TesselBridge_ChatMessage(Handle{nullptr}));
        EXPECT_EQ(line.Contents, each.shown) << each.original;
        EXPECT_EQ(line.OriginalContents, each.original);
        EXPECT_EQ(line.TimeStamp, 1'600'000'000'000);
        EXPECT_EQ(line.PlayerId, "") << "until the game server says who wrote it";
    }
}

TEST(ChatErrorTest, SaysWhatFailedOrThatNothingSaid) {
    using Code = TesselBridge_Error::Code;
    EXPECT_EQ(ChatError(nullptr).Description, "TesselBridge_Error missing");
    // The domain comes first, then the code in brackets, the message and the cause; a default-made
    // cause reads as "null".
    EXPECT_EQ(ChatError(Make<TesselBridge_Error>(Code::NOT_READY, "not yet", Make<TesselBridge_Error>(), "Messaging"))
                  .Description,
              "Messaging(NOT_READY): not yet Cause: null");
}

}  // namespace
}  // namespace Brask
