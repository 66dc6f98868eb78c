#pragma once

// The body of a pushed frame is a run of records without padding:
//
//     int32 length (big-endian) | int16 type (big-endian) | `length` bytes: a finished FlatBuffers buffer
//
// `MessageTypes` and the parser of each type are generated from the `message` tables of src/schema/messages.

#include "network/messages/message_types.h"
#include "network/messages/update_message.h"

namespace Brask {

/// When the components of a frame's records are read.
enum class ComponentReading {
    /// All of them as the frame is read.
    AtOnce,
    /// Those that can be read into a component that holds an older one wait, checked, as `PendingData` until they
    /// are applied, and are then read straight into the component that they replace.
    AsApplied,
};

/// Turns record streams into entity updates. It keeps no state, so any thread may call it.
class MessageParser {
public:
    /// Reads a whole frame, or throws at its first bad record. `msgType` is left at the type of the last record whose
    /// header was read, declared or not, and at `Invalid` when there was none.
    static Ref<UpdateMessage> ParseMessage(ByteSpan message, MessageTypes& msgType,
                                           ComponentReading reading = ComponentReading::AtOnce);

    /// Adds one payload to `updates`; an undeclared type adds nothing. The bytes must start at an 8-byte boundary, as
    /// those of a `Bytes` do.
    static void ParseSingleMessage(ByteSpan bytes, MessageTypes msgType, UpdateMessage& updates);
};

/// Adds a finished FlatBuffers buffer to a frame's body.
void AppendRecord(Bytes& stream, MessageTypes type, ByteSpan payload);

}  // namespace Brask
