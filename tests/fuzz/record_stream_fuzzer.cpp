// Feeds arbitrary bytes to the message parser, which may refuse them but must never misbehave.
//
// Each input is tried as a whole frame, and then as one payload whose type its last byte picks, because most mutations
// break a record's length. tests/support/sample_messages.py writes a corpus that reaches every field.

#include "network/messages/message_parser.h"

using namespace Brask;

namespace {

void Parse(ByteSpan frame) {
    try {
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(frame, type);
        for (const auto& [id, update] : message->EntityUpdates) {
            if (id != update->EntityId.Id() || Contains(update->UpdatedData, nullptr)) std::abort();
        }
    } catch (const Error&) {
        // Refused, as it should be.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto types = EnumValues<MessageTypes>();
    Parse({data, size});
    if (size > 0) {
        Bytes frame;
        AppendRecord(frame, types[data[size - 1] % types.size()], {data, size - 1});
        Parse(frame);
    }
    return 0;
}
