/*
 * Parses a filter text into an ordered list of rules and decides from them whether a test is
 * selected. Text that starts without a prefix becomes one substring search; otherwise each rule is
 * a prefix, a key and, except for "ss", "=" and a value. A condition answers whether a test
 * matches, and the rule around it turns that into include, exclude or no opinion. `Apply` takes
 * the first opinion, so the order of rules matters. Parse errors surface from the constructor as
 * `ArgumentError`.
 */
#include "taf/test_filter.h"

#include "core/error.h"
#include "core/format.h"
#include "core/pattern.h"
#include "taf/str_prs.h"

namespace Brask::Taf {
namespace {

bool IsPrefix(char c) {
    return c == '+' || c == '-' || c == '!';
}

// Prefix characters and blanks are not in this set, which is how a value ends where the next rule
// begins: in "+n=Load*-ss" the value is "Load*".
bool IsValueCharacter(char c) {
    return StrPrs::IsLetterOrDigit(c) || c == '*' || c == '?' || c == '.';
}

/// Every character stands for itself, but "*" for any run and "?" for one; the whole field must match.
Pattern WildcardExpression(const String& pattern, bool ignoreCase) {
    std::string expression;
    for (char c : pattern.Str()) {
        if (c == '*') {
            // The class covers line feeds too, which a plain "." in an expression commonly does
            // not.
            expression += "[\\s\\S]*";
        } else if (c == '?') {
            expression += "[\\s\\S]";
        } else {
            // Escaping keeps a "." in a filter value literal, so "A.B" does not match "AxB".
            expression += Pattern::Escape(std::string_view(&c, 1)).Str();
        }
    }
    return Pattern(expression, ignoreCase);
}

class WildcardsCondition final : public TestFilter::ConditionBase {
public:
    using FieldSelector = const String& (TestInfo::*)() const;

    WildcardsCondition(const String& pattern, FieldSelector field, bool ignoreCase)
        : m_expression(WildcardExpression(pattern, ignoreCase)), m_field(field) {}

    bool Check(const TestInfo& test) const override { return m_expression.IsFullMatch((test.*m_field)().View()); }

private:
    Pattern m_expression;
    FieldSelector m_field;
};

class CollectionCondition final : public TestFilter::ConditionBase {
public:
    explicit CollectionCondition(std::vector<String> tags) : m_tags(std::move(tags)) {}

    bool Check(const TestInfo& test) const override {
        const auto& tags = test.Attribute().Tags;
        // A test without tags fails the condition, so an inverted rule such as "+!t=Smoke"
        // includes it.
        if (!tags) return false;
        // Every listed tag must be present: "t=Smoke&Fast" rejects a test tagged with Smoke alone.
        return std::ranges::all_of(m_tags, [&](const String& tag) { return StrPrs::Contains(*tags, tag, true); });
    }

private:
    std::vector<String> m_tags;
};

class FlagsCondition final : public TestFilter::ConditionBase {
public:
    explicit FlagsCondition(TestFlags flags) : m_flags(flags) {}

    bool Check(const TestInfo& test) const override { return HasFlag(test.Attribute().Flags, m_flags); }

private:
    TestFlags m_flags;
};

class BasicRule final : public TestFilter::RuleBase {
public:
    BasicRule(std::unique_ptr<TestFilter::ConditionBase> condition, bool invert, TestFilter::Result success)
        : m_condition(std::move(condition)), m_invert(invert), m_successResult(success) {}

