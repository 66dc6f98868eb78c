#include <fuzzer/FuzzedDataProvider.h>

#include "engine/text/text_layout.h"

using namespace Brask;
using namespace Brask::Engine;

// Names and chat lines come from other players: any bytes must shape, break and answer for carets and links.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TextFormat format;
    format.Style = static_cast<FontStyle>(input.ConsumeIntegral<uint16_t>());
    format.Align = static_cast<Alignment>(input.ConsumeIntegral<uint8_t>());
    format.Overflow = static_cast<TextOverflow>(input.ConsumeIntegralInRange(0, 2));
    format.WordWrap = input.ConsumeBool();
    format.Markup = true;
    const Rect box{0, 0, input.ConsumeFloatingPointInRange(-10.f, 300.f),
                   input.ConsumeFloatingPointInRange(-10.f, 300.f)};

    TextLayout layout;
    layout.Shape(input.ConsumeRemainingBytesAsString(), format);
    layout.Arrange(box, format);
    layout.LinkAt(box.Center());
    layout.CaretRect(layout.CaretAt(box.Center()));
    return 0;
}
