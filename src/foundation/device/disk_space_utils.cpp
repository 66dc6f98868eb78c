#include "foundation/device/disk_space_utils.h"

#include "core/numbers.h"
#include "foundation/device/native_calls.h"
#include "services/game/settings/brask_client_config.h"

namespace Brask::DiskSpaceUtils {

int64_t MinimumRequiredSpace() {
    const int64_t size =
        BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().MinimumRequiredDiskSpace() : IntialSize;
    return WrappingAdd(size, MinimumRequiredBuffer());
}

int64_t MinimumRequiredBuffer() {
    return BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().MinimumRequiredDiskSpaceBuffer()
                                         : InitialBufferSize;
}

bool HasRequiredSpace(int64_t size) {
    return WrappingSubtract(NativeCalls::Instance().Utils->AvailableDiskSpace(), MinimumRequiredBuffer()) > size;
}

bool HasSpaceForDownload(int64_t bytesTotal, int64_t buffer) {
    const int64_t total = WrappingAdd(bytesTotal, buffer);
    return HasRequiredSpace(total > 0 ? total : MinimumRequiredSpace());
}

bool HasMinimumRequiredSpace() {
    return HasRequiredSpace(MinimumRequiredSpace());
}

}  // namespace Brask::DiskSpaceUtils
