#pragma once

#include "core/files.h"

namespace Brask {

/// Texts by localization id.
using TextsById = Map<String, String>;

/// Reads and writes language files. A file is a run of groups, with no header: a text, the number of ids that share it,
/// and those ids. Texts and ids are UTF-8 after their length; lengths and counts are signed 16-bit, little-endian.
namespace BinaryLocFileSerializer {

/// Throws `ArgumentError` for a text or id of more than 32,767 bytes.
Bytes SerializeDictionary(const TextsById& texts);
void SerializeDictionary(const TextsById& texts, const Path& fullFilePath);

/// Throws `FormatError` for data that is cut short or has a negative id length.
TextsById DeserializeDictionary(ByteSpan bytes);
TextsById DeserializeDictionary(const Path& fullFilePath);

}  // namespace BinaryLocFileSerializer
}  // namespace Brask
