#include "sdk_bridge/tessel_bridge_log.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_Log::WriteWithTitle(Level level, const String& title, const String& message) {
    Call(TesselBridge_Log_writeWithTitle, level, title, message);
}

void TesselBridge_Log::WriteWithSource(Level level, const TesselBridge_LogSource& source, const String& message) {
    Call(TesselBridge_Log_writeWithTitle, level, source.GetLogSourceTitle(), message);
}

int32_t TesselBridge_Log::GetThreshold() {
    return Call<int32_t>(TesselBridge_Log_getThresholdLevel);
}

void TesselBridge_Log::SetThreshold(Level level) {
    Call(TesselBridge_Log_setThreshold, level);
}

String TesselBridge_Log::GetLogFilePath() {
    return Call<String>(TesselBridge_Log_getLogFilePath);
}

void TesselBridge_Log::SetCallback(const LogCallback& callback) {
    Call(TesselBridge_Log_Set_Callback, callback);
}

}  // namespace Brask
