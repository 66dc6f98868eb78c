#pragma once

#include "core/files.h"
#include "engine/platform/device.h"

// The desktop's answers for the interfaces of device.h.

namespace Brask::Engine {

/// Reads the machine's facts; the unique identifier is kept in `identifierFile`.
DeviceDescription DescribeDesktop(const Path& identifierFile);
Ref<IDeviceStatus> MakeDesktopStatus();
Ref<ILaunchParameters> MakeLaunchParameters();
/// Starts `program` with the address as its one argument.
Ref<IUrlOpener> MakeUrlOpener(String program);

Ref<IPreferences> MakeFilePreferences(Path file);
Ref<INotificationCenter> MakeFileNotificationCenter(Path file);
Ref<IAchievementStore> MakeFileAchievementStore(Path file);
Ref<ICrashReporter> MakeFileCrashReporter(Path file);
Ref<IKeyStore> MakeFileKeyStore(Path keyFile);

}  // namespace Brask::Engine
