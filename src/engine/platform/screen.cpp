/*
 * Keeps the screen's size, density and sleep settings as process state that can be read with or
 * without a window. Setters pass their request on to an open window, and the window reports its
 * real size and density back.
 */
#include "engine/platform/screen.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/platform/window.h"

namespace Brask::Engine {
namespace {

struct ScreenState {
    int Width = WindowOptions().Width;
    int Height = WindowOptions().Height;
    float Dpi = 0;
    int SleepTimeout = Screen::SystemSleepTimeout;
    bool AutoRotation = true;
};

ScreenState& State() {
    return Global<ScreenState>::Get();
}

}  // namespace

int Screen::Width() {
    return State().Width;
}

int Screen::Height() {
    return State().Height;
}

float Screen::Dpi() {
    return State().Dpi;
}

void Screen::SetResolution(int width, int height) {
    Window* window = Window::Instance();
    // With a window the requested size is not stored here; `Window::Resize` reports the size that
    // the window really has.
    window ? window->Resize(width, height) : ReportSize(width, height);
}

void Screen::ReportSize(int width, int height) {
    ScreenState& state = State();
    // Dropping these keeps both sides above zero, as they start from the defaults of
    // `WindowOptions`.
    if (width <= 0 || height <= 0 || (width == state.Width && height == state.Height)) return;
    state.Width = width;
    state.Height = height;
}

void Screen::ReportDpi(float dpi) {
    State().Dpi = dpi;
}

int Screen::SleepTimeout() {
    return State().SleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
    State().SleepTimeout = timeout;
    if (Window* window = Window::Instance()) window->SetKeepAwake(timeout == NeverSleep);
}

bool Screen::AutoRotation() {
    return State().AutoRotation;
}

void Screen::SetAutoRotation(bool allowed) {
    State().AutoRotation = allowed;
}

}  // namespace Brask::Engine
