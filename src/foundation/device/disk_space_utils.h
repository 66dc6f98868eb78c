#pragma once

#include <cstdint>

/// The free-space rules that apply before content is written to the device. All sizes are bytes.
namespace Brask::DiskSpaceUtils {

// These hold until a client configuration is loaded, at every start: the check made as the game starts comes before it.
inline constexpr int64_t IntialSize = 100 << 20;
inline constexpr int64_t InitialBufferSize = 25 << 20;

/// The sizes that the client configuration asks for, which replace the initial ones; the configuration sets them.
void SetConfiguredSpace(int64_t size, int64_t buffer);

/// The buffer included.
int64_t MinimumRequiredSpace();
int64_t MinimumRequiredBuffer();
/// Whether more than the size and the buffer is free.
bool HasRequiredSpace(int64_t size);
/// For a download of that total size; one whose size is not known yet needs the minimum and the buffer.
bool HasSpaceForDownload(int64_t bytesTotal, int64_t buffer);
/// Whether more than `MinimumRequiredSpace` and the buffer is free.
bool HasMinimumRequiredSpace();

}  // namespace Brask::DiskSpaceUtils
