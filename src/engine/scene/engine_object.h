#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "core/string.h"

namespace Brask::Engine {

/// How an object is kept out of sight and out of saved files; tools that list objects pass over the hidden ones.
/// A set of bits: `HideAndDontSave` is every one of them but 2.
enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    HideAndDontSave = 61,
};

/// Base of what the engine can destroy: scene objects, components and assets. Once destroyed it tests false for ever
/// and stays safe to hold. Main thread only.
class EngineObject : public virtual Object {
public:
    /// Every object of that kind that lives and is not destroyed, in the order in which they were made: assets, scene
    /// objects of scenes and templates, and components. For the memory tools, not for every frame; main thread.
    template <class T>
    static std::vector<Ref<T>> AllLive() {
        std::vector<Ref<T>> result;
        for (Ref<EngineObject>& object : AllLiveObjects()) {
            if (auto wanted = object.As<T>(); wanted) result.push_back(std::move(wanted));
        }
        return result;
    }

    /// Unique in the process and never 0.
    int InstanceId() const { return m_instanceId; }
    bool IsDestroyed() const final { return m_destroyed; }
    /// The bytes that it holds besides its own object, such as pixels or vertices, as far as the engine keeps them.
    virtual int64_t MemorySize() const { return 0; }
    /// None for a new object, and for a copy.
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

protected:
    EngineObject();
    /// A copy is a new object, with an id of its own.
    EngineObject(const EngineObject& other);
    EngineObject& operator=(const EngineObject&) { return *this; }
    ~EngineObject() override;

    /// Does the destroying, and ends by calling `MarkDestroyed`. May be re-entered from a hook.
    virtual void TearDown() { MarkDestroyed(); }
    void MarkDestroyed() { m_destroyed = true; }

private:
    friend void DestroyNow(const Ref<EngineObject>& target);

    static std::vector<Ref<EngineObject>> AllLiveObjects();
    void Link();

    int m_instanceId;
    bool m_destroyed = false;
    HideFlags m_hideFlags = HideFlags::None;
    // The list of live objects, which any thread may join. It names each object weakly, since one that is being freed
    // elsewhere leaves the list only at the end of its destructor.
    WeakRef<EngineObject> m_self;
    EngineObject* m_previousLive = nullptr;
    EngineObject* m_nextLive = nullptr;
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
