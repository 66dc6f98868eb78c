/*
 * Reverses the byte order of 16-bit and 32-bit integers, so 0x01020304 becomes 0x04030201.
 */
#pragma once

#include <cstdint>

namespace Brask::Endian {

constexpr int32_t SwapEndianness(int32_t value) {
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}
constexpr int16_t SwapEndianness(int16_t value) {
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(value)));
}

}  // namespace Brask::Endian
