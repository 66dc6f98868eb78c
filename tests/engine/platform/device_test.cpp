/*
 * Tests the Device services against real files in the data folder, from preferences and sealed
 * text to notifications and the crash journal. Several tests call TearDownGlobals to play the end
 * of a run: whatever the next Device call still knows must have been stored. Others open a second
 * store on the same file, or on another one, to compare what it finds.
 */
#include "engine/platform/device.h"

#include <gmock/gmock.h>

#include "core/clock.h"
#include "engine/platform/desktop/desktop_services.h"
#include "support/log_capture.h"
#include "support/pump.h"

namespace Brask::Engine {
namespace {

using std::filesystem::perms;
using testing::ElementsAre;

Path DeviceFile(std::string_view name) {
    return DataFolder() / "device" / name;
}

TEST(DeviceTest, PreferencesKeepTheirKindAcrossRuns) {
    IPreferences& preferences = Device::Preferences();
    preferences.SetInt("count", 2);
    preferences.SetInt("volume", 2);
    // Setting a key again replaces its kind as well as its value, so GetInt below falls back to
    // its default of -1.
    preferences.SetFloat("volume", 2);
    preferences.SetString("name", "Zoë");
    preferences.Save();
    // Deleted after Save, so a second store reading the file now still finds "name", as it would
    // after a crash.
    preferences.DeleteKey("name");

    const auto afterCrash = MakeFilePreferences(DeviceFile("preferences.json"));
    EXPECT_EQ(afterCrash->GetInt("count"), 2);
    EXPECT_EQ(afterCrash->GetFloat("volume"), 2);
    EXPECT_EQ(afterCrash->GetInt("volume", -1), -1);
    EXPECT_EQ(afterCrash->GetString("name"), "Zoë");

    // An orderly end writes the deletion too, without another call to Save.
    TearDownGlobals();
    EXPECT_FALSE(Device::Preferences().HasKey("name"));
}

TEST(DeviceTest, DamagedOrUnwritablePreferencesAreLoggedAndDoNotStopTheGame) {
    const LogCapture log;
    // JSON that breaks off in the middle, written before this test first asks for the preferences.
    WriteFile(DeviceFile("preferences.json"), "{\"count\": ");
    EXPECT_EQ(Device::Preferences().GetInt("count", 7), 7);
    EXPECT_TRUE(log.Contains("preferences.json"));

    // A path below a regular file cannot be created, so Save has to fail here.
    const auto unwritable = MakeFilePreferences(DeviceFile("preferences.json") / "below_a_file");
    unwritable->SetInt("count", 1);
    unwritable->Save();
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(DeviceTest, SecretsOpenOnlyUnalteredAndUnderTheSameKey) {
    const String sealed = Device::KeyStore().SealText("token");
    Bytes altered = Device::KeyStore().Seal(AsBytes("token"));
    // One flipped bit in the last byte must be enough for Open to refuse the whole.
    altered.back() ^= 1;
    EXPECT_EQ(std::filesystem::status(DeviceFile("install.key")).permissions(), perms::owner_read | perms::owner_write);

    TearDownGlobals();
    EXPECT_EQ(Device::KeyStore().OpenText(sealed), "token");
    EXPECT_FALSE(Device::KeyStore().Open(altered));
    EXPECT_FALSE(Device::KeyStore().OpenText("not base64!"));

    const auto other = MakeFileKeyStore(DeviceFile("other.key"));
    // Sealing once puts the other store's own key to use, so the refusal below comes from a
    // different key and not from a lack of one.
    other->Seal({});
    EXPECT_FALSE(other->OpenText(sealed));
}

TEST(DeviceTest, DescribesTheMachine) {
    const DeviceDescription first = Device::Description();
    EXPECT_GT(first.ProcessorCount, 0);
    EXPECT_GT(first.SystemMemoryMB, 0);
    TearDownGlobals();
    EXPECT_EQ(Device::Description().UniqueIdentifier, first.UniqueIdentifier);

    // The folder does not exist, so the answer has to come from the disk that would hold it.
    const DiskSpace disk = Device::Status().Disk((DataFolder() / "not/made/yet").string());
    EXPECT_GT(disk.Available, 0);
    // Not an equality, since a file system may hold back space that is neither free to the user
    // nor in use.
    EXPECT_GE(disk.Total, disk.Available + disk.Busy);
}

TEST(DeviceTest, OpensWebAddressesAsOneArgumentAndNothingElse) {
    const Path browser = DataFolder() / "browser";
    const Path opened = DataFolder() / "opened";
    // Ends each argument with "|", so a single "|" in the result proves a single argument. Writing
    // to a temporary file and renaming it means that `opened` is complete as soon as it exists.
    WriteFile(browser, fmt::format("#!/bin/sh\nprintf '%s|' \"$@\" > {0}.tmp && mv {0}.tmp {0}\n", opened.string()));
    std::filesystem::permissions(browser, perms::owner_all);
    const auto opener = MakeUrlOpener(browser.string());

    // "--help" would reach the browser as an option, and the fourth address has a web scheme but
    // is refused for its line break.
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a\nb", ""}) {
        EXPECT_FALSE(opener->Open(url)) << url;
    }
    // A shell would expand or split this address. It must arrive unchanged, as one argument.
    ASSERT_TRUE(opener->Open("https://example.org/?a=$(id); b"));
    ASSERT_TRUE(PumpUntil([&] { return FileExists(opened); }));
    EXPECT_EQ(ReadTextFile(opened), "https://example.org/?a=$(id); b|");
    EXPECT_FALSE(MakeUrlOpener("no-such-program")->Open("https://example.org"));
}

TEST(DeviceTest, NotificationsOutliveTheRunAndAreCancelledByIdAndTag) {
    Clock::UseStepped(DateTime(2030, 1, 1));
    const auto schedule = [](int id, const char* tag, const char* body, int seconds) {
        Device::Notifications().Schedule(
            {.Id = id, .Tag = tag, .Body = body, .DueUtc = Clock::UtcNow().AddSeconds(seconds)});
    };
    const auto bodies = [] {
        std::vector<String> result;
        for (const auto& each : Device::Notifications().Scheduled()) result.push_back(each.Body);
        return result;
    };
    schedule(1, "ann", "replaced", 10);
    // The same id and tag replace the earlier notification, while id 1 under "bob" is a separate
    // one.
    schedule(1, "ann", "soon", 10);
    schedule(2, "ann", "later", 100);
    schedule(1, "bob", "other", 10);

    TearDownGlobals();
    Clock::Step(50);
    EXPECT_THAT(bodies(), ElementsAre("soon", "later", "other"));
    // After 50 seconds "soon" and "other", due at 10, have expired but are still listed. Only
    // "soon" carries the tag "ann", and "later" is not due until 100.
    Device::Notifications().ClearExpired("ann");
    // Matches nothing, because id 2 belongs to "ann".
    Device::Notifications().Cancel(2, "bob");
    EXPECT_THAT(bodies(), ElementsAre("later", "other"));
    Device::Notifications().CancelWithTag("ann");
    EXPECT_THAT(bodies(), ElementsAre("other"));
}

TEST(DeviceTest, AchievementsNeverGoBackAndUnlockAtTheLastStep) {
    Device::Achievements().SetProgress("builder", 0.5f);
    // Half of the progress is 50 of 100 steps, so 10 would be a step back and is ignored. A
    // progress of 3 is later capped at 100 steps.
    Device::Achievements().SetSteps("builder", 10);
    TearDownGlobals();
    EXPECT_EQ(Device::Achievements().All().at(0).CurrentSteps, 50);
    Device::Achievements().SetProgress("builder", 3);
    EXPECT_EQ(Device::Achievements().All().at(0).CurrentSteps, 100);
    EXPECT_EQ(Device::Achievements().All().at(0).State, AchievementState::Unlocked);
}

TEST(DeviceTest, TheCrashReporterKeepsNothingUntilStartedAndStaysBounded) {
    const Path journal = DeviceFile("crash_report.log");
    Device::CrashReporter().Log("private");
    EXPECT_FALSE(FileExists(journal));

    Device::CrashReporter().Start();
    Device::CrashReporter().SetKeyValue("galaxy", "one");
    // 2000 entries of over 500 characters make more than 1,000,000, twice the limit checked below.
    // Old entries must go, yet the newest one and the key set before them all must remain.
    for (int i = 0; i < 2000; ++i) Device::CrashReporter().Log(std::string(500, '.') + std::to_string(i));
    EXPECT_LT(FileSize(journal), 500'000);
    EXPECT_THAT(ReadTextFile(journal).Str(),
                testing::AllOf(testing::HasSubstr("galaxy = one"), testing::EndsWith("1999\n")));
}

}  // namespace
}  // namespace Brask::Engine
