// The entries that need no service: callback set-up, errors, the log, versions and utilities.

#include "core/crypto.h"
#include "tessel/entry_table.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr int32_t LEVEL_INFO = 300;
constexpr int32_t LEVEL_WARN = 400;
constexpr int32_t LEVEL_ERROR = 500;
/// Not the live configuration, so the game treats push and purchases as a sandbox.
constexpr int32_t CONFIGURATION_INTEGRATION = 1;
constexpr const char* VERSION = "1.0.0-desktop";

constinit std::atomic<int32_t> logThreshold = LEVEL_INFO;

void WriteLog(int32_t level, const String& title, const String& message) {
    if (level < logThreshold) return;
    const LogType type = level >= LEVEL_ERROR ? LogType::Error : level >= LEVEL_WARN ? LogType::Warning : LogType::Log;
    EngineLog::Write(type, fmt::format("{}: {}", title.IsNullOrEmpty() ? String("Tessel") : title, message));
}

Failure NewError(int32_t code, Text reason, Handle cause, Text domain) {
    Failure error = Fail(static_cast<SdkError>(code), reason);
    error->Cause = Resolve(cause).As<ErrorObject>();
    if (domain) error->Domain = domain;
    return error;
}

void AddErrorEntries(EntryTable& table) {
    table.Add(TesselBridge_Error_Error, [](int32_t code, Text reason) { return NewError(code, reason, {}, {}); });
    table.Add(TesselBridge_Error_ErrorWithCause,
              [](int32_t code, Text reason, Handle cause) { return NewError(code, reason, cause, {}); });
    table.Add(TesselBridge_Error_ErrorWithDomain, [](auto... arguments) { return NewError(arguments...); });
    table.Add(TesselBridge_Error_isNull, [](Handle error) { return !Resolve(error).Is<ErrorObject>(); });
    table.AddGetter<&ErrorObject::Code>(TesselBridge_Error_getCode);
    table.AddGetter<&ErrorObject::Reason>(TesselBridge_Error_getReason);
    table.AddGetter<&ErrorObject::Domain>(TesselBridge_Error_getDomain);
    table.AddGetter<&ErrorObject::Cause>(TesselBridge_Error_getCause);
    table.AddDispose(TesselBridge_Error_Dispose);
}

}  // namespace

void AddBaseEntries(EntryTable& table) {
    table.Add(TesselBridge_setInvalidateCallback,
              [](Callback<> function) { HeldData::SetInvalidateFunction(function); });
    table.Add(TesselBridge_setDisposeCallbackOnMainThread,
              [](Callback<> function) { HeldData::SetDisposeFunction(function); });
    table.Add(TesselBridge_notifyApplicationQuit, [] { Runtime::Quit(); });
    AddErrorEntries(table);

    table.Add(TesselBridge_Log_writeWithTitle,
              [](int32_t level, Text title, Text line) { WriteLog(level, title, line); });
    table.Add(TesselBridge_Log_getThresholdLevel, [] { return logThreshold.load(); });
    table.Add(TesselBridge_Log_setThreshold, [](int32_t level) { logThreshold = level; });

    table.Add(TesselBridge_Base_getConfiguration, [] { return CONFIGURATION_INTEGRATION; });
    table.Add(TesselBridge_Base_getSdkVersion, [] { return String(VERSION); });
    table.Add(TesselBridge_Base_getReleaseVersion, [] { return String(VERSION); });
    table.Add(TesselBridge_Utility_SHA256HashString, [](Text text) { return ToHex(Sha256(AsBytes(String(text)))); });
}

}  // namespace Brask::Tessel
