#pragma once

#include "core/containers.h"
#include "core/value.h"

namespace Brask {

BRASK_ENUM(ExpressionResultType, Unknown, String, Number, Bool);

/// What an expression gives. Whatever its type, it can be read as a text, a truth value and a number.
class ExpressionResult {
public:
    /// True only for "true" in any case; 0 unless it is a number.
    static ExpressionResult FromString(String text);
    /// True only for exactly 1.
    static ExpressionResult FromNumber(float number);
    static ExpressionResult FromBool(bool value);
    /// A literal of an expression. All three views come from the text, so the literal 1 is false and true is 0. With
    /// `forceString` it is a text that reads as false and 0.
    static ExpressionResult Preconverted(String text, bool forceString);

    ExpressionResultType ResultType() const { return m_type; }
    String AsString() const;
    bool AsBool() const { return m_boolValue; }
    float AsNumber() const { return m_floatValue; }

private:
    ExpressionResult(ExpressionResultType type, float number, bool truth, String text = {});

    ExpressionResultType m_type;
    float m_floatValue;
    bool m_boolValue;
    /// Null for a computed number or truth value, whose text is seldom wanted.
    String m_stringValue;
};

/// Supplies the values that "[0]", "[1]" and so on stand for. It is only used for the length of an evaluation.
class IExpressionContext {
public:
    virtual ~IExpressionContext() = default;

    virtual String ContextId() const = 0;
    virtual int IndexedParametersCount() const = 0;
    virtual Value GetIndexedParameter(int index) const = 0;
};

/// A context over a list of values.
class ExpressionContext final : public IExpressionContext {
public:
    explicit ExpressionContext(String contextId = {}, Values parameters = {})
        : m_contextId(std::move(contextId)), m_indexedParameters(std::move(parameters)) {}

    String ContextId() const override { return m_contextId; }
    void SetContextId(String contextId) { m_contextId = std::move(contextId); }
    int IndexedParametersCount() const override { return CountOf(m_indexedParameters); }
    Value GetIndexedParameter(int index) const override { return At(m_indexedParameters, index); }

private:
    String m_contextId;
    Values m_indexedParameters;
};

/// A parsed expression. It never changes, so any number of holders may share it. Evaluation cannot fail.
class IExpression : public Object {
public:
    virtual ExpressionResult Evaluate(const IExpressionContext& context) const = 0;
};

}  // namespace Brask
