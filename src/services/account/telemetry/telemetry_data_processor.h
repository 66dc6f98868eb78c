#pragma once

#include "components/messages/governance.h"
#include "contracts/services/telemetry_types.h"
#include "foundation/entity/data_processor.h"
#include "services/account/telemetry/brask_telemetry_controller.h"

namespace Brask {

/// Names the server in telemetry, by the id of the entity that holds the faction's leadership.
class TelemetryDataProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override {
        return entity->ContainsData<FactionLeadershipData>();
    }
    using DataProcessor::OnInitialize;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override {
        BraskTelemetryController::Instance().AddCustomKey(TelemetryConstants::SERVER_NAME,
                                                          entity->UniqueId().ToString());
    }
};

}  // namespace Brask
