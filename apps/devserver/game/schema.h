#pragma once

#include <memory>

#include "core/json.h"

namespace flatbuffers {
class Parser;
}

namespace Brask::DevServer {

/// A message to push: the name of its table, and its content under the schema's field names.
struct Record {
    std::string Table;
    Json Content;
};

/// Converts between JSON and the tables of src/schema, which it reads when it is made. What does not fit throws
/// `FormatError`.
class Schema {
public:
    Schema();
    ~Schema();

    /// The body of a pushed frame: each record's length, message type and buffer.
    std::string EncodeRecords(const std::vector<Record>& records);
    /// The buffer is verified first.
    Json Decode(const std::string& table, ByteSpan buffer);

private:
    void SetRoot(const std::string& table);

    std::unique_ptr<flatbuffers::Parser> m_parser;
    Bytes m_binarySchema;
};

}  // namespace Brask::DevServer
