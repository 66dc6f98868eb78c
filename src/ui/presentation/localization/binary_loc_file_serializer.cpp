/*
 * Packs texts by id into a compact binary form and reads them back. Each text is stored once,
 * followed by the number of ids that share it and then the ids. Lengths and counts take two bytes,
 * low byte first. Reading consumes one span from the front, with Take checking every step, so a
 * file that is cut short throws instead of giving a partial dictionary.
 */
#include "ui/presentation/localization/binary_loc_file_serializer.h"

namespace Brask {
namespace {

// ReadLength reads the two bytes as a signed number, so 32768 would come back as -32768.
constexpr size_t MaxField = INT16_MAX;

void WriteLength(Bytes& bytes, size_t length) {
    if (length > MaxField) throw ArgumentError(fmt::format("A text or id can have at most {} bytes.", MaxField));
    // A length of 300, or 0x012C, is written as 0x2C, 0x01.
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.push_back(static_cast<uint8_t>(length >> 8));
}

void WriteText(Bytes& bytes, std::string_view text) {
    WriteLength(bytes, text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
}

ByteSpan Take(ByteSpan& rest, int count) {
    if (count < 0) throw FormatError("The language file has a negative id length.");
    // Checked before the split, since subspan and first are undefined beyond the end of the span.
    if (static_cast<size_t>(count) > rest.size())
        throw FormatError("The language file ends in the middle of an entry.");
    // Moves the caller's span past the bytes and returns those bytes from the old one.
    return std::exchange(rest, rest.subspan(count)).first(count);
}

int ReadLength(ByteSpan& rest) {
    const ByteSpan field = Take(rest, 2);
    return static_cast<int16_t>(field[0] | field[1] << 8);
}

String ReadText(ByteSpan& rest, int length) {
    return FromUtf32(ToUtf32(AsText(Take(rest, length))));  // Replaces what is not UTF-8.
}

}  // namespace

Bytes BinaryLocFileSerializer::SerializeDictionary(const TextsById& texts) {
    Map<String, std::vector<String>> idsByText;
    for (const auto& [id, text] : texts) idsByText.GetOrAdd(text).push_back(id);

    Bytes bytes;
    for (const auto& [text, ids] : idsByText) {
        // More ids than a count can hold take further groups.
        for (size_t start = 0; start < ids.size(); start += MaxField) {
            // With 40000 ids for one text, the first group takes 32767 and the second 7233, each
            // with the text repeated.
            const auto group = std::span(ids).subspan(start, std::min(MaxField, ids.size() - start));
            WriteText(bytes, text);
            WriteLength(bytes, group.size());
            for (const String& id : group) WriteText(bytes, id);
        }
    }
    return bytes;
}

void BinaryLocFileSerializer::SerializeDictionary(const TextsById& texts, const Path& fullFilePath) {
    // The bytes are complete before the file is written, so a text that is too long throws without
    // touching it.
    WriteFile(fullFilePath, SerializeDictionary(texts));
}

TextsById BinaryLocFileSerializer::DeserializeDictionary(ByteSpan bytes) {
    TextsById texts;
    while (!bytes.empty()) {
        // The span is passed by reference, so the length is consumed before the text is taken. A
        // negative text length counts as empty, while a negative id length throws in Take.
        const String text = ReadText(bytes, std::max(ReadLength(bytes), 0));
        for (int left = ReadLength(bytes); left > 0; --left) texts.Set(ReadText(bytes, ReadLength(bytes)), text);
    }
    return texts;
}

TextsById BinaryLocFileSerializer::DeserializeDictionary(const Path& fullFilePath) {
    return DeserializeDictionary(ReadFile(fullFilePath));
}

}  // namespace Brask
