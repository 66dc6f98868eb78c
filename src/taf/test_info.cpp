/*
 * Stores the registered tests and works out, for each test record, its display name, body, time
 * limit, log policy and place in the run. A suite is claimed by its type first, then its entries
 * are appended to one shared store. A record can share its attribute object with an entry, so a
 * flag changed through either shows in both.
 */
#include "taf/test_info.h"

#include <algorithm>

#include "core/global.h"
#include "engine/platform/device.h"
#include "taf/global_settings.h"

namespace Brask::Taf {
namespace {

struct Registered {
    std::vector<TestRegistry::Entry> Entries;
    std::vector<const std::type_info*> Suites;
};

Registered& Registry() {
    return Global<Registered, TestRegistry>::Get();
}

}  // namespace

// Only a null value counts as absent; what the parameter holds does not matter.
bool IsInsideEditor() {
    return !Engine::Device::LaunchParameters().Get("TAF_EDITOR").IsNull();
}

bool TestAttribute::IsExcluded() const {
    return HasFlag(Flags, TestFlags::EditorOnly) && !IsInsideEditor();
}

// The display name is built from the members, not the moved-from parameters, so `m_name` and
// `m_typeName` must stay declared before it. A null attribute becomes a default one, which lets
// the accessors dereference it unchecked.
TestInfo::TestInfo(String name, String typeName, std::shared_ptr<TestAttribute> attribute, int32_t index,
                   TestDelegate function)
    : m_name(std::move(name)),
      m_typeName(std::move(typeName)),
      m_displayName(MakeDisplayName(m_name, m_typeName)),
      m_function(std::move(function)),
      m_attribute(attribute ? std::move(attribute) : std::make_shared<TestAttribute>()),
      m_index(index) {}

// The first entry matching both names wins and is cached in the mutable member. Without a match
// the result is an empty function, which the runner turns into a failure.
const TestDelegate& TestInfo::Function() const {
    if (!m_function && !m_name.IsNullOrEmpty() && !m_typeName.IsNullOrEmpty()) {
        for (const auto& entry : TestRegistry::Entries()) {
            if (entry.TypeName == m_typeName && entry.Name == m_name) {
                m_function = entry.Function;
                break;
            }
        }
    }
    return m_function;
}

TimeSpan TestInfo::TestTimeLimit() const {
    if (m_attribute->TestTimeLimitMinutes > 4.9406564584124654E-324) {
        return TimeSpan::FromMinutes(m_attribute->TestTimeLimitMinutes);
    }
    return IsSelfSufficient() ? GlobalSettings::Instance().DefaultSelfSufficientTestTimeLimit
                              : GlobalSettings::Instance().DefaultTestTimeLimit;
}

bool TestInfo::NeedStoreLogErrors() const {
    // Both bits are masked together so that disabling wins: flags 8 give true, flags 12 (8 | 4)
    // give false.
    auto both = m_attribute->Flags & (TestFlags::DisableLogMonitoring | TestFlags::PassiveErrorsMonitoring);
    return both == TestFlags::PassiveErrorsMonitoring;
}

bool TestInfo::NeedStopOnLogError() const {
    return !HasFlag(m_attribute->Flags, TestFlags::DisableLogMonitoring) && !NeedStoreLogErrors();
}

bool TestInfo::NeedStoreLogWarnings() const {
    auto both = m_attribute->Flags & (TestFlags::DisableLogMonitoring | TestFlags::PassiveWarningsMonitoring);
    return both == TestFlags::PassiveWarningsMonitoring;
}

int TestInfo::CompareTo(const TestInfo& other) const {
    if (IsSelfSufficient() != other.IsSelfSufficient()) return IsSelfSufficient() ? -1 : 1;
    // Compared rather than subtracted, so extreme orders cannot overflow.
    if (m_attribute->Order != other.m_attribute->Order) return m_attribute->Order < other.m_attribute->Order ? -1 : 1;
    if (int byType = m_typeName.Str().compare(other.m_typeName.Str())) return byType < 0 ? -1 : 1;
    return m_index < other.m_index ? -1 : (m_index > other.m_index ? 1 : 0);
}

String TestInfo::MakeDisplayName(const String& name, const String& typeName) {
    std::string display = name.Str();
    std::string_view rest = typeName.View();
    while (true) {
        // Peels parts off the end: "A.B" appends ".B", then ".A". An empty type name still leaves
        // a trailing dot.
        size_t dot = rest.rfind('.');
        display += '.';
        if (dot == std::string_view::npos) {
            display += rest;
            break;
        }
        display += rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    return display;
}

void TestRegistry::Add(Entry entry) {
    Registry().Entries.push_back(std::move(entry));
}

const std::vector<TestRegistry::Entry>& TestRegistry::Entries() {
    return Registry().Entries;
}

bool TestRegistry::BeginSuite(const std::type_info& type) {
    auto& suites = Registry().Suites;
    if (std::ranges::find(suites, &type) != suites.end()) return false;
    suites.push_back(&type);
    return true;
}

String TestRegistry::DottedTypeName(const std::type_info& type) {
    std::string name = Replace(FullTypeName(type), "(anonymous namespace)::", "").Str();
    std::string dotted;
    for (size_t i = 0; i < name.size(); ++i) {
        // At the last character `compare` sees a shorter piece and cannot match. In "A::B" the
        // match at 1 writes one dot and skips the second colon.
        if (name.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

}  // namespace Brask::Taf
