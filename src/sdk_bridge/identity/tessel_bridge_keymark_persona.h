#pragma once

#include <nlohmann/json.hpp>

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// A player's profile record in the identity service.
struct TesselBridge_KeymarkPersona {
    String personaId;
    String pidId;
    String name;
    String displayName;
    String nickName;
    String namespaceName;
    bool isVisible = false;
    String status;
    String statusReasonCode;
    String privacyLevel;
    String dateCreated;
    String lastAuthenticated;
    Json personaProperties;  ///< Null when the service sent none.

    String ToString() const;
};

}  // namespace Brask
