#pragma once

#include <set>

#include "core/files.h"
#include "core/json.h"
#include "core/numbers.h"
#include "devserver/store.h"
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

/// A JSON object that is kept in the store under the name of the file that older servers kept it in; such a file is
/// imported on first use. What it holds has the members of `initial`, of their types: one that lacks a member gets
/// the initial one, and one of another type stops the server with `StoreSpoiled`, which names the record.
class Document {
public:
    Document(Store& store, const Path& file, Json initial)
        : m_store(store),
          m_name(file.filename().string()),
          m_content(store.GetOrImport(m_name, file).value_or(initial)) {
        const auto refuse = [&](const std::string& what) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                           store.File().string(), m_name, what));
        };
        if (!m_content.is_object()) refuse(fmt::format("it is {}, not an object", m_content.type_name()));
        for (auto& [member, value] : initial.items()) {
            const auto found = m_content.find(member);
            if (found == m_content.end()) {
                m_content[member] = std::move(value);
            } else if (found->type() != value.type()) {
                refuse(fmt::format("its \"{}\" is {}, not {}", member, found->type_name(), value.type_name()));
            }
        }
    }

    Json& operator[](const char* name) { return m_content.at(name); }
    const Json& operator[](const char* name) const { return m_content.at(name); }
    void Save() const { m_store.Put(m_name, m_content); }

private:
    Store& m_store;
    std::string m_name;
    Json m_content;
};

}  // namespace Brask::DevServer::Platform
