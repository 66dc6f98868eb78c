#pragma once

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "foundation/binding/ui_data_key.h"
#include "services/game/audio/brask_sound.h"

namespace Brask {

/// A setting that, while it is not set, leaves the template's own look in place. A missing element is skipped.
struct FrameletOptional {
    bool IsSet = false;
};

/// A setting that also shows or hides its element.
struct FrameletOptionalEnable : FrameletOptional {
    bool Enabled = true;
};

BRASK_ENUM(OptionalTextType, DataKey, StringId);

/// A label's text: a model's, or a translation.
struct OptionalText : FrameletOptionalEnable {
    static void Describe(Fields<OptionalText>& fields);
    void Apply(const Ref<Engine::CanvasText>& text) const;

    OptionalTextType TextType = OptionalTextType::DataKey;
    String StringId = "";
    UIDataKeyRoot DataKey;
};

BRASK_ENUM(OptionalSpriteType, DataKey, Sprite);

/// An image's sprite: a model's, or a fixed one.
struct OptionalSprite : FrameletOptionalEnable {
    static void Describe(Fields<OptionalSprite>& fields);
    void Apply(const Ref<Engine::CanvasImage>& image) const;

    OptionalSpriteType SpriteType = OptionalSpriteType::DataKey;
    Ref<Engine::Sprite> Sprite;
    UIDataKeyRoot DataKey;
};

/// A label's alignment.
struct OptionalAlignment : FrameletOptional {
    static void Describe(Fields<OptionalAlignment>& fields);
    void Apply(const Ref<Engine::CanvasText>& text) const;

    Engine::Alignment Alignment = Engine::Alignment::MiddleCenter;
};

/// A button's sound.
struct OptionalSound : FrameletOptional {
    static void Describe(Fields<OptionalSound>& fields);

    Ref<BraskSound> Value;
};

}  // namespace Brask
