#pragma once

#include "core/type_registry.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"

namespace Brask::Engine::AssetTests {

BRASK_ENUM(Mood, Calm, Angry);

/// An asset with a few fields.
struct Palette : Asset {
    static void Describe(Fields<Palette>& fields) { fields.Add("Size", &Palette::Size).Add("Next", &Palette::Next); }

    int Size = 1;
    Ref<Palette> Next;
};

/// A component with a field of every sort.
struct Probe : Component {
    static void Describe(Fields<Probe>& fields) {
        fields.Base<Component>()
            .Add("Text", &Probe::Text)
            .Add("Size", &Probe::Size)
            .Add("Sound", &Probe::Sound)
            .Add("Feeling", &Probe::Feeling)
            .Add("Colors", &Probe::Colors)
            .Add("Item", &Probe::Item)
            .Add("Peer", &Probe::Peer);
    }

    String Text;
    float Size = 0;
    uint32_t Sound = 0;
    Mood Feeling = Mood::Calm;
    Ref<Palette> Colors;
    Ref<Probe> Item;
    WeakRef<Probe> Peer;
};

/// An engine without a display that knows the two classes above.
struct TestEngine {
    TestEngine() { ContentTypes().Add<Palette, Probe>(); }

    Runtime Loop{{.Display = DisplayMode::None}};
};

}  // namespace Brask::Engine::AssetTests
