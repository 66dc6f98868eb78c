#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// What to search groups by.
struct TesselBridge_GroupSearchRequest {
    enum class SearchMode : int32_t { SHOW_ALL, FREE_TO_JOIN_ONLY, INTERACTABLE };

    /// Conditions on group attributes. Each `AddFilter` returns whether it added one; a refusal is written to the SDK's
    /// log.
    class AttributeFilters {
    public:
        bool AddFilter(const String& name, int32_t value);
        bool AddFilter(const String& name, double value);
        bool AddFilter(const String& name, const String& value);
        bool AddFilter(const String& name, int32_t min, int32_t max);
        bool AddFilter(const String& name, double min, double max);
        bool AddFilter(const String& name, bool hasMin, int32_t min, bool hasMax, int32_t max);
        bool AddFilter(const String& name, bool hasMin, double min, bool hasMax, double max);
        bool AddFilter(const String& rawFilter);

        const StringList& QueryParamValues() const { return m_queryParamValues; }

    private:
        template <class Number>
        bool AddRange(const String& name, bool hasMin, Number min, bool hasMax, Number max);

        StringList m_queryParamValues;
    };

    SearchMode mode = SearchMode::SHOW_ALL;
    String typeId;
    String partialName;
    bool excludeFull = false;
    String sortByAttributeName;
    bool sortAscending = false;
    AttributeFilters attributeFilters;
};

}  // namespace Brask
