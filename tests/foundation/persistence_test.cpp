/*
 * Checks the storage classes on real files: what one statement writes, a later one reads back, so
 * the steps within a test depend on the files left by earlier steps and cannot be reordered
 * freely. Crashes and restarts are played out by killing a forked writer, by tearing down the
 * globals or by opening a second reader on the same file.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "core/crypto.h"
#include "core/global.h"
#include "core/zip.h"
#include "engine/platform/desktop/desktop_services.h"
#include "engine/platform/device.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/persistence/file_utils.h"
#include "foundation/persistence/md5_checksum.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/persistence/serializer.h"
#include "foundation/persistence/settings.h"
#include "foundation/persistence/unzipper.h"
#include "foundation/threading/main_thread_dispatcher.h"

namespace Brask {
namespace {

using namespace std::string_view_literals;

TEST(PersistentDataTest, AKillDuringWriteLeavesTheOldFileOrTheNewOne) {
    const std::string contents[] = {std::string(2 << 20, 'a'), std::string(3 << 20, 'b')};
    PersistentData::Write("save", contents[0]);
    const Path temporary = PersistentData::GetFullPath("save_tmp");

    // Counts the rounds whose kill left a temporary file behind. If every kill fell between two
    // writes, the rounds would pass without proving anything; the check after the loop catches
    // that.
    int killsMidWrite = 0;
    for (int round = 0; round < 25; ++round) {
        // The previous kill may have left this file, and the wait below takes its presence as the
        // sign that the new writer is at work.
        DeleteFile(temporary);
        const pid_t writer = fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the test.
            // Starting at 1 makes its first write differ from what was saved before the loop.
            for (int i = 1;; ++i) PersistentData::Write("save", contents[i % 2]);
        }

        for (int wait = 0; wait < 50'000 && !FileExists(temporary); ++wait) usleep(100);
        // Shifts the kill from round to round, from no delay in round 0 to 24 * 400 = 9,600
        // microseconds in the last.
        usleep(round * 400);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        killsMidWrite += FileExists(temporary);
        const String found = PersistentData::Load("save");
        ASSERT_TRUE(found == contents[0] || found == contents[1]) << found.Size() << " bytes in round " << round;
    }
    EXPECT_GT(killsMidWrite, 0);
    PersistentData::Write("save", "whole");
    EXPECT_EQ(PersistentData::GetFileList("").size(), 1);
}

// The return value says whether the file exists, and the optional says whether its content could
// be parsed.
TEST(PersistentDataTest, ATypedLoadTellsAMissingFileFromBadContent) {
    std::optional<std::vector<int>> list;
    EXPECT_FALSE(PersistentData::Load("deep/er/list", list));
    PersistentData::Write("deep/er/list", std::vector{1, 2});
    EXPECT_EQ(PersistentData::Load("deep/er/list"), "[1,2]");
    EXPECT_TRUE(PersistentData::Load("deep/er/list", list) && list == (std::vector{1, 2}));
    // The file now reads [1,2]junk: it exists, so the load returns true, but the list filled just
    // above must be emptied.
    PersistentData::Append("deep/er/list", "junk");
    EXPECT_TRUE(PersistentData::Load("deep/er/list", list) && !list);

    // The same two letters behind the byte order marks of UTF-8, UTF-16 and UTF-32, the latter two
    // in both byte orders. The sv suffix keeps the zero bytes, at which a plain C string would
    // end. The little-endian UTF-32 mark begins with the UTF-16 one, so the longer must be tried
    // first.
    for (auto marked : {"\xEF\xBB\xBFhi"sv, "\xFF\xFEh\0i\0"sv, "\xFE\xFF\0h\0i"sv, "\xFF\xFE\0\0h\0\0\0i\0\0\0"sv,
                        "\0\0\xFE\xFF\0\0\0h\0\0\0i"sv}) {
        PersistentData::Write("marked", marked);
        EXPECT_EQ(PersistentData::Load("marked"), "hi") << marked.size() << " bytes";
    }
}

TEST(PersistentDataTest, AFolderIsDeletedWithAllItHoldsAndAMissingOneIsNoError) {
    PersistentData::Write("DLC/bundles/a", "a");
    PersistentData::Write("DLC/b", "b");
    PersistentData::Write("kept", "c");
    PersistentData::DeleteDirectory("DLC");
    EXPECT_FALSE(DirectoryExists(PersistentData::GetFullPath("DLC")));
    EXPECT_TRUE(PersistentData::Exists("kept"));
    EXPECT_NO_THROW(PersistentData::DeleteDirectory("DLC"));
}

TEST(PersistentDataTest, AStaleTemporaryFileIsIgnoredAndReplacedAndFoldersListOnlyFiles) {
    EXPECT_FALSE(PersistentData::Exists(""));
    PersistentData::Delete("missing");
    EXPECT_TRUE(PersistentData::GetFileList("nowhere").empty());

    PersistentData::Write("save", "kept");
    PersistentData::Write("save_tmp", "stale");
    EXPECT_EQ(PersistentData::Load("save"), "kept");
    PersistentData::Write("save", "new");
    EXPECT_EQ(PersistentData::Load("save"), "new");
    EXPECT_FALSE(PersistentData::Exists("save_tmp"));

    PersistentData::Write("inner/file", "x");
    EXPECT_THAT(PersistentData::GetFileList(""), testing::ElementsAre(PersistentData::GetFullPath("save")));
}

TEST(SerializerTest, IndentsWhatPersistentDataWritesCompactlyAndRefusesWhatIsNoJson) {
    const std::vector<int> list{1, 2};
    EXPECT_EQ(PersistentData::Serialize(list), "[1,2]");
    EXPECT_NE(Serializer::Serialize(list), "[1,2]");
    EXPECT_EQ(Serializer::Deserialize<std::vector<int>>(Serializer::Serialize(list)), list);
    // Starts with an element, so that finding it empty shows that a failed read clears the target
    // instead of leaving the old value.
    std::vector<int> read{5};
    for (const char* text : {"", "not json"}) {
        EXPECT_FALSE(Serializer::TryDeserialize(text, read)) << text;
        EXPECT_TRUE(read.empty());
        EXPECT_THROW(Serializer::Deserialize<std::vector<int>>(text), JsonError) << text;
    }
}

TEST(PersistentDataTest, StaysInsideItsRoot) {
    EXPECT_THROW(PersistentData::Write("../outside", "x"), ArgumentError);
    EXPECT_THROW(PersistentData::Delete("/etc/hostname"), ArgumentError);
    PersistentData::Write("mail/1", "x");
    // GetFileList returns full paths, and Delete takes this one because it lies inside the root,
    // unlike the absolute path above.
    PersistentData::Delete(PersistentData::GetFileList("mail").at(0).string());
    EXPECT_FALSE(PersistentData::Exists("mail/1"));
}

TEST(SettingsFileTest, ChangesAreSavedAtTheNextUpdateEvenIfNobodyHoldsIt) {
    const Path file = DataFolder() / "settings.json";
    {
        // This handle goes away with the block while its changes are still unsaved, so something
        // else must keep them until the update.
        const auto settings = SettingsFile::Create(file);
        settings->Set("volume", 0.5f);
        settings->Set("name", "Kara");
    }
    EXPECT_FALSE(FileExists(file));
    MainThreadDispatcher::Update(0);
    const auto settings = SettingsFile::Create(file);
    EXPECT_EQ(settings->Get("volume", 1.0f), 0.5f);
    EXPECT_EQ(settings->Get<String>("name", ""), "Kara");
    EXPECT_EQ(settings->Get("missing", 3), 3);
}

TEST(UnzipperTest, ExtractsEntriesButNoneThatClimbsOut) {
    const Path zip = DataFolder() / "package.zip", folder = DataFolder() / "out";
    WriteFile(zip, ZipArchive::Create({{"lists/ships", {1, 2}}, {"empty", {}}, {"../evil", {3}}}));
    const auto entries = Unzipper::UnzipToMemory(zip);
    EXPECT_EQ(entries.At("lists/ships"), (Bytes{1, 2}));
    EXPECT_FALSE(entries.Contains("ships")) << "a name keeps its folder";
    EXPECT_EQ(entries.At("empty"), Bytes{});
    EXPECT_THROW(Unzipper::Unzip(zip, folder), ArgumentError);
    EXPECT_FALSE(FileExists(DataFolder() / "evil"));
    // Extraction fails at the climbing entry, but what came before it stays on disk: this empty
    // file, whose digest is that of zero bytes, and lists/ships, which the copy at the end of the
    // test relies on.
    EXPECT_TRUE(MD5Checksum::CheckMD5(folder / "empty", "d41d8cd98f00b204e9800998ecf8427e"));

    WriteFile(zip, ZipArchive::Create({}));
    EXPECT_TRUE(Unzipper::UnzipToMemory(zip).empty());
    // Made by a tool that lets one name be stored twice.
    WriteFile(zip, *FromBase64(
                       "UEsDBBQAAAAAAAAAIQAb3wWlAQAAAAEAAAAFAAAAc2hpcHMBUEsDBBQAAAAAAAAAIQChjgw8AQAAAAEAAAAFAAAAc2hpcH"
                       "MCUEsBAhQDFAAAAAAAAAAhABvfBaUBAAAAAQAAAAUAAAAAAAAAAAAAAIABAAAAAHNoaXBzUEsBAhQDFAAAAAAAAAAh"
                       "AKGODDwBAAAAAQAAAAUAAAAAAAAAAAAAAIABJAAAAHNoaXBzUEsFBgAAAAACAAIAZgAAAEgAAAAAAA=="));
    EXPECT_THROW(Unzipper::UnzipToMemory(zip), FormatError) << "no partial map";
    // On disk the later of the two wins, as it does over a file already there.
    WriteFile(folder / "ships", "old");
    std::ifstream stream(zip, std::ios::binary);
    Unzipper::UnzipFromStream(stream, folder);
    EXPECT_EQ(ReadFile(folder / "ships"), Bytes{2});
    EXPECT_THROW(Unzipper::UnzipToMemory(DataFolder() / "missing.zip"), IoError);
    EXPECT_THROW(Unzipper::Unzip(DataFolder() / "missing.zip", DataFolder() / "never"), IoError);
    EXPECT_FALSE(FileExists(DataFolder() / "never"));

    FileUtils::DirectoryCopy(folder, DataFolder() / "copy", true, false);
    EXPECT_EQ(ReadFile(DataFolder() / "copy/lists/ships"), (Bytes{1, 2}));
}

TEST(FileUtilsTest, CopiesReadsAndRelatesPathsAsTheirRulesSay) {
    const Path root = DataFolder();
    WriteFile(root / "from/a.txt", "new");
    WriteFile(root / "from/deep/b.txt", "b");
    WriteFile(root / "to/a.txt", "old");
    // The third argument asks for subfolders and the fourth for overwriting. With both off, a.txt
    // stays as it was and deep is skipped.
    FileUtils::DirectoryCopy(root / "from", root / "to", false, false);
    EXPECT_EQ(ReadTextFile(root / "to/a.txt"), "old") << "kept without overwriting";
    EXPECT_FALSE(FileExists(root / "to/deep/b.txt"));
    FileUtils::DirectoryCopy(root / "from", root / "to", true, true);
    EXPECT_EQ(ReadTextFile(root / "to/a.txt"), "new");
    EXPECT_EQ(ReadTextFile(root / "to/deep/b.txt"), "b");
    try {
        FileUtils::DirectoryCopy(root / "nowhere", root / "to", true, true);
        ADD_FAILURE() << "a missing source is an error";
    } catch (const IoError& error) {
        EXPECT_THAT(error.what(), testing::StartsWith("Source directory does not exist or could not be found: "));
    }

    // The second path is the base. What follows its last slash counts as a file name and is
    // dropped, so this result starts from /data.
    EXPECT_EQ(FileUtils::GetRelativePath("/data/packs/ships.zip", "/data/manifest.json"), "packs/ships.zip");
    EXPECT_EQ(FileUtils::GetRelativePath("/data/packs/ships.zip", "/data/packs/"), "ships.zip");
    EXPECT_EQ(FileUtils::GetRelativePath("/data/ships.zip", "/data/packs/"), "../ships.zip");

    WriteFile(root / "lines.txt", "one\ntwo\n");
    std::ofstream stillOpen(root / "lines.txt", std::ios::app);
    // The flush moves the text out of the stream's buffer while the file stays open for writing.
    // The last line counts although no newline ends it.
    stillOpen << "three" << std::flush;
    EXPECT_THAT(FileUtils::WriteSafeReadAllLines(root / "lines.txt"), testing::ElementsAre("one", "two", "three"));
}

TEST(MD5ChecksumTest, MatchesTheLowerCaseDigestAndNothingElse) {
    const Path file = DataFolder() / "abc";
    WriteFile(file, Bytes{'a', 'b', 'c'});
    EXPECT_EQ(MD5Checksum::GetMD5(file), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(MD5Checksum::CheckMD5(file, "900150983cd24fb0d6963f7d28e17f72"));
    std::istringstream stream("abc");
    // Takes the "a", so the digest covers only "bc".
    stream.get();
    EXPECT_EQ(MD5Checksum::GetMD5(stream), "5360af35bde9ebd8f01f492dc059593c") << "what is left of a stream";
    for (const char* wrong : {"900150983CD24FB0D6963F7D28E17F72", "900150983cd24fb0d6963f7d28e17f73",
                              "900150983cd24fb0d6963f7d28e17f7", ""}) {
        EXPECT_FALSE(MD5Checksum::CheckMD5(file, wrong)) << wrong;
    }
}

TEST(VersionNumberTest, ParsesWhatFitsAVersionCode) {
    EXPECT_EQ(VersionNumber("1").ToString(), "1.0.0");
    EXPECT_EQ(VersionNumber("1.2.3.x"), VersionNumber(1, 2, 3));
    EXPECT_EQ(VersionNumber(" +1 .2"), VersionNumber(1, 2, 0));
    EXPECT_EQ(VersionNumber("1.2.3").GetHashCode(), VersionNumber(1, 2, 3).GetHashCode());
    // The code is major * 10,000,000 + minor * 10,000 + point, here 10,000,000 - 10,000, so a
    // negative minor part can pass. The next version is the largest that fits: 2,140,000,000 +
    // 7,480,000 + 3,647 = 2,147,483,647.
    EXPECT_EQ(VersionNumber("1.-1.0").ToInt(), 9'990'000);
    EXPECT_EQ(VersionNumber("214.748.3647").ToInt(), INT32_MAX);
    EXPECT_GT(VersionNumber("2.0.0"), VersionNumber("1.99.9999"));
    // Refused are parts that are no number, a minor part of 1,000, a point of 10,000, a total
    // above INT32_MAX (215 * 10,000,000) and a negative major part. A fourth part, as in "1.2.3.x"
    // above, is ignored.
    for (const char* bad : {"", "1.x", "1.1000.0", "1.0.10000", "215.0.0", "-1"}) {
        EXPECT_THROW(VersionNumber{bad}, OutOfRangeError) << bad;
    }
}

TEST(GameVersionManagerTest, TellsAnInstallFromAnUpdate) {
    // Returns the pair (fresh install, version changed) as seen after a restart. Tearing down the
    // globals makes the manager start again from the file; a null argument keeps the file that the
    // previous start left.
    auto restartWith = [](const char* file) {
        if (file) PersistentData::Write(GameVersionManager::kVersionFile, file);
        TearDownGlobals();
        // The language leaves open which of the two calls runs first, so neither answer may depend
        // on the other having been asked.
        return std::pair(GameVersionManager::IsFreshInstall(), GameVersionManager::DidVersionChange());
    };
    EXPECT_EQ(restartWith(nullptr), std::pair(true, false));
    EXPECT_EQ(restartWith(nullptr), std::pair(false, false));
    EXPECT_EQ(restartWith(R"({"Major":0,"Minor":0,"Point":1})"), std::pair(false, true));
    // 9999 is beyond 214, the highest major part that VersionNumber takes. Such a record counts as
    // no earlier install, like broken JSON or a missing part.
    EXPECT_EQ(restartWith(R"({"Major":9999,"Minor":0,"Point":1})"), std::pair(true, false));
    EXPECT_EQ(restartWith("{"), std::pair(true, false));
    EXPECT_EQ(restartWith(R"({"Major":0,"Minor":1})"), std::pair(true, false)) << "a version without its point";
}

TEST(PlayerPrefsUtilTest, ABooleanIsTrueOnlyForOneAndEveryWriteIsOnDiskAtOnce) {
    using Prefs = PlayerPrefsUtil;
    Prefs::SetValue("Volume", 2);
    EXPECT_FALSE(Prefs::GetValue("Volume", true));
    EXPECT_EQ(Prefs::GetInt("Volume"), 2);
    EXPECT_TRUE(Prefs::GetValue(Prefs::PlaySoundSetting, true)) << "absent, so its default";
    EXPECT_FALSE(Prefs::AcceptedTOS());

    Prefs::SetValue(Prefs::PlaySoundSetting, false);
    Prefs::SetAcceptedTOS(true);
    Prefs::SetValue("Scale", 1.5f);
    Prefs::SetValue("Name", "Zoë");
    // A second preferences object on the same file sees only what is on disk, as a process started
    // after a crash would.
    const auto afterCrash = Engine::MakeFilePreferences(DataFolder() / "device" / "preferences.json");
    EXPECT_EQ(afterCrash->GetInt(Prefs::PlaySoundSetting, -1), 0);
    EXPECT_EQ(afterCrash->GetInt(Prefs::AcceptedTOSSetting), 1);
    EXPECT_EQ(afterCrash->GetFloat("Scale"), 1.5f);
    EXPECT_EQ(afterCrash->GetString("Name"), "Zoë");

    Prefs::DeleteKey("Scale");
    EXPECT_EQ(Prefs::GetFloat("Scale"), 0.0f);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::AcceptedTOS());
    EXPECT_FALSE(Prefs::HasKey("Name"));
    EXPECT_EQ(Prefs::GetString("Name"), "");
    // Neither DeleteKey nor DeleteAll reached the file, so a process ending here would find the
    // old values at its next start.
    const auto afterDeleting = Engine::MakeFilePreferences(DataFolder() / "device" / "preferences.json");
    EXPECT_EQ(afterDeleting->GetFloat("Scale"), 1.5f) << "deleting does not save";
    EXPECT_EQ(afterDeleting->GetInt(Prefs::AcceptedTOSSetting), 1);
}

}  // namespace
}  // namespace Brask
