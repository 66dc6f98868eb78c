#pragma once

#include <iosfwd>

#include "core/files.h"

/// The digests by which content manifests name their files: 32 lower-case hexadecimal digits. A file that cannot be
/// read throws `IoError`.
namespace Brask::MD5Checksum {

String GetMD5(const Path& file);
/// Of what is left in the stream.
String GetMD5(std::istream& stream);
/// Exactly, as the manifests write the digest: the same digits in upper case do not match.
bool CheckMD5(const Path& file, std::string_view expectedMD5);

}  // namespace Brask::MD5Checksum
