#pragma once

#include "foundation/binding/models/tree_model_collection.h"

namespace Brask {

class ILocalizationService;
class IServiceContext;

using TreeNodeRef = Ref<TreeModelCollection::Node>;

/// Orders the sector rows of the governance list: ordinary sectors before core, frontier and capital ones, then by
/// translated name.
class SectorReccomendedNodeComparer final : public Object {
public:
    explicit SectorReccomendedNodeComparer(IServiceContext& services);
    int Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const;

private:
    Ref<ILocalizationService> m_localizationService;
};

/// Orders sector rows by their conflicts: upcoming ones first with the nearest start, or running ones first with
/// the nearest end.
class SectorConflictNodeComparer final : public Object {
public:
    enum class SortOrder { StartingSoon = 0, EndingSoon = 1 };

    explicit SectorConflictNodeComparer(SortOrder sortOrder) : m_sortOrder(sortOrder) {}
    int Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const;

private:
    SortOrder m_sortOrder;
};

/// The sectors with the most vacant titles first.
class SectorVacantTitlesNodeComparer final : public Object {
public:
    int Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const;
};

/// Sector rows by faction name.
class SectorFactionNodeComparer final : public Object {
public:
    int Compare(const TreeNodeRef& lhs, const TreeNodeRef& rhs) const;
};

}  // namespace Brask
