/*
 * Keeps a native handle alive by counting its uses; whichever of `Dispose` or the last lease
 * brings the count to zero releases it.
 */
#include "sdk_bridge/native_handle.h"

#include "core/engine_log.h"
#include "sdk_bridge/native_library.h"

namespace Brask {

NativeHandle::Lease::Lease(const NativeHandle& owner) : m_owner(&owner) {
    int uses = owner.m_uses;
    // A plain increment could revive a count that had reached zero. A failed exchange reloads
    // `uses`, so both conditions are tested again.
    do {
        if (uses == 0 || owner.m_isDisposed) {
            throw ObjectDisposedError(fmt::format("{} has been disposed.", TypeName(typeid(owner))));
        }
    } while (!owner.m_uses.compare_exchange_weak(uses, uses + 1));
}

NativeHandle::Lease::~Lease() {
    m_owner->DropUse();
}

NativeHandle::~NativeHandle() {
    ReleaseHandle();
}

void NativeHandle::Dispose() {
    if (!m_isDisposed.exchange(true)) DropUse();
}

void NativeHandle::DropUse() const {
    if (--m_uses == 0) ReleaseHandle();
}

void NativeHandle::ReleaseHandle() const {
    if (const Tessel::Handle handle = m_handle.exchange(nullptr)) {
        CatchAndLog("Releasing a native handle", [&] { NativeLibrary::Find (*m_dispose)(handle); });
    }
}

}  // namespace Brask
