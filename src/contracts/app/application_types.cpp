/*
 * Forwards the frame rate and sleep timeout to the engine, skipping a value equal to the last one
 * sent. The record is global, so all callers share it.
 */
#include "contracts/app/application_types.h"

#include <climits>

#include "core/global.h"
#include "engine/platform/screen.h"
#include "engine/scene/time.h"

namespace Brask {
namespace {

/// The values last handed to the engine, for this run.
struct HandedOver {
    // INT_MIN marks that nothing was sent yet, so a first 30 differs and goes through.
    int TargetFrameRate = INT_MIN;
    int SleepTimeout = INT_MIN;
};

}  // namespace

void ApplicationEngineSettings::SetTargetFrameRate(int framesPerSecond) {
    int& last = Global<HandedOver>::Get().TargetFrameRate;
    if (last == framesPerSecond) return;
    last = framesPerSecond;
    Engine::Time::SetTargetFrameRate(framesPerSecond);
}

void ApplicationEngineSettings::SetSleepTimeout(int timeout) {
    int& last = Global<HandedOver>::Get().SleepTimeout;
    if (last == timeout) return;
    last = timeout;
    Engine::Screen::SetSleepTimeout(timeout);
}

}  // namespace Brask
