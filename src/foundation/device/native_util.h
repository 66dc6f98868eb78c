#pragma once

#include "core/object.h"

namespace Brask {

struct TemperatureZones {
    static constexpr int TEMPERATURE_CPU = 0;
    static constexpr int TEMPERATURE_GPU = 1;
    static constexpr int TEMPERATURE_BATTERY = 2;
};

struct TemperatureAcuracy {
    static constexpr int TEMPERATURE_ACCURACY_NOT_AVAILABLE = 0;
    static constexpr int TEMPERATURE_ACCURACY_GUESS = 1;
    static constexpr int TEMPERATURE_ACCURACY_SENSOR = 2;
};

struct TemperatureInfo {
    int Zone = 0;
    /// In degrees Celsius.
    float Temperature = 0;
    int Accuracy = TemperatureAcuracy::TEMPERATURE_ACCURACY_NOT_AVAILABLE;
};

/// The device's facts and actions, reached as `NativeCalls::Instance().Utils`. Disk sizes are bytes of the volume that
/// holds the persistent data. A call that returns false has no answer.
class INativeUtil : public virtual Object {
public:
    virtual void Log(std::string_view message) = 0;
    virtual int64_t AvailableDiskSpace() = 0;
    virtual bool RequestAudioFocus() = 0;
    virtual int64_t TotalDiskSpace() = 0;
    virtual int64_t BusyDiskSpace() = 0;
    /// Mobile 1, Wi-Fi 2, airplane mode 4.
    virtual int GetNetworkAvailability() = 0;
    virtual bool RunCmd(std::string_view command, String& output) = 0;
    virtual bool GetTemperature(int zone, TemperatureInfo& temperature) = 0;
    virtual bool GetBatteryLevel(float& level) = 0;
    virtual bool HasNativeStoreReview() = 0;
    virtual bool GoToStore(std::string_view url) = 0;
    virtual bool AutoRotationEnabled() = 0;
};

/// Answers from the engine's device services. These run no commands, so `RunCmd` always fails.
class AndroidNativeUtil : public INativeUtil {
public:
    void Log(std::string_view message) override;
    int64_t AvailableDiskSpace() override;
    bool RequestAudioFocus() override;
    int64_t TotalDiskSpace() override;
    int64_t BusyDiskSpace() override;
    int GetNetworkAvailability() override;
    bool RunCmd(std::string_view command, String& output) override;
    bool GetTemperature(int zone, TemperatureInfo& temperature) override;
    bool GetBatteryLevel(float& level) override;
    bool HasNativeStoreReview() override { return false; }
    bool GoToStore(std::string_view url) override;
    bool AutoRotationEnabled() override;
};

}  // namespace Brask
