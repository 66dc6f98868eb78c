/*
 * Provides a component that records its hooks as text and a test fixture that creates such
 * components. The hooks lead to one method, which writes to the journal and then runs the planned
 * action, so tests can both observe a hook and act within it.
 */
#pragma once

#include <gmock/gmock.h>

#include "core/global.h"
#include "support/engine_fixture.h"

namespace Brask::Engine {

/// Writes "<object>.<hook>" to a shared journal, and then does what a test has planned for that hook.
class Probe : public Component {
public:
    // Test documents use these strings as field names, so renaming one breaks them. Plans is left
    // out and can be set from code alone.
    static void Describe(Fields<Probe>& fields) {
        fields.Base<Component>()
            .Add("Number", &Probe::Number)
            .Add("Other", &Probe::Other)
            .Add("Weak", &Probe::Weak)
            .Add("Objects", &Probe::Objects)
            .Method("Note", &Probe::Note);
    }

    /// What was noted since the last call, separated by spaces.
    static String Journal() { return Join(" ", std::exchange(Global<std::vector<String>, Probe>::Get(), {})); }

    void Note(std::string_view hook) {
        // Written before the plan runs, so the entry survives a throwing plan and precedes
        // whatever the plan causes. Without a plan, nothing more happens.
        Global<std::vector<String>, Probe>::Get().push_back(Name() + '.' + hook);
        Plans.GetOrDefault(hook)(*this);
    }

    // Keyed by the word passed to Note, such as "frame".
    Map<String, Delegate<void(Probe&)>> Plans;
    int Number = 0;
    Ref<Probe> Other;
    WeakRef<Probe> Weak;
    std::vector<Ref<SceneObject>> Objects;

private:
    void OnWake() override { Note("wake"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnPauseChanged(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnQuitting() override { Note("quit"); }
    void OnParentChanged() override { Note("parent"); }
    void OnBecameVisible() override { Note("visible"); }
};

class ProbeFixture : public EngineFixture {
protected:
    // Lets documents name the type "Probe".
    ProbeFixture() { ContentTypes().Add<Probe>(); }

    /// Leaves the journal empty.
    static Ref<Probe> MakeProbe(String name, const Ref<Probe>& parent = nullptr) {
        auto probe = SceneObject::Create(name, parent ? parent->GetSceneObject() : nullptr)->AddComponent<Probe>();
        // Drops the wake and enable entries, and whatever other probes had noted before.
        Probe::Journal();
        return probe;
    }
};

}  // namespace Brask::Engine
