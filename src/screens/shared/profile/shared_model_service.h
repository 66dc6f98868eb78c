#pragma once

#include "contracts/services/i_shared_model_service.h"
#include "foundation/factories.h"
#include "screens/shared/profile/entity_model_cache.h"
#include "services/game/ui/i_shared_alliance_model.h"

namespace Brask {

class IApplicationManager;

/// Makes the screens' models by class name from the services, the model's name and these arguments:
/// - none: the entity models and "EmptyAllianceModel", "EmptyPlayerModel", "EmptyUnitTemplateModel",
/// "EmptyUnitClassModel";
/// - `Ref<ModelBase>`, the empty sector model or null: the space node models;
/// - `EntityId, String` (the name), or `Ref<AllianceSummaryData>`: "AllianceModel";
/// - `EntityId`: "PlayerModel" and "CommanderSlotModel";
/// - `String`: "UnitTemplateModel", and `ShipClass`: "UnitClassModel", both filled with their data.
template <class... Args>
using ModelFactories = Factories<ModelBase, IServiceContext&, String, Args...>;

/// How the service refreshes a "PlayerModel".
class ISharedPlayerModel : public virtual Object {
public:
    virtual void SetPlayerSummaryData(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summary) = 0;
};

/// Keeps entity, alliance and player models for a grace period after their last use, and the rest until `Reset`.
/// Every model is made on its first request.
class SharedModelService : public ISharedModelService {
public:
    static constexpr int GRACE_PERIOD_FRAMES = 1800;
    static constexpr float MODEL_CLEANUP_PERIOD_SECONDS = 10;
    static constexpr const char* SHARED_MODEL_NAME_PREFIX = "Shared_";

    /// Without an application there is no periodic clean-up.
    SharedModelService(const Ref<IApplicationManager>& application, IServiceContext& services);

    void Initialize();
    void Reset() override;

    using ISharedModelService::GetAllianceModelProxy, ISharedModelService::GetCommanderSlotModelProxy,
        ISharedModelService::GetConstantBoolModel, ISharedModelService::GetEntityModelProxy,
        ISharedModelService::GetPlayerModelProxy, ISharedModelService::GetUnitClassModelProxy,
        ISharedModelService::GetUnitTemplateModelProxy;
    Proxy GetEntityModelProxy(const String& modelClass, const EntityId& entityId, const Proxy& proxy) override;
    Proxy GetAllianceModelProxy(const EntityId& allianceId, const String& allianceName, const Proxy& proxy) override;
    Proxy GetAllianceModelProxy(const Ref<AllianceSummaryData>& summaryData, const Proxy& proxy) override;
    Proxy GetPlayerModelProxy(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summaryData,
                              const Proxy& proxy) override;
    Proxy GetUnitTemplateModelProxy(const String& unitTemplateName, const Proxy& proxy) override;
    Proxy GetUnitClassModelProxy(ShipClass shipClass, const Proxy& proxy) override;
    Proxy GetCommanderSlotModelProxy(const EntityId& commanderId, const Proxy& proxy) override;
    Proxy GetConstantBoolModel(bool withValue, const Proxy& proxy) override;

    const Map<String, Ref<EntityModelCache>>& ModelCaches() const { return m_entityModelCaches; }
    int NumCachedEntries() const;

    virtual float GetDeltaTime() const;
    virtual int GetFrameCount() const;
    virtual void CleanUpUnreferencedModels(int currentFrame, int gracePeriodFrames = GRACE_PERIOD_FRAMES);

private:
    using ModelCache = UIModelCache<ModelBase>;

    Ref<ModelBase> EmptyEntityModel(const String& modelClass) override;
    Ref<ModelBase> EmptyModel(const String& modelClass) override;
    Ref<ModelBase> CreateEntityModel(const String& modelClass, const String& name, const Ref<ModelBase>& sector);
    template <class... Args>
    Ref<ModelBase> GetOrCreate(ModelCache& cache, const String& key, std::string_view modelClass, const String& name,
                               Args... args);
    void OnUpdate();
    void OnLowMemory() { CleanUpUnreferencedModels(GetFrameCount(), 0); }

    WeakRef<IServiceContext> m_services;
    Map<String, Ref<EntityModelCache>> m_entityModelCaches;  // By class name.
    ModelCache m_emptyModels;                                // By class name.
    ModelCache m_allianceModelCache;
    ModelCache m_playerModelCache;
    ModelCache m_unitModelCache;
    ModelCache m_unitClassModelCache;
    ModelCache m_commanderSlotModelCache;
    Ref<ModelBase> m_trueBoolModel;
    Ref<ModelBase> m_falseBoolModel;
    float m_cleanupPeriodElapsed = 0;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
