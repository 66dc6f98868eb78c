#pragma once

#include "foundation/operation.h"
#include "network/view/i_view_service.h"

namespace Brask {

/// Starts the view service, and succeeds once the socket is open. It never fails or times out.
class InitViewServiceOperation final : public Operation<InitViewServiceOperation> {
public:
    explicit InitViewServiceOperation(IViewService& viewService) {
        viewService.Init([self = Ref(this)] { self->Success(); });
    }
};

}  // namespace Brask
