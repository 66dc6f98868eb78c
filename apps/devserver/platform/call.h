#pragma once

#include <set>

#include "core/files.h"
#include "core/json.h"
#include "core/numbers.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer::Platform {

using namespace Tessel::Platform;

using Personas = std::set<std::string>;

/// One request, from a caller whose token was checked. An argument that is missing or of another type throws a JSON
/// exception, which is answered with 400.
struct Call {
    std::string Text(const char* name) const { return Arguments.at(name).get<std::string>(); }
    /// A count or an index: never below zero.
    size_t Size(const char* name) const {
        return static_cast<size_t>(std::max(ToInt(Arguments.at(name).get<double>()), 0));
    }

    std::string Caller;  ///< A persona id.
    const Json& Arguments;
};

/// Ends a request with a 4xx answer.
class Refusal : public Error {
public:
    Refusal(int status, std::string reason) : Error(std::move(reason)), Status(status) {}
    Refusal(AccountError code, std::string reason) : Error(std::move(reason)), Status(400), Code(code) {}

    int Status;
    std::optional<AccountError> Code;
};

/// A JSON object that is kept in a file.
class Document {
public:
    Document(Path file, Json initial)
        : m_file(std::move(file)),
          m_content(FileExists(m_file) ? ParseJson(ReadTextFile(m_file)) : std::move(initial)) {}

    Json& operator[](const char* name) { return m_content.at(name); }
    const Json& operator[](const char* name) const { return m_content.at(name); }
    void Save() const { WriteFile(m_file, PrintJson(m_content, JsonStyle::Indented), FileAccess::OwnerOnly); }

private:
    Path m_file;
    Json m_content;
};

}  // namespace Brask::DevServer::Platform
