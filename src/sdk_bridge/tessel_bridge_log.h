#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// Something that writes to the SDK's log under a title of its own.
class TesselBridge_LogSource : public virtual Object {
public:
    virtual String GetLogSourceTitle() const = 0;
};

/// The SDK's log. Lines may be written from any thread.
class TesselBridge_Log final : public StatelessBinding<TesselBridge_Log> {
public:
    enum TesselBridge_Log_Level {
        LEVEL_ALL = 0,
        LEVEL_VERBOSE = 100,
        LEVEL_DEBUG = 200,
        LEVEL_INFO = 300,
        LEVEL_WARN = 400,
        LEVEL_ERROR = 500,
        LEVEL_FATAL = 600,
    };
    using Level = TesselBridge_Log_Level;
    using LogCallback = Delegate<void(int32_t level, const String& title, const String& message)>;

    static void WriteWithTitle(Level level, const String& title, const String& message);
    static void WriteWithSource(Level level, const TesselBridge_LogSource& source, const String& message);
    static int32_t GetThreshold();
    static void SetThreshold(Level level);
    static String GetLogFilePath();
    /// `callback` receives the module's own log lines on the main thread.
    static void SetCallback(const LogCallback& callback);

    static void LOG(Level level, const String& message) { WriteWithTitle(level, String(), message); }

    static void LOGV(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_VERBOSE, source, message);
    }
    static void LOGD(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_DEBUG, source, message);
    }
    static void LOGI(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_INFO, source, message);
    }
    static void LOGW(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_WARN, source, message);
    }
    static void LOGE(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_ERROR, source, message);
    }
    static void LOGF(const TesselBridge_LogSource& source, const String& message) {
        WriteWithSource(Level::LEVEL_FATAL, source, message);
    }

    static void LOGVS(const String& title, const String& message) {
        WriteWithTitle(Level::LEVEL_VERBOSE, title, message);
    }
    static void LOGDS(const String& title, const String& message) {
        WriteWithTitle(Level::LEVEL_DEBUG, title, message);
    }
    static void LOGIS(const String& title, const String& message) { WriteWithTitle(Level::LEVEL_INFO, title, message); }
    static void LOGWS(const String& title, const String& message) { WriteWithTitle(Level::LEVEL_WARN, title, message); }
    static void LOGES(const String& title, const String& message) {
        WriteWithTitle(Level::LEVEL_ERROR, title, message);
    }
    static void LOGFS(const String& title, const String& message) {
        WriteWithTitle(Level::LEVEL_FATAL, title, message);
    }
};

}  // namespace Brask
