#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// The SDK's set-up, server configuration and versions.
class TesselBridge_Base final : public StatelessBinding<TesselBridge_Base> {
public:
    enum TesselBridge_Base_TesselConfiguration {
        CONFIGURATION_UNKNOWN,
        CONFIGURATION_INTEGRATION,
        CONFIGURATION_STAGE,
        CONFIGURATION_LIVE,
        CONFIGURATION_CUSTOMIZED
    };
    using Configuration = TesselBridge_Base_TesselConfiguration;

    static void SetupTessel();
    static void TeardownTessel();
    static StringList GetComponentList();
    static Configuration GetConfiguration();
    static String ConfigurationToName(Configuration configuration);
    static Configuration ConfigurationFromName(const String& name);
    static String GetSdkVersion();
    static String GetReleaseVersion();
};

/// Date and digest texts in the SDK's own formats.
class TesselBridge_Utility final : public StatelessBinding<TesselBridge_Utility> {
public:
    static String GetUTCDateStringFormat(double unixSeconds);
    static String SHA256HashString(const String& text);
};

/// The application's lifecycle notices. On this platform the modules follow the process by themselves, so none of them
/// reaches native code.
class TesselBridge_ApplicationLifeCycle final : public StatelessBinding<TesselBridge_ApplicationLifeCycle> {
public:
    static void NotifyApplicationLaunch(const StringMap& /*launchOptions*/ = {}) {}
    static void NotifyApplicationSuspend() {}
    static void NotifyApplicationResume() {}
    static void NotifyApplicationQuit() {}
};

/// Loads the SDK's modules. On this platform they are part of the program, so there is nothing to load.
struct TesselBridge_ModuleLoader {
    static void LoadBase() {}
    static void LoadTracking2() {}
    static void LoadSocialConnector() {}
    static void LoadKeymark2() {}
    static void LoadMessaging() {}
    static void LoadFriends2() {}

    static void* LoadPlatformLibrary(const String& /*libraryName*/, String& error) {
        error = "Unknown platform";
        return nullptr;
    }
};

}  // namespace Brask
