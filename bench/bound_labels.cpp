/*
 * Measures a frame in which 0, 10 or all 1000 labels get a new number through their data binding.
 * The setup registers a data service and its provider, gives each label a model under a key of its
 * own, and runs one frame before the timing. Each measured pass then sets the models, updates the
 * service and runs the frame, in that order.
 */
#include <benchmark/benchmark.h>

#include "core/global.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/layout_groups.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/text_binders.h"

namespace Brask {
namespace {

constexpr int LabelCount = 1000;

/// A column of labels, each bound to a number of its own.
std::vector<Ref<IntModel>> MakeBoundLabels(UIDataProviderBase& provider) {
    const auto column = Engine::SceneObject::Create("Canvas");
    column->AddComponent<Engine::Canvas>();
    column->AddComponent<Engine::VerticalLayoutGroup>();
    std::vector<Ref<IntModel>> numbers;
    for (int i = 0; i < LabelCount; ++i) {
        numbers.push_back(provider.Add<IntModel>(fmt::format("Number{}", i), 100000));
        const auto label = Engine::SceneObject::Create("Label", column);
        label->AddComponent<Engine::CanvasText>();
        label->AddComponent<LabelBinder>()->DataKey = UIDataKeyRoot::FromNames({numbers.back()->Name()});
    }
    return numbers;
}

/// One frame of bound number labels of which some changed: models, binders, layout and meshes.
void BoundLabels(benchmark::State& state) {
    {
        Engine::Runtime runtime({.Display = Engine::DisplayMode::None});
        const auto services = Make<ServiceContext>();
        const auto data = services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        const auto provider = Make<UIDataProviderBase>();
        data->AddDataProvider(provider);
        BraskBinderUtils::SetUiServiceContext(services);
        const auto numbers = MakeBoundLabels(*provider);
        runtime.RunFrame();
        // The last label's model must have exactly one binder after the first frame; otherwise the
        // loop would time changes that reach no label.
        if (numbers.back()->BinderCount() != 1) state.SkipWithError("The labels did not bind");

        int change = 0;
        for (auto _ : state) {
            // Values run from 100001 to 999000, six digits throughout. As 899000 is a multiple of
            // 1000, the walk over the labels carries on unbroken when `change` returns to 0.
            for (int i = 0; i < state.range(0); ++i, change = (change + 1) % 899'000) {
                numbers[change % LabelCount]->SetValue(100001 + change);
            }
            data->Update();
            runtime.RunFrame();
        }
    }
    TearDownGlobals();
}
BENCHMARK(BoundLabels)->Arg(0)->Arg(10)->Arg(LabelCount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Brask
