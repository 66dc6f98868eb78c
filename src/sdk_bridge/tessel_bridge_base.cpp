#include "sdk_bridge/tessel_bridge_base.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_Base::SetupTessel() {
    Call(TesselBridge_Base_setupTessel);
}

void TesselBridge_Base::TeardownTessel() {
    Call(TesselBridge_Base_teardownTessel);
}

StringList TesselBridge_Base::GetComponentList() {
    return Call<StringList>(TesselBridge_Base_getComponentList);
}

TesselBridge_Base::Configuration TesselBridge_Base::GetConfiguration() {
    return Call<Configuration>(TesselBridge_Base_getConfiguration);
}

String TesselBridge_Base::ConfigurationToName(Configuration configuration) {
    return Call<String>(TesselBridge_Base_configurationToName, configuration);
}

TesselBridge_Base::Configuration TesselBridge_Base::ConfigurationFromName(const String& name) {
    return Call<Configuration>(TesselBridge_Base_configurationFromName, name);
}

String TesselBridge_Base::GetSdkVersion() {
    return Call<String>(TesselBridge_Base_getSdkVersion);
}

String TesselBridge_Base::GetReleaseVersion() {
    return Call<String>(TesselBridge_Base_getReleaseVersion);
}

String TesselBridge_Utility::GetUTCDateStringFormat(double unixSeconds) {
    return Call<String>(TesselBridge_Utility_getUTCDateStringFormat, unixSeconds);
}

String TesselBridge_Utility::SHA256HashString(const String& text) {
    return Call<String>(TesselBridge_Utility_SHA256HashString, text);
}

}  // namespace Brask
