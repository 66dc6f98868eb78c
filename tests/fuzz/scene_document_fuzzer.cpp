// Feeds arbitrary text to the scene loader, which may refuse it but must never misbehave, and then copies, animates and
// draws whatever it built.

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"

using namespace Brask;
using namespace Brask::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineLog::SetPrinting(false);
    Clock::UseStepped(DateTime::UnixEpoch());
    try {
        Runtime runtime({.Display = DisplayMode::None});
        const auto scene = Scenes::Load(SceneDocument::Parse("Fuzzed", AsText({data, size})), LoadSceneMode::Single);
        if (!scene->Roots().empty()) Instantiate(scene->Roots().front());
        for (int frame = 0; frame < 4; ++frame) {
            Clock::Step(0.3);
            runtime.RunFrame();
        }
    } catch (const Error&) {
        // Refused, as it should be.
    }
    TearDownGlobals();
    return 0;
}
