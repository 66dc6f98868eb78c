/*
 * Packs finished messages into one byte stream, each as a 4-byte length, a 2-byte type and the
 * body, with nothing between records. The total size is computed first, and a running offset then
 * moves through the output.
 */
#include "world_rules/wire/fb_writer.h"

#include "core/error.h"

namespace Brask {

namespace {

// Writes the highest byte first and advances the offset: 300 in 4 bytes becomes 0, 0, 1, 44.
void WriteBigEndian(Bytes& bytes, size_t& offset, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    offset += size;
}

}  // namespace

Bytes FBWriter::ToBytes(const MessageBuffers& messageBytes, const MessageTypeList& messageType) {
    // Surplus types are ignored; too few throw before any output is allocated.
    if (messageType.size() < messageBytes.size()) {
        throw OutOfRangeError("Index was out of range. Must be non-negative and less than the size of the collection.");
    }
    size_t total = 0;
    for (const FinishedBuffer& buffer : messageBytes) total += buffer.size() + HEADER_SIZE_PER_MESSAGE;
    Bytes output(total);
    size_t offset = 0;
    for (size_t i = 0; i < messageBytes.size(); ++i) AddToByteArray(output, offset, messageBytes[i], messageType[i]);
    return output;
}

Bytes FBWriter::ToBytes(const FinishedBuffer& messageBytes, MessageTypes messageType) {
    Bytes output(messageBytes.size() + HEADER_SIZE_PER_MESSAGE);
    size_t offset = 0;
    AddToByteArray(output, offset, messageBytes, messageType);
    return output;
}

void FBWriter::AddToByteArray(Bytes& outputBytes, size_t& offset, const FinishedBuffer& msgBuffer,
                              MessageTypes msgType) {
    const size_t length = msgBuffer.size();
    // Checked before the header, so a record is never partly written.
    if (offset + HEADER_SIZE_PER_MESSAGE + length > outputBytes.size()) {
        throw OutOfRangeError("A record does not fit in its stream");
    }
    // The length counts the body alone, without the header.
    WriteBigEndian(outputBytes, offset, static_cast<uint32_t>(length), 4);
    WriteBigEndian(outputBytes, offset, static_cast<uint16_t>(static_cast<int32_t>(msgType)), 2);
    if (length > 0) std::copy_n(msgBuffer.data(), length, outputBytes.begin() + static_cast<ptrdiff_t>(offset));
    offset += length;
}

}  // namespace Brask
