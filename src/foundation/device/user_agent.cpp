/*
 * Builds the device description as one line of key=value pairs joined by ampersands.
 */
#include "foundation/device/user_agent.h"

#include "core/format.h"

namespace Brask {

String UserAgent::ToString() const {
    // Arguments are matched by position, {4} being NumCores, so a new field in the middle means
    // renumbering every later placeholder.
    return Format(
        "model={0}&os={1}&osversion={2}&cv={3}&cnc={4}&cmxf={5}&cmem={6}&gname={7}&gtype={8}&gmem={9}&width={10}"
        "&height={11}&platform={12}&gc={13}&gp={14}",
        DeviceModel, Os, OsVersion, ClientVersion, NumCores, ProcessorFrequenecy, TotalMemory, GraphicsDeviceName,
        GraphicsDeviceType, GraphicsTotalMemory, ScreenWidth, ScreenHeight, Platform, GameCenterEnabled,
        GooglePlayEnabled);
}

}  // namespace Brask
