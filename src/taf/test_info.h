#pragma once

// The tests of the in-game test automation, and how a suite registers them.
//
//     class SmokeSuite {
//     public:
//         static constexpr int ORDER = 100;
//
//         void LoginBasics();
//         static void Rules();
//
//         static void DescribeTests(Taf::SuiteTable<SmokeSuite>& table) {
//             table.Test("LoginBasics", &SmokeSuite::LoginBasics, {.Tags = {{"smoke"}}, .Order = ORDER});
//             table.Test("Rules", &SmokeSuite::Rules, {.Flags = Taf::TestFlags::SelfSufficient});
//         }
//     };
//
//     // in the folder's RegisterTypes:
//     Taf::TestRegistry::AddSuite<SmokeSuite>();
//
// A member test runs on a fresh object of its suite, made for that one run on the test thread. A function that the
// table names twice, with two markers, is two tests.

#include <compare>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/date_time.h"
#include "core/enum.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask::Taf {

/// A test body: no arguments, no result. The assertions take code in this form as well.
using TestDelegate = std::function<void()>;

/// How a test runs, as bits.
enum class TestFlags : uint32_t {
    None = 0,
    /// Registered only when the client runs "inside the editor" (the launch parameter "TAF_EDITOR").
    EditorOnly = 1,
    /// Needs no game scene: runs first, without the empty-scene load, the engine proxy or the before-test callback,
    /// and with the short default time limit.
    SelfSufficient = 2,
    DisableLogMonitoring = 4,
    /// Error-level log events are only reported, never stop the test.
    PassiveErrorsMonitoring = 8,
    /// Warnings are reported as well.
    PassiveWarningsMonitoring = 16,
};
constexpr TestFlags operator|(TestFlags a, TestFlags b) {
    return static_cast<TestFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr TestFlags operator&(TestFlags a, TestFlags b) {
    return static_cast<TestFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasFlag(TestFlags flags, TestFlags flag) {
    return (flags & flag) == flag && flag != TestFlags::None;
}

/// The marker of one test. Fields in the order that designated initialisers need.
struct TestAttribute {
    /// Matched by the filter key "t" and reported in "TestTags"; none is not the same as an empty list.
    std::optional<std::vector<String>> Tags;
    /// Free text; the framework does not read it.
    String Description;
    TestFlags Flags = TestFlags::None;
    /// Lower runs earlier.
    int32_t Order = 0;
    /// 0 means the default.
    double TestTimeLimitMinutes = 0;

    /// Whether this run leaves the test out: `EditorOnly` outside the editor.
    bool IsExcluded() const;
};

/// One collected test.
class TestInfo {
public:
    TestInfo(String name, String typeName, std::shared_ptr<TestAttribute> attribute, int32_t index,
             TestDelegate function = nullptr);

    const String& Name() const { return m_name; }
    /// The dotted full name of the declaring type, "Brask.Taf.TAFSelfTests".
    const String& TypeName() const { return m_typeName; }
    /// The function's name, then the type's name parts from last to first: "FilterTest.TAFSelfTests.Taf.Brask".
    const String& DisplayName() const { return m_displayName; }
    /// The body. A record made from names alone looks its function up among the registered tests on first use.
    const TestDelegate& Function() const;
    /// Shared with the registration, not copied.
    TestAttribute& Attribute() const { return *m_attribute; }
    int32_t Index() const { return m_index; }

    bool IsSelfSufficient() const { return HasFlag(m_attribute->Flags, TestFlags::SelfSufficient); }
    /// The marker's minutes when positive, else the default for the kind of test.
    TimeSpan TestTimeLimit() const;
    bool NeedStoreLogErrors() const;
    bool NeedStopOnLogError() const;
    bool NeedStoreLogWarnings() const;

    /// Self-sufficient first, then by order, then by type name code unit by code unit, then by index.
    int CompareTo(const TestInfo& other) const;
    bool operator<(const TestInfo& other) const { return CompareTo(other) < 0; }
    String ToString() const { return m_displayName; }

    /// "FilterTest" of "Brask.Taf.TAFSelfTests" gives "FilterTest.TAFSelfTests.Taf.Brask".
    static String MakeDisplayName(const String& name, const String& typeName);

private:
    String m_name;
    String m_typeName;
    String m_displayName;
    mutable TestDelegate m_function;
    std::shared_ptr<TestAttribute> m_attribute;
    int32_t m_index;
};

/// The tests that the client carries, in the order of registration. Filled by the folders' `RegisterTypes`.
class TestRegistry {
public:
    struct Entry {
        String Name;
        String TypeName;
        TestDelegate Function;
        std::shared_ptr<TestAttribute> Attribute;
    };

    TestRegistry() = delete;

    /// Adds the tests that `Suite::DescribeTests` lists. A suite added twice is kept once.
    template <class Suite>
    static void AddSuite();
    static void Add(Entry entry);
    static const std::vector<Entry>& Entries();

    /// "Brask::Taf::TAFSelfTests" as "Brask.Taf.TAFSelfTests".
    static String DottedTypeName(const std::type_info& type);

private:
    static bool BeginSuite(const std::type_info& type);
};

/// What a suite's `DescribeTests` fills.
template <class Suite>
class SuiteTable {
public:
    /// A member function, run on a fresh `Suite`, or a static one.
    template <class F>
    void Test(const String& name, F function, TestAttribute attribute = {}) {
        TestDelegate body;
        if constexpr (std::is_member_function_pointer_v<F>) {
            static_assert(std::is_default_constructible_v<Suite>,
                          "a suite with member tests needs a default constructor");
            body = [function] {
                Suite suite;
                (suite.*function)();
            };
        } else {
            body = function;
        }
        TestRegistry::Add({name, TestRegistry::DottedTypeName(typeid(Suite)), std::move(body),
                           std::make_shared<TestAttribute>(std::move(attribute))});
    }
};

template <class Suite>
void TestRegistry::AddSuite() {
    if (!BeginSuite(typeid(Suite))) return;
    SuiteTable<Suite> table;
    Suite::DescribeTests(table);
}

}  // namespace Brask::Taf
