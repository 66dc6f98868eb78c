// Reads arbitrary bytes as a language file. What is accepted must translate, and survive being written and read again.

#include <cstdlib>

#include "ui/presentation/localization/localized_text_table.h"

using namespace Brask;
using namespace Brask::BinaryLocFileSerializer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextsById texts;
    Bytes written;
    try {
        texts = DeserializeDictionary(ByteSpan(data, size));
        written = SerializeDictionary(texts);  // Replacement characters can make a text too long.
    } catch (const Error&) {
        return 0;
    }

    const TextsById again = DeserializeDictionary(written);
    if (again.Count() != texts.Count()) std::abort();
    LocalizedTextTable table;
    table.AddTable(texts);
    for (const auto& [id, text] : texts) {
        if (again.At(id) != text) std::abort();
        table.Translate(id, {1, "text"});
    }
    return 0;
}
