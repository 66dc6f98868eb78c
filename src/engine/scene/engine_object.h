#pragma once

#include "core/object.h"
#include "core/string.h"

namespace Brask::Engine {

/// Base of what the engine can destroy: scene objects, components and assets. Once destroyed it tests false for ever
/// and stays safe to hold. Main thread only.
class EngineObject : public virtual Object {
public:
    /// Unique in the process and never 0.
    int InstanceId() const { return m_instanceId; }
    bool IsDestroyed() const final { return m_destroyed; }

protected:
    EngineObject();

    /// Does the destroying, and ends by calling `MarkDestroyed`. May be re-entered from a hook.
    virtual void TearDown() { MarkDestroyed(); }
    void MarkDestroyed() { m_destroyed = true; }

private:
    friend void DestroyNow(const Ref<EngineObject>& target);

    int m_instanceId;
    bool m_destroyed = false;
};

/// Something loaded or built that scenes share: a texture, a mesh, a material, an animation graph. `Instantiate` never
/// copies one.
class Asset : public EngineObject {
public:
    const String& Name() const { return m_name; }
    void SetName(String name) { m_name = std::move(name); }

protected:
    String m_name;
};

/// Destroys at the end of the frame, or of the first frame `delaySeconds` of scaled time from now. Null and destroyed
/// targets are ignored. Destroying a component leaves its scene object.
void Destroy(const Ref<EngineObject>& target, float delaySeconds = 0);
void DestroyNow(const Ref<EngineObject>& target);

}  // namespace Brask::Engine
