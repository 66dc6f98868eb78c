#pragma once

#include "foundation/property_block.h"

namespace Brask {

/// Fills the members that its target's `Describe` lists with `Inject(...)` from a property block. The member's type
/// decides which of a property's values it takes. A required property that is missing throws `KeyNotFoundError`.
class Injector {
public:
    /// The target is held weakly, so it may own its injector: `Injector m_injector{this};`.
    explicit Injector(WeakRef<Object> target = nullptr) : m_target(std::move(target)) {}

    void Inject(const PropertyBlock& block) const;
    /// Whether any member differs from the block. With an optional property missing, only a null member is the same.
    bool IsPropertyDifferent(const PropertyBlock& block) const;

private:
    WeakRef<Object> m_target;
};

}  // namespace Brask
