#pragma once

#include <vector>

#include "core/fields.h"

namespace Brask {

namespace Engine {
class Animator;
}  // namespace Engine

/// One parameter that an object template sets on an animator.
class AnimatorParam : public Object {
public:
    static void Describe(Fields<AnimatorParam>& fields);

    /// Works out the parameter's id once.
    void Initialize();
    void Apply(Engine::Animator& animator) { OnApply(animator); }
    int NameHash() const { return m_nameHash; }

    String Name;

protected:
    virtual void OnApply(Engine::Animator& /*animator*/) {}
    virtual void OnInitialize() {}

    int m_nameHash = -1;
};

class AnimatorIntParam final : public AnimatorParam {
public:
    static void Describe(Fields<AnimatorIntParam>& fields);

    int Value = 0;

private:
    void OnApply(Engine::Animator& animator) override;
};

class AnimatorTriggerParam final : public AnimatorParam {
public:
    static void Describe(Fields<AnimatorTriggerParam>& fields) { fields.Base<AnimatorParam>(); }

private:
    void OnApply(Engine::Animator& animator) override;
};

/// A set of animator parameters, applied triggers first.
class AnimatorParams final : public Object {
public:
    static void Describe(Fields<AnimatorParams>& fields);

    void Initialize();
    void ApplyParams(Engine::Animator& animator);

    std::vector<Ref<AnimatorIntParam>> Ints;
    std::vector<Ref<AnimatorTriggerParam>> Triggers;

private:
    std::vector<Ref<AnimatorParam>> m_params;
    bool m_bInitialized = false;
};

}  // namespace Brask
