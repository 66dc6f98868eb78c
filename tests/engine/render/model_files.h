#pragma once

#include "core/files.h"
#include "support/packed_content.h"

namespace Brask::Engine {

/// A file of the test models, which lie in the checkout beside this header.
inline Path TestModelFile(std::string_view name) {
    return PackedContent::CheckoutFolder() / "tests/engine/render/models" / name;
}

inline Bytes ReadTestModel(std::string_view name) {
    return ReadFile(TestModelFile(name));
}

}  // namespace Brask::Engine
