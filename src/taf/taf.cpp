/*
 * Turns test calls into messages for the game thread and blocks until the matching answer arrives.
 * The game commands go through `RunCommand`, which sends the arguments, waits in
 * `TAFCore::Receive` and, where a result is wanted, takes the answer's last argument. Reports such
 * as `LogMetaData` skip that round trip and only write a line for the host. Launch parameters
 * arrive as text and are parsed here without regard to locale.
 */
#include "taf/taf.h"

#include <cctype>
#include <charconv>

#include "core/format.h"
#include "taf/test_runner.h"

namespace Brask::Taf {

// The old time-out is read in the initializer, before the body replaces it. Setting it also
// restarts the current deadline.
TAF::TimeoutImpl::TimeoutImpl(TimeSpan timeout) : m_oldTimeout(TAFCore::Timeout()) {
    TAFCore::SetTimeout(timeout);
}

// The flag lets an explicit call and the destructor both run while restoring once. Nested scopes
// have to end innermost first, or an outer value is overwritten.
void TAF::TimeoutImpl::Dispose() {
    if (m_isDisposed) return;
    m_isDisposed = true;
    TAFCore::SetTimeout(m_oldTimeout);
}

Value TAF::RunCommand(const char* operation, const char* message, Values args, const String& keyName, const Value& key,
                      bool takeLast) {
    TAFCore::Send(message, std::move(args));
    // With an empty `keyName` the first answer of that message name is taken. Otherwise answers
    // whose first argument differs from `key` are discarded.
    Values answer = keyName.IsNullOrEmpty()
                        ? TAFCore::Receive(message)
                        : TAFCore::Receive(message, MessageFilter::FirstArgumentIs(operation, keyName, key));
    if (!takeLast) return nullptr;
    if (answer.empty()) throw OutOfRangeError(std::string("The answer to ") + message + " has no arguments");
    return answer.back();
}

void TAF::LoadLevel(const String& levelName) {
    RunCommand("LoadLevel", MsgLoadLevel, {levelName}, "levelName", levelName, false);
}

// The same `GameCall` object is both argument and key, and objects match by identity, so two calls
// with equal names cannot take each other's answers.
void TAF::Call(const String& name, std::function<void()> action) {
    auto call = Make<GameCall>(GameCall::Kind::Action, name, [action = std::move(action)] {
        action();
        return Value();
    });
    RunCommand("Call", MsgCall, {Value(call)}, "action", Value(call), false);
}

// The deadline is set when the command is sent and polling does not extend it, so the predicate
// has to hold within one time-out.
void TAF::PollUntil(const String& name, std::function<bool()> predicate) {
    auto call = Make<GameCall>(GameCall::Kind::Predicate, name,
                               [predicate = std::move(predicate)] { return Value(predicate()); });
    RunCommand("PollUntil", MsgPollUntil, {Value(call)}, "pollFunc", Value(call), false);
}

void TAF::ClickButton(const String& btnName) {
    RunCommand("ClickButton", MsgBtnClick, {btnName}, "btnName", btnName, false);
}

// Only the control name is matched in the answer, not the chosen value.
void TAF::SelectDropDown(const String& ctrlName, const String& value, bool force) {
    RunCommand("SelectDropDown", MsgSelectDropDown, {ctrlName, value, force}, "ctrlName", ctrlName, false);
}

void TAF::SetInputField(const String& ctrlName, const String& value) {
    RunCommand("SetInputField", MsgSetInputField, {ctrlName, value}, "ctrlName", ctrlName, false);
}

void TAF::SetToggle(const String& ctrlName, bool value) {
    RunCommand("SetToggle", MsgSetToggle, {ctrlName, value}, "ctrlName", ctrlName, false);
}

void TAF::StartPerformanceMonitor(const String& blockName) {
    RunCommand("StartPerformanceMonitor", MsgStartPerformanceMonitor, {blockName}, "", nullptr, false);
}

void TAF::StopPerformanceMonitor(const String& blockName) {
    RunCommand("StopPerformanceMonitor", MsgStopPerformanceMonitor, {blockName}, "", nullptr, false);
}

bool TAF::ReportPerformanceMonitor(const String& blockName) {
    return RunCommand("ReportPerformanceMonitor", MsgReportPerformanceMonitor, {blockName}, "", nullptr, true)
        .As<bool>();
}

void TAF::Sleep(float seconds) {
    if (seconds <= 0) return;
    // The wait is added to the time-out so that sleeping does not use it up: with 3 minutes set,
    // `Sleep(2)` allows 182 seconds. Leaving the method restores 3 minutes.
    auto longer = Timeout(TAFCore::Timeout() + TimeSpan::FromSeconds(seconds));
    RunCommand("Sleep", MsgSleep, {seconds}, "", nullptr, false);
}

String TAF::GetExternalVar(const String& key) {
    Value text = RunCommand("GetExternalVar", MsgGetExternalVar, {key}, "key", key, true);
    return text.IsNull() ? String() : text.As<String>();
}

void TAF::TakeScreenshot(const String& label) {
    RunCommand("TakeScreenshot", MsgTakeScreenshot, {label}, "label", label, false);
}

// The answer is matched by `path`, the second argument sent, so it has to come back as the
// answer's first.
void TAF::SendFile(const String& label, const String& path) {
    RunCommand("SendFile", MsgSendFile, {label, path}, "path", path, false);
}

void TAF::IncreaseTestTimeLimit(TimeSpan timeout) {
    TAFCore::LogExternal("IncTimeLimit", {timeout.TotalSeconds()});
    TestRunner::ExtendTimeLimit(timeout);
}

void TAF::LogMetaData(const String& key, const Value& value) {
    TAFCore::LogExternal("MetaData", {key, value});
}

TAF::DeviceGroupInfo TAF::GetDeviceGroupInfo() {
    String text = GetExternalVar("TAF_DEVICE_GROUP_INFO");
    if (text.IsNull()) return {};
    std::vector<std::string> parts{""};
    for (char c : text.Str()) {
        // Each whitespace character splits, so "2 4" gives "2" and "4", while two spaces in a row
        // give an empty second part, which `parse` rejects. Parts after the second are ignored.
        if (std::isspace(static_cast<unsigned char>(c))) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() < 2) throw FormatError("Cannot parse DeviceGroupInfo string: " + text.Str());
    auto parse = [](const std::string& part) {
        int32_t number = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        // Checking `end` rejects trailing characters: "4x" reads as 4 but stops early.
        if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
            throw FormatError("\"" + part + "\" is not a whole number");
        }
        return number;
    };
    return {parse(parts[0]), parse(parts[1])};
}

