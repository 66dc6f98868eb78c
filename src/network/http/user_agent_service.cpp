/*
 * Gathers facts about the device, screen and client into one `UserAgent`, filled when the service
 * is constructed and handed out by reference afterwards. A later change, such as another screen
 * size, does not show in it.
 */
#include "network/http/user_agent_service.h"

#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "foundation/device/game_version_manager.h"

namespace Brask {

using Engine::RuntimePlatform;

String Platform::GetPlatformForTracking() {
    switch (Engine::Device::Description().Platform) {
        case RuntimePlatform::Android: return PLATFORM_ANDROID;
        case RuntimePlatform::IPhonePlayer: return PLATFORM_IOS;
        default: return PLATFORM_UNKNOWN;
    }
}

// Gives the level as decimal text, so 34 becomes "34".
String Platform::GetPlatformVersion() {
    return std::to_string(Engine::Device::Description().SdkLevel);
}

UserAgentService::UserAgentService() {
    const auto& device = Engine::Device::Description();
    // Designated initializers must keep the order in which `UserAgent` declares its fields. `Os`
    // falls back to "unknown" on other platforms, while `Platform` carries the enum's name. The
    // two store flags follow from the platform alone, not from any sign-in.
    m_userAgent = {
        .DeviceModel = device.DeviceModel,
        .Os = Platform::GetPlatformForTracking(),
        .OsVersion = Platform::GetPlatformVersion(),
        .ClientVersion = GameVersionManager::CurrentVersion().ToString(),
        .NumCores = device.ProcessorCount,
        .ProcessorFrequenecy = device.ProcessorFrequencyMHz,
        .TotalMemory = device.SystemMemoryMB,
        .GraphicsDeviceName = device.GraphicsDeviceName,
        .GraphicsDeviceType = device.GraphicsDeviceType,
        .GraphicsTotalMemory = device.GraphicsMemoryMB,
        .ScreenWidth = Engine::Screen::Width(),
        .ScreenHeight = Engine::Screen::Height(),
        .Platform = EnumName(device.Platform),
        .GameCenterEnabled = device.Platform == RuntimePlatform::IPhonePlayer,
        .GooglePlayEnabled = device.Platform == RuntimePlatform::Android,
    };
}

}  // namespace Brask
