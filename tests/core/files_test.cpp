/*
 * Checks the file, crypto and zip helpers against fixed answers, round trips and deliberate
 * damage. Bad names, files and archives are met with ArgumentError, IoError and FormatError,
 * whereas a sealed message that fails to open gives an empty result. Files are written under
 * DataFolder, while archives stay in memory.
 */
#include "core/files.h"

#include <gmock/gmock.h>

#include "core/crypto.h"
#include "core/zip.h"

namespace Brask {
namespace {

TEST(Files, JoinInsideRefusesNamesThatLeave) {
    // The empty name and a lone dot mean the root itself, which is refused too, and a backslash
    // counts as a separator. In the accepted name below, ..b is an ordinary part, since only two
    // dots alone climb.
    for (const char* name : {"", ".", "./", "..", "a/../..", "/etc/passwd", "a\\..\\..\\b"}) {
        EXPECT_THROW(JoinInside("/root", name), ArgumentError) << name;
    }
    EXPECT_EQ(JoinInside("/root", "a/..b"), "/root/a/..b");
}

TEST(Files, WriteReplacesAStaleTemporaryFile) {
    const Path path = DataFolder() / "a/b/key";
    AppendToFile(path.string() + "_tmp", "left by a crash");
    // The leftover must be neither appended to nor left behind, and the result must have mode 0600
    // whatever mode the leftover had.
    WriteFile(path, "new", FileAccess::OwnerOnly);
    EXPECT_EQ(ReadTextFile(path), "new");
    EXPECT_THAT(ListFiles(path.parent_path()), testing::ElementsAre(path));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
    EXPECT_THROW(ReadFile(path / "missing"), IoError);
}

TEST(Crypto, MatchesKnownAnswersAndNoticesTampering) {
    EXPECT_EQ(ToHex(Md5(AsBytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crc32(AsBytes("123456789")), 0xCBF43926);
    EXPECT_EQ(AsText(FromBase64(ToBase64(AsBytes("abcd"))).value()), "abcd");
    // Eight bytes fill one DES block, and only that block is compared.
    EXPECT_THAT(
        ToHex(EncryptDesCbc(*FromHex("0123456789abcdef"), *FromHex("1234567890abcdef"), AsBytes("Now is t"))).Str(),
        testing::StartsWith("e5c7cdde872bf27c"));

    const Bytes key = RandomBytes(32);
    Bytes sealed = SealAesGcm(key, AsBytes("secret"));
    EXPECT_EQ(AsText(OpenAesGcm(key, sealed).value()), "secret");
    // One flipped bit is enough for the GCM tag not to match.
    sealed[14] ^= 1;
    EXPECT_FALSE(OpenAesGcm(key, sealed));
}

TEST(Zip, RoundTripsAndReportsDamage) {
    Bytes file = ZipArchive::Create({{"a", Bytes(100'000, 7)}, {"empty", {}}});
    EXPECT_EQ(ZipArchive(file).Read("a"), Bytes(100'000, 7));
    EXPECT_TRUE(ZipArchive(file).Read("empty").empty());
    EXPECT_TRUE(ZipArchive(ZipArchive::Create({})).Names().empty());
    // Lands past the 30-byte local header and the one-letter name.
    file[60] ^= 0xFF;
    EXPECT_THROW(ZipArchive(file).Read("a"), FormatError);
    EXPECT_THROW(ZipArchive(Bytes{1, 2, 3}), FormatError);
}

TEST(Zip, AnEntryThatInflatesBeyondItsStatedSizeIsDamaged) {
    Bytes file = ZipArchive::Create({{"a", Bytes(100'000, 7)}});
    // The stated size of the entry, in its local header and in the central directory, says 1,000 bytes.
    const auto state = [&](std::array<uint8_t, 4> signature, size_t offset) {
        const auto found = std::search(file.begin(), file.end(), signature.begin(), signature.end());
        // A failure here leaves only the lambda, not the test.
        ASSERT_NE(found, file.end());
        const size_t at = static_cast<size_t>(found - file.begin()) + offset;
        // 1000 is 0x03E8, stored low byte first as E8 03 00 00.
        file[at] = 1000 & 0xFF, file[at + 1] = 1000 >> 8, file[at + 2] = 0, file[at + 3] = 0;
    };
    // The uncompressed size sits 22 bytes into a local header and 24 into a central one.
    state({'P', 'K', 3, 4}, 22);
    state({'P', 'K', 1, 2}, 24);
    EXPECT_THROW(ZipArchive(file).Read("a"), FormatError);
}

}  // namespace
}  // namespace Brask
