#pragma once

#include "engine/render/material.h"

namespace Brask::Engine {

/// Materials whose shader programs are built ahead of need, so that their first use does not stall a frame.
class ShaderVariantCollection final : public Asset {
public:
    static void Describe(Fields<ShaderVariantCollection>& fields);

    bool IsWarmedUp() const { return m_isWarmedUp; }
    /// The programs are built in the next frame that is drawn.
    void WarmUp();

private:
    void DrawEachOnce();

    std::vector<Ref<Material>> m_materials;
    bool m_isWarmedUp = false;
};

}  // namespace Brask::Engine
