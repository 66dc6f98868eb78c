#include "foundation/device/disk_space_utils.h"

#include <optional>
#include <utility>

#include "core/engine_log.h"
#include "core/global.h"
#include "core/numbers.h"
#include "foundation/device/native_calls.h"
#include "foundation/persistence/player_prefs_util.h"

namespace Brask::DiskSpaceUtils {
namespace {

using SizeAndBuffer = std::pair<int64_t, int64_t>;

/// The sizes of the last configuration, kept on the device so that the check at the next start, which comes before the
/// configuration, asks for them too: "size buffer".
constexpr const char* StoredSpaceKey = "MinimumRequiredDiskSpace";

struct ConfiguredSpace {
    bool IsRead = false;
    std::optional<SizeAndBuffer> Space;
};

std::optional<SizeAndBuffer> ReadStoredSpace() {
    const auto parts = Split(PlayerPrefsUtil::GetString(StoredSpaceKey), " ");
    if (parts.size() != 2) return std::nullopt;
    const auto size = TryParseLong(parts[0]);
    const auto buffer = TryParseLong(parts[1]);
    if (!size || !buffer) return std::nullopt;
    return SizeAndBuffer(*size, *buffer);
}

const std::optional<SizeAndBuffer>& Configured() {
    auto& configured = Global<ConfiguredSpace>::Get();
    if (!std::exchange(configured.IsRead, true)) configured.Space = ReadStoredSpace();
    return configured.Space;
}

int64_t RequiredSize() {
    const auto& configured = Configured();
    return configured ? configured->first : IntialSize;
}

}  // namespace

void SetConfiguredSpace(int64_t size, int64_t buffer) {
    const bool isNew = Configured() != SizeAndBuffer(size, buffer);
    Global<ConfiguredSpace>::Get().Space = SizeAndBuffer(size, buffer);
    if (!isNew) return;
    try {
        PlayerPrefsUtil::SetValue(StoredSpaceKey, String(fmt::format("{} {}", size, buffer)));
    } catch (const IoError& error) {
        EngineLog::Warning(fmt::format("The required disk space cannot be kept: {}", error.what()));
    }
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
