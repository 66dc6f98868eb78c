#pragma once

// Which collected tests run. A plain text selects the tests whose display name contains it (any case, "*" and "?" as
// wildcards); otherwise the text is a list of rules tried in order until one decides:
//
//     TestFilter("Login")                          // display name contains "login"
//     TestFilter("+ss")                            // the self-sufficient tests
//     TestFilter("+t = Smoke & Essential -n=*Slow* +fn=*.SmokeSuite.*")
//     TestFilter("-!t=Full +n=*")                  // exclude what lacks the tag "Full", include the rest
//
// Keys: n (name), fn (display name), t (tags, "&" for all of them), ss (self-sufficient, no value). Prefixes: "+"
// include, "-" exclude, "!" after either for when the condition does not hold. A test that no rule decides is left
// out. A malformed text throws `ArgumentError` with the text of the fault.

#include <memory>
#include <vector>

#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Taf {

class TestFilter {
public:
    enum class Result { Nothing, Include, Exclude };

    class ConditionBase {
    public:
        virtual ~ConditionBase() = default;
        virtual bool Check(const TestInfo& test) const = 0;
    };

    class RuleBase {
    public:
        virtual ~RuleBase() = default;
        virtual Result Check(const TestInfo& test) const = 0;
    };

    /// A null text gives no rules.
    explicit TestFilter(const String& text);

    bool Apply(const TestInfo& test) const;

private:
    std::vector<std::shared_ptr<RuleBase>> m_rules;
};

}  // namespace Brask::Taf
