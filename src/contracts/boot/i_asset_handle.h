#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

BRASK_ENUM(AssetStatus, NotLoaded, Loading, Loaded, Error);

class IAssetHandle;
using OnAssetStatusChangeDelegate = Delegate<void(const Ref<IAssetHandle>& handle)>;

/// One request for an asset of the content bundles. Give it back to the manager exactly once, which also drops its
/// callbacks. Main thread only.
class IAssetHandle : public virtual Object {
public:
    virtual const String& AssetName() const = 0;
    /// Null until it is loaded.
    virtual Ref<Object> Asset() const = 0;
    /// What to show meanwhile, or null.
    virtual Ref<Object> Placeholder() const = 0;
    virtual AssetStatus Status() const = 0;
    virtual void UpdatePriority(int priority, bool allowPriorityDecrease) = 0;

    /// The callback is called at once, and then at each change of the status.
    virtual void AddOnStatusChange(OnAssetStatusChangeDelegate callback) = 0;
    virtual void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) = 0;
};

}  // namespace Brask
