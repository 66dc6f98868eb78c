#include "foundation/device/disk_space_utils.h"

#include <optional>
#include <utility>

#include "core/global.h"
#include "core/numbers.h"
#include "foundation/device/native_calls.h"

namespace Brask::DiskSpaceUtils {
namespace {

using SizeAndBuffer = std::pair<int64_t, int64_t>;

/// The sizes of the client configuration once it is loaded; until then the initial ones hold, at every start.
struct ConfiguredSpace {
    std::optional<SizeAndBuffer> Space;
};

std::optional<SizeAndBuffer>& Configured() {
    return Global<ConfiguredSpace>::Get().Space;
}

int64_t RequiredSize() {
    const auto& configured = Configured();
    return configured ? configured->first : IntialSize;
}

}  // namespace

void SetConfiguredSpace(int64_t size, int64_t buffer) {
    Configured() = SizeAndBuffer(size, buffer);
}

int64_t MinimumRequiredSpace() {
    return WrappingAdd(RequiredSize(), MinimumRequiredBuffer());
}

int64_t MinimumRequiredBuffer() {
    const auto& configured = Configured();
    return configured ? configured->second : InitialBufferSize;
}

bool HasRequiredSpace(int64_t size) {
    return WrappingSubtract(NativeCalls::Instance().Utils->AvailableDiskSpace(), MinimumRequiredBuffer()) > size;
}

bool HasSpaceForDownload(int64_t bytesTotal, int64_t buffer) {
    const int64_t total = WrappingAdd(bytesTotal, buffer);
    return HasRequiredSpace(total > 0 ? total : MinimumRequiredSpace());
}

// The buffer is counted twice, once in the minimum and once more on top of it as the reserve that is always kept.
bool HasMinimumRequiredSpace() {
    return HasRequiredSpace(MinimumRequiredSpace());
}

}  // namespace Brask::DiskSpaceUtils
