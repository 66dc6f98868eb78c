#pragma once

#include "engine/scene/component.h"
#include "foundation/injector.h"

namespace Brask {

/// A scene component whose injectable members are filled from navigation properties.
class InjectableBehaviour : public Engine::Component {
public:
    /// Must come before the other two.
    void Initialize() { m_injector = Injector(this); }
    void Inject(const PropertyBlock& block) { m_injector.Inject(block); }
    bool IsInjectedPropertyDifferent(const PropertyBlock& block) const { return m_injector.IsPropertyDifferent(block); }

private:
    Injector m_injector;
};

}  // namespace Brask