    TestFilter::Result Check(const TestInfo& test) const override {
        // Without inversion a failed condition gives `Nothing`; with it, a met one does. "-!ss"
        // thus excludes tests that are not self-sufficient and has no opinion on the others.
        return m_condition->Check(test) == m_invert ? TestFilter::Result::Nothing : m_successResult;
    }

private:
    std::unique_ptr<TestFilter::ConditionBase> m_condition;
    bool m_invert;
    TestFilter::Result m_successResult;
};

// The attribute matters to the parser, which leaves `success` and `invert` unset on the branch
// that calls this.
[[noreturn]] void Fail(const char* pattern, const String& text) {
    throw ArgumentError(Format(pattern, text).Str());
}

}  // namespace

TestFilter::TestFilter(const String& text) {
    // Null and blank texts both leave the rule list empty, which `Apply` reads as "select every
    // test".
    if (text.IsNull()) return;
    size_t at = 0;
    StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
    if (at >= text.Size()) return;
    String prefix = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(IsPrefix));
    if (StrPrs::IsEmpty(prefix)) {
        String pattern =
            StrPrs::SubstringRange(text, at, StrPrs::SkipOneRevEnd(text, text.Size(), StrPrs::IsWhiteSpace));
        // The added stars turn the full match into a search that ignores case, and wildcards
        // inside the text still work: "load*menu" becomes "*load*menu*".
        m_rules.push_back(std::make_shared<BasicRule>(
            std::make_unique<WildcardsCondition>("*" + pattern.Str() + "*", &TestInfo::DisplayName, true), false,
            Result::Include));
        return;
    }
    // Each pass starts with `prefix` already read and `at` just behind it, and adds one rule or
    // throws.
    while (true) {
        StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
        String key = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(StrPrs::IsLetter));
        std::unique_ptr<ConditionBase> condition;
        // This key takes no value, so parsing goes straight on to the prefix check.
        if (key == "ss") {
            condition = std::make_unique<FlagsCondition>(TestFlags::SelfSufficient);
        } else {
            StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
            if (at >= text.Size() || text.View()[at] != '=') Fail("Error while parsing filter key '{0}'", text);
            ++at;
            if (key == "n" || key == "fn") {
                StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
                String value = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(IsValueCharacter));
                if (StrPrs::IsEmpty(value)) Fail("Error while parsing filter value '{0}'", text);
                // Unlike the form without a prefix, these keys respect case and must match the
                // whole field; "n=Load" does not select "LoadMenu", while "n=Load*" does.
                condition = std::make_unique<WildcardsCondition>(
                    value, key == "n" ? &TestInfo::Name : &TestInfo::DisplayName, false);
            } else if (key == "t") {
                std::vector<String> tags;
                while (true) {
                    StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
                    String tag = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(StrPrs::IsLetterOrDigit));
                    // Also reached after a trailing "&", so "t=Smoke&" is an error.
                    if (StrPrs::IsEmpty(tag)) Fail("Error while parsing filter value '{0}'", text);
                    tags.push_back(tag);
                    StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
                    if (at < text.Size() && text.View()[at] == '&') {
                        ++at;
                    } else {
                        break;
                    }
                }
                condition = std::make_unique<CollectionCondition>(std::move(tags));
            } else {
                Fail("Error while parsing filter key name '{0}'", text);
            }
        }
        Result success;
        bool invert;
        // The prefix is checked after key and value, so a text with faults in both reports the key
        // or value first. Runs such as "++" or "!" end up here, as does a later rule with no
        // prefix.
        if (prefix == "+" || prefix == "-" || prefix == "+!" || prefix == "-!") {
            success = prefix.StartsWith("+") ? Result::Include : Result::Exclude;
            // Among the four accepted prefixes, two characters mean that "!" is present.
            invert = prefix.Size() == 2;
        } else {
            Fail("Error while parsing filter key prefix '{0}'", prefix);
        }
        m_rules.push_back(std::make_shared<BasicRule>(std::move(condition), invert, success));
        StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace);
        if (at >= text.Size()) return;
        prefix = StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(IsPrefix));
    }
}

bool TestFilter::Apply(const TestInfo& test) const {
    if (m_rules.empty()) return true;
    // The first rule with an opinion wins. With "-t=Slow+ss" a slow self-sufficient test is
    // excluded; with "+ss-t=Slow" it is included.
    for (const auto& rule : m_rules) {
        Result result = rule->Check(test);
        if (result == Result::Include) return true;
        if (result == Result::Exclude) return false;
    }
    // A test on which no rule has an opinion is left out, so a filter made of exclusions alone
    // selects nothing.
    return false;
}

}  // namespace Brask::Taf
