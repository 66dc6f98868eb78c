#include "engine/platform/device.h"

#include "core/crypto.h"
#include "engine/platform/desktop/desktop_services.h"

namespace Brask::Engine {
namespace {

Path DeviceFile(std::string_view name) {
    return DataFolder() / "device" / name;
}

/// The installed service, or else the one that `make` returns.
template <class Interface, class Factory>
Interface& Service(Factory make) {
    std::scoped_lock lock(Detail::GlobalsMutex());
    Ref<Interface>& service = Global<Ref<Interface>, Device>::Get();
    if (!service) service = make();
    return *service;
}

}  // namespace

String IKeyStore::SealText(std::string_view secret) {
    return ToBase64(Seal(AsBytes(secret)));
}

std::optional<String> IKeyStore::OpenText(std::string_view sealed) {
    const auto bytes = FromBase64(sealed);
    const auto secret = bytes ? Open(*bytes) : std::nullopt;
    return secret ? std::optional<String>(AsText(*secret)) : std::nullopt;
}

DeviceDescription& Device::Description() {
    struct Holder {
        DeviceDescription Description = DescribeDesktop(DeviceFile("identifier"));
    };
    return Global<Holder>::Get().Description;
}

Culture Device::CurrentCulture() {
    return Culture::FromName(Description().Locale);
}

IPreferences& Device::Preferences() {
    return Service<IPreferences>([] { return MakeFilePreferences(DeviceFile("preferences.json")); });
}

IDeviceStatus& Device::Status() {
    return Service<IDeviceStatus>(MakeDesktopStatus);
}

ILaunchParameters& Device::LaunchParameters() {
    return Service<ILaunchParameters>(MakeLaunchParameters);
}

IUrlOpener& Device::UrlOpener() {
    return Service<IUrlOpener>([] { return MakeUrlOpener("xdg-open"); });
}

INotificationCenter& Device::Notifications() {
    return Service<INotificationCenter>([] { return MakeFileNotificationCenter(DeviceFile("notifications.json")); });
}

IAchievementStore& Device::Achievements() {
    return Service<IAchievementStore>([] { return MakeFileAchievementStore(DeviceFile("achievements.json")); });
}

ICrashReporter& Device::CrashReporter() {
    return Service<ICrashReporter>([] { return MakeFileCrashReporter(DeviceFile("crash_report.log")); });
}

IKeyStore& Device::KeyStore() {
    return Service<IKeyStore>([] { return MakeFileKeyStore(DeviceFile("install.key")); });
}

}  // namespace Brask::Engine
