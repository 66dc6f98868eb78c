#pragma once

#include "tessel/entries.h"

namespace Brask {

/// Finds the SDK's entries by name on their first use, and keeps them. Any thread.
class NativeLibrary {
public:
    NativeLibrary() = delete;

    /// Throws `NotSupportedError`, naming the entry, when the SDK lacks it.
    template <class Signature>
    static Signature* Find(const Tessel::Entry<Signature>& entry) {
        return reinterpret_cast<Signature*>(Address(entry));
    }

    /// Puts another function in an entry's place. Null brings the SDK's own back.
    static void Replace(const Tessel::EntryName& entry, void* function);

private:
    static void* Address(const Tessel::EntryName& entry);
};

}  // namespace Brask
