#pragma once

#include "foundation/binding/models/primitive_models.h"
#include "services/game/expressions/expression.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

class AdvancedVisibilityBinder;

/// Evaluates a text of the expression language with the shared parser; nothing when it does not parse.
std::optional<ExpressionResult> EvaluateExpression(IServiceContext& services, std::string_view expression,
                                                   const IExpressionContext& context);

/// A key of a condition, and what holds its model.
struct DataKeyInfo {
    static void Describe(Fields<DataKeyInfo>& fields);

    /// Null while it is not bound.
    Ref<IPrimitiveDataModel> Model() const;
    bool GetValue() const;

    UIDataKeyRoot DataKey;
    /// Only a `DataKeyGroup` reads it.
    bool Invert = false;
    Ref<SmartBinderBase::ModelBindable> Bindable;
};

/// Holds when each key's value differs from its `Invert`.
struct DataKeyGroup {
    static void Describe(Fields<DataKeyGroup>& fields);

    bool Evaluate() const;

    std::vector<DataKeyInfo> DataKeys;
};

/// An expression whose "[0]", "[1]" and so on are the values of its keys.
struct ExpressionInfo final : IExpressionContext {
    static void Describe(Fields<ExpressionInfo>& fields);

    String ContextId() const override { return ""; }
    int IndexedParametersCount() const override { return CountOf(DataKeys); }
    Value GetIndexedParameter(int index) const override;

    String Expression = "";
    std::vector<DataKeyInfo> DataKeys;
};

struct ConditionInfo {
    BRASK_NESTED_ENUM(Type, SingleKey, Expression);

    static void Describe(Fields<ConditionInfo>& fields);

    /// The keys that its type uses.
    std::span<DataKeyInfo> Keys();
    bool Evaluate(IServiceContext& services) const;

    Type ConditionType = Type::SingleKey;
    DataKeyInfo DataKey;
    ExpressionInfo Expression;
    /// Does not apply to an expression.
    bool Invert = false;
};

/// Holds when all its conditions do.
struct ConditionsGroup {
    static void Describe(Fields<ConditionsGroup>& fields);

    bool Evaluate(IServiceContext& services) const;

    std::vector<ConditionInfo> Conditions;
};

/// Objects that are shown while any of some groups of conditions holds. Chained ones act as if and else-if.
struct BinderInfo {
    static void Describe(Fields<BinderInfo>& fields);

    bool DoesAnyGroupHold(IServiceContext& services) const;

    std::vector<ConditionsGroup> ConditionsGroups;
    std::vector<TargetInfo> TargetList;
    /// The positions, in the binder's list, of the next and the previous one of its chain, or -1.
    int ChildBinder = -1;
    int ParentBinder = -1;
};

/// Shows and hides objects by a list of `BinderInfo`s.
class AdvancedVisibilityBinder final : public BraskBinderBase<IPrimitiveModel> {
public:
    static void Describe(Fields<AdvancedVisibilityBinder>& fields);

    /// Its groups hold, and those of none before it in its chain.
    bool Evaluate(int binderInfoIndex) const;

    /// A key that finds no model, or loses the one it had, counts as false, so the targets follow the conditions
    /// also while the binder is not bound.
    bool Bind() override;
    void Unbind() override;

    std::vector<BinderInfo> BinderInfoList;

protected:
    void OnWake() override;
    void Refresh() override;

private:
    class BindableImpl;

    void SetVisibility(int binderInfoIndex);
    void SetVisibilityOfChain(int binderInfoIndex);
};

/// The base of binders driven by one expression over their keys.
class ExpressionBinder : public BraskBinderBase<PrimitiveModel>, public IExpressionContext {
public:
    static void Describe(Fields<ExpressionBinder>& fields);

    String ContextId() const override { return ""; }
    int IndexedParametersCount() const override { return BindableCount(); }
    Value GetIndexedParameter(int index) const override;
    void UpdateExpression();

    String Expression = "";

protected:
    /// Not called for an expression that does not parse.
    virtual void OnExpressionUpdated(const ExpressionResult& result) = 0;
    void Refresh() override { UpdateExpression(); }
};

}  // namespace Brask
