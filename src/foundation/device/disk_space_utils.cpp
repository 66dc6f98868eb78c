#include "foundation/device/disk_space_utils.h"

#include <optional>
#include <utility>

#include "core/global.h"
#include "core/numbers.h"
#include "foundation/device/native_calls.h"

namespace Brask::DiskSpaceUtils {
namespace {

// The size and the buffer.
struct ConfiguredSpaceTag;
using ConfiguredSpace = Global<std::optional<std::pair<int64_t, int64_t>>, ConfiguredSpaceTag>;

}  // namespace

void SetConfiguredSpace(int64_t size, int64_t buffer) {
    ConfiguredSpace::Get() = std::pair(size, buffer);
}

int64_t MinimumRequiredSpace() {
    const auto& configured = ConfiguredSpace::Get();
    return WrappingAdd(configured ? configured->first : IntialSize, MinimumRequiredBuffer());
}

int64_t MinimumRequiredBuffer() {
    const auto& configured = ConfiguredSpace::Get();
    return configured ? configured->second : InitialBufferSize;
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
