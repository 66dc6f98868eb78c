#pragma once

#include <vector>

#include "core/object.h"

namespace Brask {

class DataPackage;
class DataPackagesInfo;
class TemplatesLoadOperation;

/// Keeps the local definition packages in step with the server's manifest. After an update, wait until
/// `IsReadyForLoad` or `HasError`, then start a load operation. Main thread only.
class IDataPackagesService : public virtual Object {
public:
    /// Every package that has content to load is on the disk.
    virtual bool IsReadyForLoad() const = 0;
    virtual bool HasPendingLoad() const = 0;
    /// A download has failed for good, or the manifest named a file outside the data folder.
    virtual bool HasError() const = 0;
    /// In load order.
    virtual const std::vector<Ref<DataPackage>>& Packages() const = 0;

    virtual void UpdatePackages(const Ref<DataPackagesInfo>& info) = 0;
    /// For a manifest that arrives while definitions are in use: a change to a package that is not tagged as
    /// reloadable raises a fatal error instead.
    virtual void TryToUpdatePackages(const Ref<DataPackagesInfo>& info) = 0;
    /// Forgets the packages and keeps their files.
    virtual void Reset() = 0;
    /// Not started yet.
    virtual Ref<TemplatesLoadOperation> CreateLoadOperation() = 0;
};

}  // namespace Brask
