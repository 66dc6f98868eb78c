#pragma once

#include <vector>

#include "core/string.h"

namespace Brask {

/// One call of a stack trace.
struct StackFrame {
    /// "at Method(parameters) in file:line 7", leaving out what is not known.
    String ToString() const;

    String MethodName;
    String MethodParameters;
    String FileName;
    int FileLineNumber = 0;
    int FileColumnNumber = 0;
};

/// Calls, innermost first.
class StackTrace {
public:
    explicit StackTrace(std::vector<StackFrame> frames) : m_frames(std::move(frames)) {}
    /// The calling thread's stack. Only exported functions have names; the file is the module and the offset in it.
    static StackTrace Capture();

    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    /// Throws `OutOfRangeError`.
    const StackFrame& GetFrame(int index) const;
    /// One indented line for each frame.
    String ToString() const;

private:
    std::vector<StackFrame> m_frames;
};

/// Cuts the test framework's own frames from the text of a stack.
namespace StackTraceFilter {
String Filter(const String& stack);
/// Whether the line is dropped.
bool FilterLine(std::string_view line);
}  // namespace StackTraceFilter

}  // namespace Brask
