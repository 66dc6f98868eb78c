/*
 * Declares a processor that keeps no state of its own: initialization and data changes share one
 * path to the audio service, and removal resets what they set there.
 */
#pragma once

#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// Sets the sound switch of the player's faction.
class PlayerSummaryProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
