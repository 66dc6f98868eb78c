#include "sdk_bridge/groups/tessel_bridge_group_search_request.h"

#include "sdk_bridge/native_call.h"
#include "sdk_bridge/tessel_bridge_log.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

using AttributeFilters = TesselBridge_GroupSearchRequest::AttributeFilters;

constexpr const char* EMPTY_NAME = "Attribute name cannot be empty.";

bool Refuse(const char* reason) {
    TesselBridge_Log::LOGES("Groups", reason);
    return false;
}

}  // namespace

template <class Number>
bool AttributeFilters::AddRange(const String& name, bool hasMin, Number min, bool hasMax, Number max) {
    if (name.IsNullOrEmpty()) {
        return Refuse(EMPTY_NAME);
    }
    if (hasMin && hasMax && !(min < max)) {
        return Refuse("Attribute minValue must be less than maxValue.");
    }
    if (!hasMin && !hasMax) {
        return Refuse("Attribute range filter must contain either minValue or maxValue.");
    }
    const auto bound = [](bool present, Number value) { return present ? Format("{0}", value) : String(); };
    return AddFilter(name, Format("{0}:{1}", bound(hasMin, min), bound(hasMax, max)));
}

bool AttributeFilters::AddFilter(const String& name, int32_t value) {
    return AddFilter(name, Format("{0}", value));
}

bool AttributeFilters::AddFilter(const String& name, double value) {
    return AddFilter(name, Format("{0}", value));
}

bool AttributeFilters::AddFilter(const String& name, const String& value) {
    return name.IsNullOrEmpty() ? Refuse(EMPTY_NAME) : AddFilter(Format("{0}={1}", name, value));
}

bool AttributeFilters::AddFilter(const String& name, int32_t min, int32_t max) {
    return AddRange(name, true, min, true, max);
}

bool AttributeFilters::AddFilter(const String& name, double min, double max) {
    return AddRange(name, true, min, true, max);
}

bool AttributeFilters::AddFilter(const String& name, bool hasMin, int32_t min, bool hasMax, int32_t max) {
    return AddRange(name, hasMin, min, hasMax, max);
}

bool AttributeFilters::AddFilter(const String& name, bool hasMin, double min, bool hasMax, double max) {
    return AddRange(name, hasMin, min, hasMax, max);
}

bool AttributeFilters::AddFilter(const String& rawFilter) {
    if (rawFilter.IsNullOrEmpty()) {
        return Refuse(EMPTY_NAME);
    }
    m_queryParamValues.push_back(rawFilter);
    return true;
}

}  // namespace Brask
