/*
 * Checks the device helpers: the text made for a support ticket, the disk space limits and the
 * user agent string. The settings and the device status are process-wide, so the tests set the
 * values they depend on before asking. The space limits are probed at the boundary itself, since
 * the comparison is strict.
 */
#include <gmock/gmock.h>

#include "core/global.h"
#include "engine/platform/device.h"
#include "foundation/device/disk_space_utils.h"
#include "foundation/device/user_agent.h"
#include "foundation/settings/brask_build_settings.h"
#include "foundation/util/zazor.h"

namespace Brask {
namespace {

TEST(ZazorTest, EncryptsAsTheSupportPageExpects) {
    auto& settings = *(Global<Ref<BraskBuildSettings>>::Get() = Make<BraskBuildSettings>());
    // Settings without a secret and a salt must raise an error and not yield a text.
    EXPECT_THROW(ZazorUtil::EncryptJSON({}), InvalidOperationError);

    // The expected texts were made with the openssl command.
    settings.SupportTicketSecret = "passphrase";
    settings.SupportTicketSalt = "0102030405060708";
    EXPECT_EQ(ZazorUtil::EncryptJSON({}), "7Ebvvln0FYs=");
    EXPECT_EQ(ZazorUtil::EncryptJSON({{"name", "Zoë\n"}, {"id", "7"}}), "A86msIx+nSbvayOkVpeEGkpr/MPgArv956nqXPozvDg=");
}

// The minimum holds the buffer, and the buffer is kept free on top of it: 125 MiB and 25 more.
TEST(DiskSpaceUtilsTest, NeedsMoreThanTheMinimumAndTheBufferOnTopOfIt) {
    auto& device = Engine::Device::Status();
    device.SetAvailableDiskSpace(157'286'400);
    EXPECT_FALSE(DiskSpaceUtils::HasMinimumRequiredSpace());
    EXPECT_FALSE(DiskSpaceUtils::HasSpaceForDownload(0, 0));
    // A download of known size is measured against its own need plus the buffer, so 1000 bytes fit
    // where the general minimum is not met.
    EXPECT_TRUE(DiskSpaceUtils::HasSpaceForDownload(1000, 0));
    device.SetAvailableDiskSpace(157'286'401);
    EXPECT_TRUE(DiskSpaceUtils::HasMinimumRequiredSpace());
    EXPECT_TRUE(DiskSpaceUtils::HasSpaceForDownload(0, 0));
}

// The check as the game starts comes before the configuration, so the initial sizes hold then, whatever an earlier
// run's configuration asked for.
TEST(DiskSpaceUtilsTest, AsksForWhatTheConfigurationSaysOnlyOnceItIsLoaded) {
    constexpr int64_t MiB = 1 << 20;
    auto& device = Engine::Device::Status();
    DiskSpaceUtils::SetConfiguredSpace(50 * MiB, 10 * MiB);
    device.SetAvailableDiskSpace(70 * MiB);
    // The minimum is 50 + 10 MiB with another 10 on top. Exactly 70 MiB is not more than that, so
    // it still fails.
    EXPECT_FALSE(DiskSpaceUtils::HasMinimumRequiredSpace());
    EXPECT_FALSE(DiskSpaceUtils::HasSpaceForDownload(0, 0));
    device.SetAvailableDiskSpace(77 * MiB);
    EXPECT_TRUE(DiskSpaceUtils::HasMinimumRequiredSpace());
    EXPECT_TRUE(DiskSpaceUtils::HasSpaceForDownload(0, 0));
    EXPECT_TRUE(DiskSpaceUtils::HasSpaceForDownload(60 * MiB, 6 * MiB));
    // With the buffer the need is 60 + 7 + 10 = 77 MiB, exactly what is free. One MiB less, as in
    // the line above, leaves room.
    EXPECT_FALSE(DiskSpaceUtils::HasSpaceForDownload(60 * MiB, 7 * MiB));

    device.SetAvailableDiskSpace(std::nullopt);
    TearDownGlobals();
    // The status is fetched anew because the reference taken earlier belongs to the globals that
    // were just torn down.
    Engine::Device::Status().SetAvailableDiskSpace(157'286'400);
    EXPECT_FALSE(DiskSpaceUtils::HasMinimumRequiredSpace()) << "after a restart";
    Engine::Device::Status().SetAvailableDiskSpace(157'286'401);
    EXPECT_TRUE(DiskSpaceUtils::HasMinimumRequiredSpace());
    Engine::Device::Status().SetAvailableDiskSpace(std::nullopt);
}

TEST(UserAgentTest, ListsItsValuesUnescaped) {
    const UserAgent agent{
        .DeviceModel = "A&B", .Os = "android", .NumCores = 8, .ScreenHeight = 2000, .GooglePlayEnabled = true};
    // Fields left unset still appear, as empty text, 0 or False, and the ampersand in the model
    // name is written as it is.
    EXPECT_EQ(agent.ToString(),
              "model=A&B&os=android&osversion=&cv=&cnc=8&cmxf=0&cmem=0&gname=&gtype=&gmem=0&width=0&height=2000"
              "&platform=&gc=False&gp=True");
}

}  // namespace
}  // namespace Brask
