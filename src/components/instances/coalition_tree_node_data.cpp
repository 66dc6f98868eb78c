/*
 * Gives each node below a starting node its link back to the parent, by recursion.
 */
#include "components/instances/coalition_tree_node_data.h"

namespace Generated::DataComponents {
namespace {

void LinkVassals(CoalitionTreeNodeData& node, int depth) {
    // The start is level 1: level 64 passes, level 65 throws, and a cycle gets there too.
    if (depth > CoalitionTreeNodeData::MaxDepth) throw Brask::FormatError("A coalition tree is circular or too deep");
    for (const auto& vassal : node.Vassals) {
        LinkVassals(*vassal, depth + 1);
        vassal->Patron = &node;
    }
}

}  // namespace

void CoalitionTreeNodeData::LinkPatrons() {
    LinkVassals(*this, 1);
}

}  // namespace Generated::DataComponents
