#pragma once

#include <utility>
#include <vector>

#include "core/string.h"

namespace Brask::Engine {

/// The header lines of a request or response, in order. Names are compared without regard to case.
class HttpHeaders {
public:
    using Line = std::pair<String, String>;

    /// Appends a line; the value may be empty. Control characters, which could start another line, become blanks.
    /// Throws `ArgumentError` for a name that HTTP does not allow.
    void AddHeader(std::string_view name, std::string_view value);
    /// Replaces all lines of that name.
    void SetHeader(std::string_view name, std::string_view value);
    void RemoveHeader(std::string_view name);

    bool HasHeader(std::string_view name) const { return !GetFirstHeaderValue(name).IsNull(); }
    /// Null when absent.
    String GetFirstHeaderValue(std::string_view name) const;
    std::vector<String> GetHeaderValues(std::string_view name) const;
    const std::vector<Line>& HeaderLines() const { return m_lines; }

    static bool IsValidName(std::string_view name);

private:
    std::vector<Line> m_lines;
};

}  // namespace Brask::Engine
