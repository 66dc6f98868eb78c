#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "services/account/i_achievement_service.h"

namespace Brask {

/// Registers each commander with the commander service, under its owner.
class PlayerCommandersProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Map<Ref<RuntimeEntity>, EntityId> m_owners;  // The summary may be gone by the time that a commander leaves.
};

/// Hands the player's rates of progress to the progress points service.
class ProgressPointsRateProgressor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
};

/// Reports the progress of tasks as that of their achievements, and unlocks those in the player's history.
class PlayerAchievementProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;

    /// Empty for a task without one.
    String FindAchievement(const String& taskName) const;
    void ProcessTasks(const PlayerTasksUpdateData& tasks, IAchievementService& achievements);
    void ProcessHistory(const PlayerEventHistoryData& history, IAchievementService& achievements);

    Set<String> m_achievementsCompleted;
    Map<String, float> m_achievementProgress;
};

/// Shows a toast when a flagship's repair ends.
class FlagshipRepairProcessor final : public DataProcessor {
public:
    static constexpr const char* TxtMessageFlagshipRepairCompleteTitle = "txt_message_flagship_repair_complete_title";
    static constexpr const char* TxtMessageFlagshipRepairCompleteBody = "txt_message_flagship_repair_complete_body";

    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    String AvatarImageOf(const Ref<RuntimeEntity>& commander) const;
};

}  // namespace Brask
