#pragma once

#include <atomic>

#include "sdk_bridge/bridge_types.h"

namespace Brask {

namespace Tessel {
template <class Signature>
struct Entry;
}

BRASK_ERROR(ObjectDisposedError, InvalidOperationError);

/// Owns one reference to a native object and releases it once: when disposed or freed, but never while a call on it
/// is in flight. Any thread.
class NativeHandle : public IDisposable {
public:
    /// Keeps the handle from being released for as long as it lives. Throws `ObjectDisposedError` after `Dispose`.
    class Lease {
    public:
        explicit Lease(const NativeHandle& owner);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        Tessel::Handle Get() const { return m_owner->m_handle; }

    private:
        Ref<const NativeHandle> m_owner;
    };

    NativeHandle(const NativeHandle&) = delete;
    NativeHandle& operator=(const NativeHandle&) = delete;
    ~NativeHandle() override;

    void Dispose() final;
    bool IsDisposed() const { return m_isDisposed; }
    /// True when there is no native object behind this wrapper, or no longer.
    bool IsInvalid() const { return m_handle == nullptr; }

protected:
    using DisposeEntry = Tessel::Entry<void(Tessel::Handle)>;

    NativeHandle(Tessel::Handle handle, const DisposeEntry& dispose) : m_handle(handle), m_dispose(&dispose) {}
    /// For a wrapper that starts without a handle and gets one later.
    void SetHandle(Tessel::Handle handle) { m_handle = handle; }

private:
    void DropUse() const;
    void ReleaseHandle() const;

    mutable std::atomic<Tessel::Handle> m_handle;
    const DisposeEntry* m_dispose;
    mutable std::atomic<int> m_uses = 1;  ///< The leases, and one for the owner until it disposes.
    std::atomic<bool> m_isDisposed = false;
};

}  // namespace Brask
