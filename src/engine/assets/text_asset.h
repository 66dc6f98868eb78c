#pragma once

#include "core/containers.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// A file that is handed over as it is, such as a language file.
class TextAsset final : public Asset {
public:
    TextAsset(String name, Bytes data) : m_data(std::move(data)) { SetName(std::move(name)); }

    const Bytes& Data() const { return m_data; }
    String Text() const { return AsText(m_data); }

private:
    Bytes m_data;
};

}  // namespace Brask::Engine
