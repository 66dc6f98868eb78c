#pragma once

#include "ui/binding/binders/binder_conditions.h"

namespace Brask {

/// A binder that shows and hides objects.
class IVisibilityBinder : public virtual Object {
public:
    virtual std::vector<Ref<Engine::SceneObject>> GetTargets() const = 0;
};

/// Shows an object while its model is true.
class VisibilityBinder final : public BraskBinderBase<PrimitiveModel>, public IVisibilityBinder {
public:
    static void Describe(Fields<VisibilityBinder>& fields);

    std::vector<Ref<Engine::SceneObject>> GetTargets() const override { return {Target}; }

    Ref<Engine::SceneObject> Target;
    bool Inverse = false;

protected:
    void Refresh() override;
};

/// The base of binders that ask whether all of several keys are true.
class MultiKeysConditionBinder : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<MultiKeysConditionBinder>& fields);

    /// The keys that must be false instead; it may be shorter than the key list.
    std::vector<bool> InvertKeys;

protected:
    /// A key without a model does not pass.
    bool DoKeysPass() const;
    void OnWake() override;
};

/// Shows an object while all its keys pass.
class MultiKeysVisibilityBinder final : public MultiKeysConditionBinder, public IVisibilityBinder {
public:
    static void Describe(Fields<MultiKeysVisibilityBinder>& fields);

    std::vector<Ref<Engine::SceneObject>> GetTargets() const override { return {Target}; }
    String DataKeysAsString() const;

    Ref<Engine::SceneObject> Target;

    /// A key that finds no model, or loses the one it had, hides the target.
    bool Bind() override;
    void Unbind() override;

protected:
    void Refresh() override;
};

/// Shows objects while an expression is true.
class BooleanExpressionVisibilityBinder final : public ExpressionBinder, public IVisibilityBinder {
public:
    static void Describe(Fields<BooleanExpressionVisibilityBinder>& fields);

    std::vector<Ref<Engine::SceneObject>> GetTargets() const override;

    bool Inverse = false;
    std::vector<TargetInfo> TargetList;

protected:
    void OnExpressionUpdated(const ExpressionResult& result) override;
};

/// Offers a model's truth value to other components.
class GenericBoolBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    explicit operator bool() const { return Value; }

    bool Value = false;
    /// At every refresh.
    Event<bool> ValueChanged;

protected:
    void Refresh() override;
};

/// Lets the widget on its object take input while its model is true.
class InteractivityBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<InteractivityBinder>& fields);

    bool Inverse = false;

protected:
    void Refresh() override;
};

}  // namespace Brask
