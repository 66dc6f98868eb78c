#pragma once

#include "components/forward.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

/// How the shared model service, the alliance processors and the request services refresh an "AllianceModel", which
/// the screens make.
class ISharedAllianceModel : public virtual Object {
public:
    virtual void SetAllianceName(const String& name) = 0;
    virtual void SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) = 0;
    virtual void SetAllianceDetailsData(const Ref<AllianceDetailsData>& details) = 0;
    /// After the local player's alliance applications changed.
    virtual void UpdateWithLocalPlayerAllianceApplications() = 0;
    virtual void FetchCoalitionDetailsIfNeeded(bool forceFetch) = 0;
};

}  // namespace Brask
