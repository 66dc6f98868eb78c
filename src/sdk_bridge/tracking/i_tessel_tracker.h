#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// Follows what the SDK's tracking module logs and how it is switched. Called on the main thread.
class ITesselTracker : public virtual Object {
public:
    virtual void onSetDefaultEnableState(bool enable, bool postEnable) = 0;
    virtual void onSetEnable(bool enable) = 0;
    virtual void onSetPostEnable(bool enable) = 0;
    virtual void onSetContextAttribute(const String& key, const Json& value) = 0;
    virtual String onLogEvent(const Json& eventData) = 0;
};

}  // namespace Brask
