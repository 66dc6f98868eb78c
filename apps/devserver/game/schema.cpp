/*
 * Reads the schema folders into one parser when constructed, then uses that parser to turn JSON
 * into FlatBuffers messages and buffers back into JSON. Both directions first set the root table
 * in the parser, and encoding also leaves its result in the parser's builder, so calls share
 * changing state and must not overlap. Decoding checks a buffer against the binary schema made at
 * construction.
 */
#include "devserver/game/schema.h"

#include <flatbuffers/idl.h>
#include <flatbuffers/reflection.h>

#include "core/error.h"
#include "core/files.h"

namespace Brask::DevServer {
namespace {

// Writes the lowest `size` bytes, highest first: 258 with size 2 appends 1, then 2. Higher bytes
// are dropped.
void AppendBigEndian(std::string& bytes, uint32_t value, int size) {
    while (size-- > 0) bytes += static_cast<char>(value >> (8 * size));
}

}  // namespace

Schema::Schema() : m_parser(std::make_unique<flatbuffers::Parser>()) {
    std::string source;
    for (const char* folder : {"definitions", "messages"}) {
        for (const Path& file : ListFiles(Path(BRASK_SCHEMA_DIR) / folder)) {
            source += fmt::format("include \"{}/{}\";\n", folder, file.filename().string());
        }
    }
    if (source.empty()) throw IoError("There is no schema in " BRASK_SCHEMA_DIR);
    const char* includePaths[] = {BRASK_SCHEMA_DIR, nullptr};
    if (!m_parser->Parse(source.c_str(), includePaths)) throw FormatError(m_parser->error_);
    // Strict JSON also makes the text generator quote field names, which `Decode` needs for
    // `ParseJson` to read its text.
    m_parser->opts.strict_json = true;
    // The binary form of the schema, against which buffers are verified before they are read.
    m_parser->Serialize();
    const auto& built = m_parser->builder_;
    // Copied out, because the next `ParseJson` clears and refills this builder.
    m_binarySchema.assign(built.GetBufferPointer(), built.GetBufferPointer() + built.GetSize());
}

Schema::~Schema() = default;

void Schema::SetRoot(const std::string& table) {
    if (!m_parser->SetRootType(("Generated.FlatBufferData." + table).c_str())) {
        throw FormatError("The schema has no table " + table);
    }
}

std::string Schema::EncodeRecords(const std::vector<Record>& records) {
    std::string body;
    for (const auto& [table, content] : records) {
        SetRoot(table);
        const auto* type = m_parser->root_struct_def_->attributes.Lookup("message");
        if (!type) throw FormatError(table + " is no message");
        if (!m_parser->ParseJson(PrintJson(content).CStr())) {
            // Copied before the parser that holds the text is replaced.
            const std::string reason = m_parser->error_;
            m_parser = std::move(Schema().m_parser);  // One that failed stays in the middle of a table.
            throw FormatError(table + ": " + reason);
        }
        const auto& buffer = m_parser->builder_;
        // The length counts the buffer alone, without the two bytes of message type that follow
        // it.
        AppendBigEndian(body, buffer.GetSize(), 4);
        AppendBigEndian(body, std::stoi(type->constant), 2);
        body += AsText({buffer.GetBufferPointer(), buffer.GetSize()});
    }
    return body;
}

Json Schema::Decode(const std::string& table, ByteSpan buffer) {
    SetRoot(table);
    // The text generator trusts every offset, so a buffer that does not hold the table is refused first. The verifier
    // itself trusts the root offset, which is checked here.
    const reflection::Schema* schema = reflection::GetSchema(m_binarySchema.data());
    const reflection::Object* root = schema->objects()->LookupByKey(("Generated.FlatBufferData." + table).c_str());
    // The size is tested first, so that reading the root offset stays within a short or empty
    // buffer.
    const bool hasRoot = buffer.size() >= sizeof(flatbuffers::uoffset_t) &&
                         flatbuffers::ReadScalar<flatbuffers::uoffset_t>(buffer.data()) < buffer.size();
    if (!root || !hasRoot || !flatbuffers::Verify(*schema, *root, buffer.data(), buffer.size())) {
        throw FormatError("The buffer holds no valid " + table);
    }
    std::string text;
    if (!flatbuffers::GenerateText(*m_parser, buffer.data(), &text)) throw FormatError("Cannot read a " + table);
    return ParseJson(text);
}

}  // namespace Brask::DevServer
