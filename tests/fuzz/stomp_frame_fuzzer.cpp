// Feeds arbitrary bytes to the STOMP parser, which may refuse them but must never misbehave, and then to the builder as
// a header value and a body, which must either be refused or read back unchanged.

#include "network/stomp/stomp_utils.h"

using namespace Brask;

namespace {

void Parse(ByteSpan frame) {
    try {
        const auto message = StompUtils::ParseMessage(frame);
        if (message->IsBinary() != message->ContentAsString.IsNull()) std::abort();
    } catch (const FormatError&) {
        // Refused, as it should be.
    }
}

void RoundTrip(std::string_view value, ByteSpan body) {
    StompUtils::Headers headers{{StompHeaders::FTUE, value}};
    const auto frame = StompUtils::BuildMessage(StompOperation::MESSAGE, headers, body);
    if (!frame) return;
    const auto message = StompUtils::ParseMessage(*frame);
    if (message->Headers.Keys() != headers.Keys() || message->Headers.Values() != headers.Values() ||
        !std::ranges::equal(message->ContentAsBytes.value(), body)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));
    // The prefixes lead past the checks that random bytes would hardly pass.
    for (const char* prefix : {"", "MESSAGE\n", "MESSAGE\ncontent-length:",
                               "MESSAGE\ncontent-type:application/json;charset=UTF-8\ncontent-length:"}) {
        const std::string frame = prefix + text;
        Parse(Bytes(frame.begin(), frame.end()));
    }
    if (size > 0) RoundTrip(std::string_view(text).substr(0, size / 2), {data, size});
    return 0;
}
