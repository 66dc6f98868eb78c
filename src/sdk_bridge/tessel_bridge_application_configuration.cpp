/*
 * Reads single configuration values from the SDK. The four overloads pick the entry for their
 * type, and one template does the shared work through a native slot.
 */
#include "sdk_bridge/tessel_bridge_application_configuration.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

template <class Slot, class T>
bool ReadConfigValue(const Tessel::Entry<Tessel::Bool32(Tessel::Text, Slot*)>& entry, const String& name, T& value) {
    // Cleared first, so that the conversion below has a defined input if the SDK writes nothing.
    Slot slot{};
    const bool found = Call<bool>(entry, name, &slot);
    // Runs even when the name is unknown, so a default that the caller put in `value` is
    // overwritten.
    value = FromNative<T>(slot, MarshalType::OutParam);
    return found;
}

}  // namespace

bool TesselBridge_ApplicationConfiguration::GetConfigValue(const String& name, int32_t& value) {
    return ReadConfigValue(TesselBridge_ApplicationConfiguration_getConfigValueInt, name, value);
}

bool TesselBridge_ApplicationConfiguration::GetConfigValue(const String& name, double& value) {
    return ReadConfigValue(TesselBridge_ApplicationConfiguration_getConfigValueDouble, name, value);
}

bool TesselBridge_ApplicationConfiguration::GetConfigValue(const String& name, bool& value) {
    return ReadConfigValue(TesselBridge_ApplicationConfiguration_getConfigValueBool, name, value);
}

bool TesselBridge_ApplicationConfiguration::GetConfigValue(const String& name, String& value) {
    return ReadConfigValue(TesselBridge_ApplicationConfiguration_getConfigValueString, name, value);
}

}  // namespace Brask
