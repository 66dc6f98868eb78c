#pragma once

#include "components/messages/skills.h"

namespace Brask::SkillTreeInstanceDataExtension {

/// The level that a node has reached; 0 when the tree has no entry for it.
inline int32_t GetNodeLevel(const SkillTreeInstanceData& data, std::string_view node) {
    return data.Nodes.GetOrDefault(node);
}

}  // namespace Brask::SkillTreeInstanceDataExtension
