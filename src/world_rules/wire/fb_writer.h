#pragma once

// The local world answers in the server's own framing: a run of records, each
//
//     int32 N (big-endian) | int16 message type (big-endian) | N bytes: a finished FlatBuffers buffer
//
// back to back, with no count, separator or padding, so a record may start at any byte offset.

#include <flatbuffers/detached_buffer.h>
#include <flatbuffers/flatbuffer_builder.h>
#include <vector>

#include "core/containers.h"
#include "network/messages/message_types.h"

namespace Brask {

/// The bytes of one finished FlatBuffers builder: its root table and everything that the table refers to.
using FinishedBuffer = flatbuffers::DetachedBuffer;
/// Records waiting for one destination: buffer i is sent as type i of the parallel `MessageTypeList`.
using MessageBuffers = std::vector<FinishedBuffer>;
using MessageTypeList = std::vector<MessageTypes>;

/// Joins finished buffers into one update stream. Stateless.
class FBWriter {
public:
    static constexpr size_t HEADER_SIZE_PER_MESSAGE = 6;

    /// One record per buffer, in list order. Throws `OutOfRangeError` when `messageType` has fewer entries than
    /// `messageBytes`; an empty pair gives an empty stream.
    static Bytes ToBytes(const MessageBuffers& messageBytes, const MessageTypeList& messageType);
    static Bytes ToBytes(const FinishedBuffer& messageBytes, MessageTypes messageType);
    /// Writes one record at `offset`, which moves past it. `outputBytes` must have room for it.
    static void AddToByteArray(Bytes& outputBytes, size_t& offset, const FinishedBuffer& msgBuffer,
                               MessageTypes msgType);
};

/// A message built in a builder of its own: `build(fbb)` returns the root table, which is finished here.
template <class Build>
FinishedBuffer BuildMessage(size_t initialCapacity, Build&& build) {
    flatbuffers::FlatBufferBuilder fbb(initialCapacity);
    fbb.Finish(build(fbb));
    return fbb.Release();
}

/// Builds a message and queues it, with its type, on a pair of lists.
template <class Build>
void AppendMessage(MessageBuffers& messageBytes, MessageTypeList& messageTypes, MessageTypes type,
                   size_t initialCapacity, Build&& build) {
    messageBytes.push_back(BuildMessage(initialCapacity, std::forward<Build>(build)));
    messageTypes.push_back(type);
}

}  // namespace Brask