Value TAF::ParseExternalVar(const String& text, const std::type_info& type) {
    // Numbers are read the same on every device, with a point for decimals.
    const std::string& digits = text.Str();
    const char* end = digits.data() + digits.size();
    auto fail = [&]() -> Value { throw FormatError("\"" + digits + "\" is not a " + TypeName(type).Str()); };
    if (type == typeid(bool)) {
        if (digits == "True" || digits == "true") return true;
        if (digits == "False" || digits == "false") return false;
        return fail();
    }
    if (type == typeid(float) || type == typeid(double)) {
        double number = 0;
        auto [at, error] = std::from_chars(digits.data(), end, number);
        if (error != std::errc() || at != end) return fail();
        // Both real types are read as double; only float is narrowed afterwards.
        return type == typeid(float) ? Value(static_cast<float>(number)) : Value(number);
    }
    int64_t number = 0;
    auto [at, error] = std::from_chars(digits.data(), end, number);
    if (error != std::errc() || at != end) return fail();
    if (type == typeid(int32_t)) {
        // Parsing in 64 bits lets the range be tested: "3000000000" reads well but is refused for
        // `int32_t`. Types not named here return `int64_t`.
        if (number < INT32_MIN || number > INT32_MAX) return fail();
        return static_cast<int32_t>(number);
    }
    return number;
}

}  // namespace Brask::Taf
