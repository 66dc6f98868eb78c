#pragma once

#include "core/string.h"

namespace Brask {

/// Describes the device and the client to the game server, in a header of every request.
struct UserAgent {
    static constexpr const char* HEADER_KEY = "xagent";

    /// "model=...&os=...". The server expects the values unescaped.
    String ToString() const;

    String DeviceModel;
    String Os;
    String OsVersion;
    String ClientVersion;
    int NumCores = 0;
    /// In MHz.
    int ProcessorFrequenecy = 0;
    /// In MB, like the graphics memory.
    int TotalMemory = 0;
    String GraphicsDeviceName;
    String GraphicsDeviceType;
    int GraphicsTotalMemory = 0;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    String Platform;
    bool GameCenterEnabled = false;
    bool GooglePlayEnabled = false;
};

}  // namespace Brask
