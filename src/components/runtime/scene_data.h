#pragma once

#include "core/enum.h"
#include "core/vectors.h"
#include "foundation/entity/data.h"

namespace Brask {

namespace Engine {
class SceneObject;
class VisibilityQuery;
}  // namespace Engine
class IAssetHandle;

/// Where the entity's scene object stands.
class TransformData final : public InstanceData<TransformData> {
public:
    Vector3 Position;
    Quaternion Rotation;
};

/// The entity is to be shown on the current map.
class VisibilityData final : public RuntimeOnlyData<VisibilityData> {};

/// Whether the entity is in view, and the query that finds out.
class CullingData final : public RuntimeOnlyData<CullingData> {
public:
    Ref<Engine::VisibilityQuery> CullGroup;
    bool IsVisible = false;
};

/// What the entity's scene object is to hang under.
class SceneObjectParentData final : public RuntimeOnlyData<SceneObjectParentData> {
public:
    Ref<Engine::SceneObject> Parent;
};

/// Present while the entity's object template is being fetched.
class StreamedAssetData final : public RuntimeOnlyData<StreamedAssetData> {
public:
    Ref<IAssetHandle> AssetHandle;
    int Priority = 0;
};

BRASK_ENUM(PooledAssetState, Culled, NoAsset, Placeholder, FullAsset);

/// The entity borrows its scene object from a pool.
class PooledAssetData final : public RuntimeOnlyData<PooledAssetData> {
public:
    bool IsVisible() const { return State != PooledAssetState::Culled; }

    PooledAssetState State = PooledAssetState::Culled;
};

}  // namespace Brask
