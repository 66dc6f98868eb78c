/*
 * Turns an international domain name into ASCII with ICU's UTS #46 mapping, and gives nothing when
 * ICU fails or finds an error it does not excuse.
 */
#include "core/idna.h"

#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <memory>

namespace Brask {

std::optional<String> DomainToAscii(std::string_view domain) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::IDNA> mapping(icu::IDNA::createUTS46Instance(UIDNA_CHECK_BIDI, status));
    if (U_FAILURE(status)) return std::nullopt;

    std::string ascii;
    icu::StringByteSink sink(&ascii);
    icu::IDNAInfo info;
    // Faults in the name are reported in `info`, not in `status`, hence both tests.
    mapping->nameToASCII_UTF8({domain.data(), static_cast<int32_t>(domain.size())}, sink, info, status);
    // "ab--cd" is reserved for future prefixes, but such names exist.
    if (U_FAILURE(status) || (info.getErrors() & ~UIDNA_ERROR_HYPHEN_3_4)) return std::nullopt;
    return ascii;
}

}  // namespace Brask
