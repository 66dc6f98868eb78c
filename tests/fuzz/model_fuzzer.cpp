// Feeds arbitrary bytes to the model reader, which may refuse them but must never misbehave, and then builds scene
// objects from whatever it read and draws them. Seed its corpus with the models of tests/engine/render/models/.

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/assets/model.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"

using namespace Brask;
using namespace Brask::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EngineLog::SetPrinting(false);
    Ref<Model> model;
    try {
        model = Model::Load({data, size}, "fuzzed");
    } catch (const Error&) {
        // Refused, as it should be.
        return 0;
    }
    // What was read must hold together: every index names a vertex, and every node's parent comes before it.
    for (const auto& mesh : model->Meshes()) {
        if (mesh->ValidIndices().size() != mesh->Triangles().size()) __builtin_trap();
    }
    for (size_t i = 0; i < model->Nodes().size(); ++i) {
        if (model->Nodes()[i].Parent >= static_cast<int>(i)) __builtin_trap();
    }
    Clock::UseStepped(DateTime::UnixEpoch());
    {
        Runtime runtime({.Display = DisplayMode::None});
        model->Instantiate();
        Clock::Step(0.1);
        runtime.RunFrame();
    }
    TearDownGlobals();
    return 0;
}
