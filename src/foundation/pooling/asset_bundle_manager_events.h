#pragma once

#include "core/delegate.h"
#include "core/global.h"

namespace Brask {

struct AssetBundleManagerEvents {
    /// Raised before unused bundles are unloaded: whoever caches objects made from assets should drop them.
    static Event<>& UnloadCachedAssets() { return Global<Event<>, AssetBundleManagerEvents>::Get(); }
};

}  // namespace Brask
