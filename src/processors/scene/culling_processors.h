#pragma once

#include "core/vectors.h"
#include "engine/render/camera.h"
#include "engine/render/visibility_query.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

class IOverviewService;
class IViewService;

/// Gives its entities a visibility query in `CullingData`, and keeps the queries on the active camera.
class CullingProcessor : public DataProcessor, public IUpdatedProcessor {
public:
    explicit CullingProcessor(IServiceContext& services);

protected:
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// Null when the entity cannot be watched yet; it is asked again when the camera changes.
    virtual Ref<Engine::VisibilityQuery> CreateQuery(const Ref<RuntimeEntity>& entity) = 0;
    virtual std::vector<float> DistanceBands(const Ref<RuntimeEntity>& entity, float overviewDistance) const = 0;
    /// By default the distance bands do not count.
    virtual void OnVisibilityEvent(const Ref<RuntimeEntity>& entity, const Engine::VisibilityEvent& event);

    const Ref<Engine::Camera>& CurrentCamera() const { return m_currentCamera; }
    void FollowActiveCamera();
    static void RemoveCullingData(const Ref<RuntimeEntity>& entity);

private:
    void Aim(Engine::VisibilityQuery& query, const Ref<RuntimeEntity>& entity) const;

    Ref<IOverviewService> m_overviewService;
    Ref<Engine::Camera> m_currentCamera;
};

/// Subscribes to an asteroid field while it is near and in view, and for a while after.
class AsteroidFieldCullingProcessor final : public CullingProcessor {
public:
    explicit AsteroidFieldCullingProcessor(IServiceContext& services);

    void ClearCullingData();

    bool PauseCulling = false;

private:
    struct InactiveField {
        EntityId Id;
        float Since;  ///< Game time, in seconds.
    };

    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate() override;
    void OnClear() override;
    void OnEntityRemoved(const Ref<RuntimeEntity>&) override {}
    Ref<Engine::VisibilityQuery> CreateQuery(const Ref<RuntimeEntity>& entity) override;
    std::vector<float> DistanceBands(const Ref<RuntimeEntity>& entity, float overviewDistance) const override;
    void OnVisibilityEvent(const Ref<RuntimeEntity>& entity, const Engine::VisibilityEvent& event) override;

    Ref<IViewService> m_viewService;
    std::vector<InactiveField> m_inactiveAsteroidFields;  // Oldest first.
    int m_inactivateAsteroidFieldUnsubscribeSeconds;
    int m_inactivateAsteroidFieldUnsubscribeMaxCount;
};

/// Culls travelling fleets and fleet groups, by a sphere that follows them.
class FleetCullingProcessor final : public CullingProcessor {
public:
    using CullingProcessor::CullingProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate() override;
    Ref<Engine::VisibilityQuery> CreateQuery(const Ref<RuntimeEntity>& entity) override;
    std::vector<float> DistanceBands(const Ref<RuntimeEntity>& entity, float overviewDistance) const override;

    void MoveToFleet(Vector3& position, const Ref<RuntimeEntity>& entity) const;
};

/// Culls the space nodes that are no asteroid fields. Planets and conflicts are seen from any distance.
class SpaceNodeCullingProcessor final : public CullingProcessor {
public:
    using CullingProcessor::CullingProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate() override;
    Ref<Engine::VisibilityQuery> CreateQuery(const Ref<RuntimeEntity>& entity) override;
    std::vector<float> DistanceBands(const Ref<RuntimeEntity>& entity, float overviewDistance) const override;
};

}  // namespace Brask
