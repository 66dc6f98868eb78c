#pragma once

#include "components/vocabulary.h"

namespace Generated::FlatBufferData {
struct CoalitionTreeNode;
}

namespace Generated::DataComponents {

/// One alliance in a coalition tree.
class CoalitionTreeNodeData final : public Object {
public:
    /// No tree from the server comes near this many levels.
    static constexpr int MaxDepth = 64;

    static Ref<CoalitionTreeNodeData> FromTable(const FlatBufferData::CoalitionTreeNode* table);
    static void Describe(Fields<CoalitionTreeNodeData>& fields);
    String WriteToString() const;

    /// Sets the `Patron` of every node below this one. Throws `FormatError` for a cycle or more than `MaxDepth` levels,
    /// so a tree that was linked is safe to walk.
    void LinkPatrons();

    String Alliance;
    String AllianceId;
    /// At the root, also the name of the coalition.
    String AllianceDisplayName;
    /// Null unless the tree was asked for with its contributions.
    Ref<CoalitionContributionSummaryData> ContributionSummary;
    RuntimeEntityRef HeadquartersSectorId;
    /// The alliances that have pledged to this one.
    std::vector<Ref<CoalitionTreeNodeData>> Vassals;
    /// The parent node. It does not travel: `LinkPatrons` sets it.
    Brask::WeakRef<CoalitionTreeNodeData> Patron;
};

}  // namespace Generated::DataComponents
