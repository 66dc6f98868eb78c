/*
 * Drives an engine by hand: every frame is a step of the stepped clock followed by one run of the
 * runtime. The input helpers post their events and then run frames, so a test can look at the
 * effect as soon as they return. The runtime sits in an optional, which lets a restart destroy it
 * and build another from the same options.
 */
#include "support/engine_fixture.h"

#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/global.h"
#include "core/numbers.h"

namespace Brask {

using namespace Engine;

EngineFixture::EngineFixture(RuntimeOptions options) : m_options(std::move(options)) {
    // The clock is set before the runtime exists, so that the engine starts at the same fixed time
    // in each run.
    Clock::UseStepped(DateTime(2030, 1, 1, 12, 0, 0));
    m_runtime.emplace(m_options);
}

EngineFixture::~EngineFixture() = default;

void EngineFixture::StepFrames(int count, double secondsEach) {
    for (int frame = 0; frame < count; ++frame) {
        Clock::Step(secondsEach);
        m_runtime->RunFrame();
    }
}

void EngineFixture::StepSeconds(double seconds, double secondsEach) {
    // Rounds up to whole frames: 0.25 seconds in steps of 0.1 gives 3 frames, thus 0.3 seconds.
    StepFrames(CeilToInt(seconds / secondsEach), secondsEach);
}

bool EngineFixture::StepUntil(const std::function<bool()>& condition, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!condition()) {
        // Measured on the real clock, as the stepped one moves only with the frames. The condition
        // is tested first, so one that holds at once runs no frame, and one met by the last frame
        // still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        StepFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Ref<Scene> EngineFixture::LoadScene(std::string_view json, Ref<IAssetResolver> assets) {
    return Scenes::Load(SceneDocument::Parse("Test", json, std::move(assets)), LoadSceneMode::Additive);
}

void EngineFixture::PressMouse(const Vector2& position) {
    // The button event carries no position, so the move has to be posted before it.
    Input::Post(MouseMoveEvent{position});
    Input::Post(MouseButtonEvent{MouseButton::Left, true});
    StepFrames();
}

void EngineFixture::MoveMouse(const Vector2& position) {
    Input::Post(MouseMoveEvent{position});
    StepFrames();
}

void EngineFixture::ReleaseMouse() {
    Input::Post(MouseButtonEvent{MouseButton::Left, false});
    StepFrames();
}

void EngineFixture::Click(const Vector2& position) {
    PressMouse(position);
    ReleaseMouse();
}

void EngineFixture::PressKey(Key key) {
    // Down and up each get a frame, so a key press takes two.
    for (const bool isDown : {true, false}) {
        Input::Post(KeyEvent{key, isDown});
        StepFrames();
    }
}

void EngineFixture::TypeText(String text) {
    Input::Post(TextEvent{std::move(text)});
    StepFrames();
}

void EngineFixture::RestartEngine() {
    // The old runtime is destroyed before the globals are torn down, and the new one is built only
    // afterwards.
    m_runtime.reset();
    TearDownGlobals();
    m_runtime.emplace(m_options);
}

}  // namespace Brask
