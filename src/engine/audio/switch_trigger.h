#pragma once

#include "core/fields.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

/// Sets a sound switch on its object at one moment of the object's life, or when content calls "Fire".
class SwitchTrigger : public Component {
public:
    BRASK_NESTED_ENUM(Moment, Start, Wake, Enable, Disable, Manual);

    static void Describe(Fields<SwitchTrigger>& fields);

    /// Sets the switch on `target`.
    virtual void HandleEvent(const Ref<SceneObject>& target);
    void Fire() { HandleEvent(GetSceneObject()); }

    uint32_t GroupId = 0;
    uint32_t ValueId = 0;
    Moment Trigger = Moment::Start;

protected:
    void OnWake() override { FireAt(Moment::Wake); }
    void OnEnable() override { FireAt(Moment::Enable); }
    void OnStart() override { FireAt(Moment::Start); }
    void OnDisable() override { FireAt(Moment::Disable); }

private:
    void FireAt(Moment moment);
};

}  // namespace Brask::Engine
