#pragma once

#include <gtest/gtest.h>

#include "core/type_registry.h"
#include "engine/platform/input.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"
#include "support/log_capture.h"

namespace Brask {

/// A running engine on a stepped clock, with a 1280x720 null renderer unless a subclass asks for pixels. Like every
/// test it has an empty data folder of its own.
class EngineFixture : public testing::Test {
public:
    static constexpr double FrameSeconds = 1.0 / 60;

    /// Moves the clock on and runs a frame, `count` times.
    void StepFrames(int count = 1, double secondsEach = FrameSeconds);
    /// Runs frames until at least that much time has passed.
    void StepSeconds(double seconds, double secondsEach = FrameSeconds);
    /// Runs frames until the condition holds, and tells whether it did. It sleeps a little between frames, for the work
    /// of other threads, and gives up after that much real time.
    [[nodiscard]] bool StepUntil(const std::function<bool()>& condition, double realSeconds = 10);

    /// Loads a scene document additively.
    Ref<Engine::Scene> LoadScene(std::string_view json, Ref<Engine::IAssetResolver> assets = nullptr);

    // Mouse and keyboard input, with the frames that it takes to arrive. Positions are pixels from the bottom left.
    void PressMouse(const Vector2& position);
    void MoveMouse(const Vector2& position);
    void ReleaseMouse();
    void Click(const Vector2& position);
    void PressKey(Engine::Key key);
    void TypeText(String text);

    Engine::Runtime& GetRuntime() { return *m_runtime; }
    /// Stops the engine, tears the globals down and starts a new engine. The data folder stays.
    void RestartEngine();

protected:
    explicit EngineFixture(Engine::RuntimeOptions options = {.Display = Engine::DisplayMode::None});
    ~EngineFixture() override;

private:
    Engine::RuntimeOptions m_options;
    std::optional<Engine::Runtime> m_runtime;
};

}  // namespace Brask
