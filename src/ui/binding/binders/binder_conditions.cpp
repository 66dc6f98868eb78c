/*
 * Evaluates conditions over data keys and shows or hides objects by the outcome. Conditions
 * combine with "and" inside a group, and groups with "or" inside a BinderInfo, whose links to
 * others form if and else-if chains. The OnWake of AdvancedVisibilityBinder has to run first: it
 * gives each key used by a condition a bindable, hands both to the base and links the chains. From
 * then on a changed key re-evaluates its own BinderInfo and those after it, while Refresh covers
 * the full list. ExpressionBinder feeds one expression with the models of its own keys.
 */
#include "ui/binding/binders/binder_conditions.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "foundation/scene/scene_object_utils.h"
#include "services/game/expressions/basic_expression_parser.h"

namespace Brask {

std::optional<ExpressionResult> EvaluateExpression(IServiceContext& services, std::string_view expression,
                                                   const IExpressionContext& context) {
    const auto parser = services.GetProvider<IBasicExpressionParserService>()->GetExpressionParser();
    const auto parsed = parser->TryGetOrParseExpression(expression);
    // Callers choose what a failed parse means: a ConditionInfo turns it into false, an
    // ExpressionBinder skips the update.
    if (!parsed) return std::nullopt;
    return parsed->Evaluate(context);
}

void DataKeyInfo::Describe(Fields<DataKeyInfo>& fields) {
    fields.Add("DataKey", &DataKeyInfo::DataKey).Add("Invert", &DataKeyInfo::Invert);
}

Ref<IPrimitiveDataModel> DataKeyInfo::Model() const {
    return Bindable ? Bindable->DataContext().As<IPrimitiveDataModel>() : nullptr;
}

bool DataKeyInfo::GetValue() const {
    const auto model = Model();
    return model && model->AsBool();
}

void DataKeyGroup::Describe(Fields<DataKeyGroup>& fields) {
    fields.Add("DataKeys", &DataKeyGroup::DataKeys);
}

bool DataKeyGroup::Evaluate() const {
    // A key without a model counts as false, so with Invert set it passes: false differs from
    // true. A group without keys holds.
    return std::ranges::all_of(DataKeys, [](const DataKeyInfo& key) { return key.GetValue() != key.Invert; });
}

void ExpressionInfo::Describe(Fields<ExpressionInfo>& fields) {
    fields.Add("Expression", &ExpressionInfo::Expression).Add("DataKeys", &ExpressionInfo::DataKeys);
}

Value ExpressionInfo::GetIndexedParameter(int index) const {
    const auto model = At(DataKeys, index).Model();
    return model ? model->GetValueObject() : "";
}

void ConditionInfo::Describe(Fields<ConditionInfo>& fields) {
    fields.Add("ConditionType", &ConditionInfo::ConditionType)
        .Add("DataKey", &ConditionInfo::DataKey)
        .Add("Expression", &ConditionInfo::Expression)
        .Add("Invert", &ConditionInfo::Invert);
}

// The span points into this object, so the bindables that OnWake stores through it land in the
// condition itself. It must not outlive the object or a change to the size of the key list.
std::span<DataKeyInfo> ConditionInfo::Keys() {
    return ConditionType == Type::SingleKey ? std::span(&DataKey, 1) : std::span(Expression.DataKeys);
}

bool ConditionInfo::Evaluate(IServiceContext& services) const {
    if (ConditionType == Type::SingleKey) return DataKey.GetValue() != Invert;
    const auto result = EvaluateExpression(services, Expression.Expression, Expression);
    return result && result->AsBool();
}

void ConditionsGroup::Describe(Fields<ConditionsGroup>& fields) {
    fields.Add("Conditions", &ConditionsGroup::Conditions);
}

bool ConditionsGroup::Evaluate(IServiceContext& services) const {
    // A group without conditions holds, so a BinderInfo with one such group works as the final
    // else of a chain.
    return std::ranges::all_of(Conditions, [&](const ConditionInfo& each) { return each.Evaluate(services); });
}

void BinderInfo::Describe(Fields<BinderInfo>& fields) {
    fields.Add("ConditionsGroups", &BinderInfo::ConditionsGroups)
        .Add("TargetList", &BinderInfo::TargetList)
        .Add("ChildBinder", &BinderInfo::ChildBinder);
}

bool BinderInfo::DoesAnyGroupHold(IServiceContext& services) const {
    return std::ranges::any_of(ConditionsGroups, [&](const ConditionsGroup& each) { return each.Evaluate(services); });
}

/// Applies the descriptor that its key belongs to.
class AdvancedVisibilityBinder::BindableImpl final : public ModelBindable {
public:
    BindableImpl(AdvancedVisibilityBinder& parent, int binderInfoIndex) : m_parent(&parent), m_index(binderInfoIndex) {}

private:
    void ItemPropertyChanged(const PropertyChangedEventArgs&) override {
        // Earlier links need no update, since their result does not depend on later ones.
        if (const auto parent = m_parent.Lock()) parent->SetVisibilityOfChain(m_index);
    }

