/*
 * Resolves entries through one table of addresses, indexed by entry, in which null means not
 * looked up yet. That is why a null from `Replace` makes the next `Address` search the module
 * again.
 */
#include "sdk_bridge/native_library.h"

#include <fmt/format.h>

#include <array>
#include <atomic>

#include "core/error.h"

namespace Brask {
namespace {

std::atomic<void*>& SlotOf(const Tessel::EntryName& entry) {
    static constinit std::array<std::atomic<void*>, Tessel::ENTRY_COUNT> addresses{};
    return addresses[static_cast<size_t>(entry.index)];
}

}  // namespace

void NativeLibrary::Replace(const Tessel::EntryName& entry, void* function) {
    SlotOf(entry) = function;
}

void* NativeLibrary::Address(const Tessel::EntryName& entry) {
    if (void* known = SlotOf(entry)) return known;
    void* found = Tessel_findEntry(entry.module, entry.name);
    // Nothing is stored on failure, so a later call searches again.
    if (!found) throw NotSupportedError(fmt::format("The module {} has no entry {}.", entry.module, entry.name));
    SlotOf(entry) = found;
    return found;
}

}  // namespace Brask
