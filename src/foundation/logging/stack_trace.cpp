/*
 * Records the calling thread's stack as frames, renders frames as text, and separately strips test
 * framework lines from such text. Capture turns return addresses into frames through
 * DescribeFrame, and the two ToString methods build a line for each frame. The filter sees only
 * text, so it depends on how those lines are laid out.
 */
#include "foundation/logging/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/error.h"

namespace Brask {
namespace {

// Deeper stacks lose their outermost calls.
constexpr int MaxFrames = 64;
constexpr std::string_view TestInvokeFrame = "testing::internal::HandleSehExceptionsInMethodIfSupported";
constexpr std::string_view FilteredFrames[] = {
    "testing::Test::",    "testing::TestInfo::", "testing::TestSuite::", "testing::UnitTest::",
    "testing::Assertion", "testing::internal::", "std::__invoke",        "std::_Function_handler",
};

StackFrame DescribeFrame(void* address) {
    StackFrame frame{.MethodName = "<unknown method>"};
    Dl_info info{};
    if (!dladdr(address, &info)) return frame;
    // The offset counts from where the module was loaded, so it stays the same from run to run
    // even when the load address changes.
    frame.FileName =
        fmt::format("{}+{:#x}", info.dli_fname, static_cast<char*>(address) - static_cast<char*>(info.dli_fbase));
    if (!info.dli_sname) return frame;

    // The demangler allocates with malloc, hence the free. It gives null for names that are not
    // mangled, such as those of C functions, and the raw symbol is used instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, nullptr), &std::free);
    const std::string_view signature = demangled ? demangled.get() : info.dli_sname;
    // Without a "(" find gives npos, which min turns into the length, so the parameters come out
    // empty instead of substr throwing. "Foo::Bar(int)" splits at 8 into "Foo::Bar" and "(int)".
    const size_t parameters = std::min(signature.find('('), signature.size());
    frame.MethodName = signature.substr(0, parameters);
    frame.MethodParameters = signature.substr(parameters);
    return frame;
}

// A match at position 0 does not count, because in a trace line the method name follows "at ".
bool OccursAfterStart(std::string_view line, std::string_view fragment) {
    const size_t position = line.find(fragment);
    return position != 0 && position != std::string_view::npos;
}

}  // namespace

String StackFrame::ToString() const {
    String text = MethodName.IsNullOrEmpty() ? "" : fmt::format("at {}{}", MethodName, MethodParameters);
    if (FileName.IsNullOrEmpty()) return text;
    return text + (FileLineNumber < 1 ? fmt::format(" in {}", FileName)
                                      : fmt::format(" in {}:line {}", FileName, FileLineNumber));
}

StackTrace StackTrace::Capture() {
    std::array<void*, MaxFrames> addresses;
    const int count = backtrace(addresses.data(), MaxFrames);
    std::vector<StackFrame> frames;
    // Entry 0 is Capture itself, so it is left out.
    for (int i = 1; i < count; ++i) frames.push_back(DescribeFrame(addresses[i]));
    return StackTrace(std::move(frames));
}

const StackFrame& StackTrace::GetFrame(int index) const {
    if (index < 0 || index >= FrameCount()) throw OutOfRangeError("Stack frame index out of bounds.");
    return m_frames[index];
}

String StackTrace::ToString() const {
    String text = "";
    for (const auto& frame : m_frames) text += fmt::format("   {}\n", frame.ToString());
    return text;
}

String StackTraceFilter::Filter(const String& stack) {
    if (stack.IsNullOrEmpty()) return stack;
    String filtered = "";
    // Without the trim, the final line break would yield an empty last line, which no filter
    // drops.
    for (const String& line : Split(TrimEnd(stack, "\n"), "\n")) {
        // Ends the loop, since everything further out belongs to the test runner. It must come
        // before FilterLine, whose "testing::internal::" also matches this frame but would only
        // skip the one line.
        if (OccursAfterStart(line, TestInvokeFrame)) break;
        if (!FilterLine(line)) filtered += Trim(line) + '\n';
    }
    return filtered;
}

bool StackTraceFilter::FilterLine(std::string_view line) {
    return std::ranges::any_of(FilteredFrames, [&](std::string_view frame) { return OccursAfterStart(line, frame); });
}

}  // namespace Brask
