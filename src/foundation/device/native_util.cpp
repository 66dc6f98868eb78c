/*
 * Answers device queries by forwarding them to the engine's device services. Nothing is cached
 * here, so each call asks the engine again.
 */
#include "foundation/device/native_util.h"

#include "core/engine_log.h"
#include "engine/platform/device.h"
#include "foundation/persistence/persistent_data.h"

namespace Brask {
namespace {

using Engine::Device;

// Each disk getter takes its own reading, so figures from separate calls may not add up if files
// change in between.
Engine::DiskSpace PersistentDisk() {
    return Device::Status().Disk(PersistentData::Folder().string());
}

}  // namespace

void AndroidNativeUtil::Log(std::string_view message) {
    EngineLog::Info(message);
}

int64_t AndroidNativeUtil::AvailableDiskSpace() {
    return PersistentDisk().Available;
}

bool AndroidNativeUtil::RequestAudioFocus() {
    return Device::Status().RequestAudioFocus();
}

int64_t AndroidNativeUtil::TotalDiskSpace() {
    return PersistentDisk().Total;
}

int64_t AndroidNativeUtil::BusyDiskSpace() {
    return PersistentDisk().Busy;
}

int AndroidNativeUtil::GetNetworkAvailability() {
    return Device::Status().Network().Flags();
}

bool AndroidNativeUtil::RunCmd(std::string_view command, String& output) {
    // The output is filled even though the call fails, replacing whatever the caller had in it.
    output = fmt::format("Error running command {}", command);
    return false;
}

bool AndroidNativeUtil::GetTemperature(int zone, TemperatureInfo& temperature) {
    // The zone number is cast straight to the engine's enum, so both numberings must agree. Zones
    // such as -1 or 3 stop here.
    if (zone < TemperatureZones::TEMPERATURE_CPU || zone > TemperatureZones::TEMPERATURE_BATTERY) return false;
    const auto degrees = Device::Status().Temperature(static_cast<Engine::ThermalZone>(zone));
    // Without a reading, the caller's struct keeps its old contents.
    if (degrees) temperature = {zone, *degrees, TemperatureAcuracy::TEMPERATURE_ACCURACY_SENSOR};
    return degrees.has_value();
}

bool AndroidNativeUtil::GetBatteryLevel(float& level) {
    level = Device::Status().BatteryLevel();
    return true;
}

bool AndroidNativeUtil::GoToStore(std::string_view url) {
    // The true below means only that the address was handed over, not that a page opened.
    Device::UrlOpener().Open(url);
    return true;
}

bool AndroidNativeUtil::AutoRotationEnabled() {
    return Device::Status().IsAutoRotationEnabled();
}

}  // namespace Brask
