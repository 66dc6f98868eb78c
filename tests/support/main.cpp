#include <gmock/gmock.h>

#include <cstdlib>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/files.h"
#include "core/global.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

/// Gives every test a data folder of its own, the system clock and no globals left by the one before.
class Isolation final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { SetDataFolder(m_folder.emplace().Root()); }
    void OnTestEnd(const testing::TestInfo&) override {
        TearDownGlobals();
        Clock::UseSystem();
        m_folder.reset();
    }

    std::optional<TempFolder> m_folder;
};

}  // namespace
}  // namespace Brask

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Brask::EngineLog::SetPrinting(std::getenv("BRASK_TEST_LOG") != nullptr);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new Brask::Isolation);
    return RUN_ALL_TESTS();
}