    // Weak, because the parent owns this bindable through its BinderInfoList and a strong
    // reference would keep both alive.
    WeakRef<AdvancedVisibilityBinder> m_parent;
    // A position, so entries must keep their places in BinderInfoList after OnWake.
    int m_index;
};

void AdvancedVisibilityBinder::Describe(Fields<AdvancedVisibilityBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("BinderInfoList", &AdvancedVisibilityBinder::BinderInfoList);
}

// With a chain 0, 1, 2 in which the groups of 1 and 2 hold, the results are false, true, false.
bool AdvancedVisibilityBinder::Evaluate(int binderInfoIndex) const {
    const auto services = Services();
    const BinderInfo& info = At(BinderInfoList, binderInfoIndex);
    if (!info.DoesAnyGroupHold(*services)) return false;
    // Counted, so that a chain authored as a circle ends.
    int ancestor = info.ParentBinder;
    for (size_t steps = 0; ancestor >= 0 && steps < BinderInfoList.size(); ++steps) {
        if (BinderInfoList[ancestor].DoesAnyGroupHold(*services)) return false;
        ancestor = BinderInfoList[ancestor].ParentBinder;
    }
    return true;
}

void AdvancedVisibilityBinder::OnWake() {
    UseMultipleDataKeys = true;
    DataKeyList.clear();
    const int count = CountOf(BinderInfoList);
    for (int i = 0; i < count; ++i) {
        BinderInfo& info = BinderInfoList[i];
        for (ConditionsGroup& group : info.ConditionsGroups) {
            for (ConditionInfo& condition : group.Conditions) {
                for (DataKeyInfo& key : condition.Keys()) {
                    key.Bindable = Make<BindableImpl>(*this, i);
                    AddKeyAndBindable(key.DataKey, key.Bindable);
                }
            }
        }
        // An index past the end is dropped here because Evaluate and SetVisibilityOfChain follow
        // the links without a range check: with 3 entries, 3 becomes -1.
        if (info.ChildBinder >= count) info.ChildBinder = -1;
        // Where two entries name the same child, the later one becomes its parent.
        if (info.ChildBinder >= 0) BinderInfoList[info.ChildBinder].ParentBinder = i;
    }
    // Comes last, so that the base wakes with the complete key list.
    SmartBinderBase::OnWake();
}

bool AdvancedVisibilityBinder::Bind() {
    const bool bound = BraskBinderBase<IPrimitiveModel>::Bind();
    // Before it has found its provider there is nothing to judge by, and the targets stay as they are.
    // TODO(SmartBinderBase): binding stops at the first key without a model, so the keys after it count as false
    // too until every key has one.
    if (!bound && DataProvider) Refresh();
    return bound;
}

void AdvancedVisibilityBinder::Unbind() {
    // The base lets go of the models first, so that Refresh judges without them.
    BraskBinderBase<IPrimitiveModel>::Unbind();
    if (DataProvider) Refresh();
}

void AdvancedVisibilityBinder::Refresh() {
    for (int i = 0; i < CountOf(BinderInfoList); ++i) SetVisibility(i);
}

void AdvancedVisibilityBinder::SetVisibility(int binderInfoIndex) {
    const bool holds = Evaluate(binderInfoIndex);
    for (const TargetInfo& target : BinderInfoList[binderInfoIndex].TargetList) {
        // An inverted target is the else side: it is shown while the conditions fail.
        if (target.Target) SceneObjectUtils::SetActiveFast(target.Target, holds != target.Invert);
    }
}

void AdvancedVisibilityBinder::SetVisibilityOfChain(int binderInfoIndex) {
    // A change at 1 in the chain 0, 1, 2 updates 1 and 2. The step count ends a circular chain
    // after as many steps as the list has entries.
    for (size_t steps = 0; binderInfoIndex >= 0 && steps < BinderInfoList.size(); ++steps) {
        SetVisibility(binderInfoIndex);
        binderInfoIndex = BinderInfoList[binderInfoIndex].ChildBinder;
    }
}

void ExpressionBinder::Describe(Fields<ExpressionBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("Expression", &ExpressionBinder::Expression);
}

Value ExpressionBinder::GetIndexedParameter(int index) const {
    const auto model = DataContext(index);
    return model ? model->GetValueObject() : "";
}

void ExpressionBinder::UpdateExpression() {
    // Passes itself as the context, so that the indexed parameters come from the models of its own
    // keys.
    if (const auto result = EvaluateExpression(*Services(), Expression, *this)) OnExpressionUpdated(*result);
}

}  // namespace Brask
