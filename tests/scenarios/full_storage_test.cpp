#include <gmock/gmock.h>

#include "contracts/services/i_local_player_service.h"
#include "engine/canvas/canvas_text.h"
#include "engine/platform/device.h"
#include "foundation/service_context.h"
#include "support/game/game_scenario.h"

namespace Brask {

/// A player whose phone has run out of room: the game says so, as it does on a first start, and once room is made
/// the player is back where they were.
class FullStorage : public GameScenario {
protected:
    void Configure(ApplicationOptions&) override {
        if (m_freeSpace) Engine::Device::Status().SetAvailableDiskSpace(m_freeSpace);
        if (m_offline) Engine::Device::Status().SetNetwork({.Wifi = false});
    }

    void SignUpAndEnter(const String& name) {
        Start();
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode(name, "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    }

    static String BoxText() {
        const auto text = UiDriver::Find<Engine::CanvasText>("GenericMessageBox/Message");
        return text ? text->Text() : String();
    }

    static String PlayerName() { return Services().GetProvider<ILocalPlayerService>()->PlayerName(); }

    std::optional<int64_t> m_freeSpace;
    bool m_offline = false;
};

namespace {

constexpr const char* NoRoom = "There is not enough free storage. Make some room and try again.";

TEST_F(FullStorage, ASignedInPlayerOnAFullDeviceIsToldAndLosesNothing) {
    SignUpAndEnter("Wren");
    const EntityId playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
    Close();

    m_freeSpace = 0;
    ASSERT_NO_THROW(Start()) << Log();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(BoxText(), NoRoom);
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << "asked again while the device is full; " << Log();
    EXPECT_EQ(BoxText(), NoRoom);

    Engine::Device::Status().SetAvailableDiskSpace(std::nullopt);
    Tap(MessageBoxButton);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId(), playerId);
    EXPECT_EQ(PlayerName(), "Wren");
}

// The room is looked at before the server's configuration arrives, so the initial sizes hold then, though the dev
// server asks for only 50 MiB and 10 more in reserve.
TEST_F(FullStorage, TheRoomAskedForAtTheStartIsTheInitialOneWhateverTheServerAskedForBefore) {
    SignUpAndEnter("Wren");
    Close();

    m_freeSpace = 77 << 20;
    Start();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(BoxText(), NoRoom);

    Engine::Device::Status().SetAvailableDiskSpace(157'286'401);
    Tap(MessageBoxButton);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    EXPECT_FALSE(CanSee(MessageBoxButton)) << BoxText();
    Engine::Device::Status().SetAvailableDiskSpace(std::nullopt);
}

// The room is looked at first, so a phone that is both full and off the network is told what it can mend itself.
TEST_F(FullStorage, AFullDeviceOffTheNetworkHearsOfItsRoomFirst) {
    m_freeSpace = 0;
    m_offline = true;
    Start();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(BoxText(), NoRoom);

    Engine::Device::Status().SetAvailableDiskSpace(std::nullopt);
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(BoxText(), "There is no network connection.");

    Engine::Device::Status().SetNetwork({});
    Tap(MessageBoxButton);
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
}

}  // namespace
}  // namespace Brask
