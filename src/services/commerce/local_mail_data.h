#pragma once

#include "foundation/entity/data.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_action.h"
#include "server_api/requests/i_mail_requests.h"

namespace Brask {

/// Marks a promotional mail that was made on the device, and of which the server knows nothing.
class LocalMailData final : public InstanceData<LocalMailData> {
public:
    /// The promotion that delivered it; may be null.
    Ref<TesselBridge_PennantAction> Action;
    /// Carries out this mail's changes in place of the server.
    Ref<IMailRequests> Handler;
    String URL;
};

}  // namespace Brask
