/*
 * Computes MD5 digests of files and streams as hexadecimal text, and compares a file's digest with
 * an expected one.
 */
#include "foundation/persistence/md5_checksum.h"

#include <istream>

#include "core/crypto.h"

namespace Brask::MD5Checksum {

String GetMD5(const Path& file) {
    return ToHex(Md5(ReadFile(file)));
}

String GetMD5(std::istream& stream) {
    // The {} is the end-of-stream iterator.
    return ToHex(Md5(Bytes(std::istreambuf_iterator<char>(stream), {})));
}

bool CheckMD5(const Path& file, std::string_view expectedMD5) {
    return GetMD5(file) == expectedMD5;
}

}  // namespace Brask::MD5Checksum
