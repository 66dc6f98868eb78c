#pragma once

#include "core/fields.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// Stands for the shader variants that a group of scenes needs. The renderer builds all of its few programs when it
/// starts, so there is no work left for warming up.
class ShaderVariantCollection final : public Asset {
public:
    static void Describe(Fields<ShaderVariantCollection>&) {}

    bool IsWarmedUp() const { return m_isWarmedUp; }
    void WarmUp() { m_isWarmedUp = true; }

private:
    bool m_isWarmedUp = false;
};

}  // namespace Brask::Engine
