/*
 * Times a canvas frame after 0, 10 or 1000 of its labels were given new text directly. One frame
 * runs before the timing, so that the column's first frame is not counted.
 */
#include <benchmark/benchmark.h>

#include "core/global.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/layout_groups.h"
#include "engine/runtime.h"

namespace Brask::Engine {
namespace {

constexpr int LabelCount = 1000;

/// One frame of a column of number labels of which some changed: the canvas's own share, without models or binders.
void CanvasLabels(benchmark::State& state) {
    {
        Runtime runtime({.Display = DisplayMode::None});
        const Ref<SceneObject> column = SceneObject::Create("Canvas");
        column->AddComponent<Canvas>();
        column->AddComponent<VerticalLayoutGroup>();
        std::vector<Ref<CanvasText>> labels;
        for (int i = 0; i < LabelCount; ++i) {
            labels.push_back(SceneObject::Create("Label", column)->AddComponent<CanvasText>());
            labels.back()->SetText("100000");
        }
        runtime.RunFrame();

        int change = 0;
        for (auto _ : state) {
            for (int i = 0; i < state.range(0); ++i, ++change) {
                // The value stays between 100001 and 999999: when `change` is 899999, label 999
                // gets 100001 again. The formatted text is a temporary that lives until the call
                // ends.
                labels[change % LabelCount]->SetText(fmt::format_int(100001 + change % 899999).c_str());
            }
            runtime.RunFrame();
        }
    }
    TearDownGlobals();
}
BENCHMARK(CanvasLabels)->Arg(0)->Arg(10)->Arg(LabelCount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Brask::Engine
