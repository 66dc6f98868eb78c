#pragma once

#include "ui/binding/binders/visibility_binders.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class BaseInstantiator;

/// Has the asset instantiator on its object show the template that a model names.
class AssetBinderCore : public UsingUiServices<SmartBinderBase> {
public:
    static void Describe(Fields<AssetBinderCore>& fields);

    bool IsPreparingForDisplay() const override;
    void Unbind() override;

    bool DontDelayPanel = false;
};

template <class T>
using AssetBinderBase = BinderOf<T, AssetBinderCore>;

class AssetBinder final : public AssetBinderBase<StringModel> {
protected:
    void Refresh() override;
};

BRASK_ENUM(PortraitDirection, Left, Right);

/// Shows the portrait template of an image name, facing one way.
class PortraitBinder final : public AssetBinderBase<IImageModel> {
public:
    static void Describe(Fields<PortraitBinder>& fields);

    PortraitDirection Direction = PortraitDirection::Left;
    UIImageType ImageType = UIImageType::Default;

protected:
    void Refresh() override;
};

/// Keeps a copy of a template under its object while all its keys pass.
class MultiKeysAssetBinder final : public MultiKeysConditionBinder {
public:
    static void Describe(Fields<MultiKeysAssetBinder>& fields);

    Ref<Engine::SceneObject> Template;

protected:
    void Refresh() override;

private:
    WeakRef<Engine::SceneObject> m_instance;
};

/// While enabled, shows one template when all its keys pass and another when they do not.
class MultiKeysAdvancedAssetBinder final : public MultiKeysConditionBinder {
public:
    static void Describe(Fields<MultiKeysAdvancedAssetBinder>& fields);
    /// Templates whose name matches it are pooled by every binder that wakes afterwards. Empty unless set.
    static String& PoolRegex();

    Ref<Engine::SceneObject> Template;
    Ref<Engine::SceneObject> InverseTemplate;
    bool Pooled = false;

protected:
    void Refresh() override;
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Ref<BaseInstantiator> CreateInstantiator(const Ref<Engine::SceneObject>& objectTemplate) const;

    Ref<BaseInstantiator> m_baseInstantiator;
    Ref<BaseInstantiator> m_inverseInstantiator;
};

}  // namespace Brask
