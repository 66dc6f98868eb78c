#pragma once

#include "contracts/ui/ui_layer_types.h"
#include "foundation/binding/ui_data_key.h"
#include "ui/presentation/anchors/i_cross_layer_anchor_manager.h"

// The anchors and points that the anchor manager pairs.

namespace Brask {

/// A point that anchors find by its name.
class NamedCrossLayerAnchorPointBase : public CrossLayerAnchorPoint {
public:
    static void Describe(Fields<NamedCrossLayerAnchorPointBase>& fields);

    String AnchorPointName = "";
    bool StayRegisteredWhenInactive = false;

protected:
    /// Null while there is none.
    virtual Ref<ICrossLayerAnchorManager> AnchorManager() = 0;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Register();
    void Unregister();

    bool m_isRegistered = false;
};

/// A named point of the game's anchor manager.
class NamedCrossLayerAnchorPoint final : public NamedCrossLayerAnchorPointBase {
private:
    Ref<ICrossLayerAnchorManager> AnchorManager() override;

    WeakRef<ICrossLayerAnchorManager> m_anchorManager;
};

/// Follows a point of a name; when that one leaves, the latest of those that remain.
class NamedCrossLayerAnchorBase : public CrossLayerAnchor {
public:
    static void Describe(Fields<NamedCrossLayerAnchorBase>& fields);

    String AnchorPointName = "";

protected:
    /// Null while there is none.
    virtual Ref<ICrossLayerAnchorManager> AnchorManager() = 0;

    void OnWake() override { m_isUsingNamedAnchorPoint = !AnchorPointName.IsNullOrEmpty(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { StopWatching(); }

private:
    void StopWatching();
    void OnAnchorPointRegistered(const String& name, const Ref<CrossLayerAnchorPoint>& point);
    void OnAnchorPointUnregistered(const String& name, const Ref<CrossLayerAnchorPoint>& point);

    bool m_isUsingNamedAnchorPoint = false;
    Subscriptions m_managerSubscriptions;
};

/// A named anchor of the game's anchor manager.
class NamedCrossLayerAnchor final : public NamedCrossLayerAnchorBase {
private:
    Ref<ICrossLayerAnchorManager> AnchorManager() override { return m_anchorManager.Lock(); }
    void OnWake() override;

    WeakRef<ICrossLayerAnchorManager> m_anchorManager;
};

/// A point that has one follower built for itself.
class DynamicAnchorPointBase : public CrossLayerAnchorPoint {
public:
    void SetAnchorManager(const Ref<ICrossLayerAnchorManager>& manager) { m_anchorManager = manager; }
    /// Does nothing without a manager, or while it has a request.
    virtual void RequestDynamicAnchor(int contentType, const String& contentId, const String& layerId);
    virtual void ReleaseDynamicAnchor();

protected:
    WeakRef<ICrossLayerAnchorManager> m_anchorManager;
    bool m_hasAnchorRequest = false;

private:
    int m_anchorRequestId = 0;
};

/// While it is enabled, a copy of a content template follows it on another layer.
class DynamicAnchorPoint final : public DynamicAnchorPointBase {
public:
    static void Describe(Fields<DynamicAnchorPoint>& fields);

    /// An empty name keeps the present content.
    void OnTemplateNameChanged(const String& name);

    /// Takes the template's name from the model at `DataKey`.
    bool BindTemplateName = false;
    String TemplateName = "";
    UIDataKeyRoot DataKey;
    UILayerId ContentLayer = UILayerId::Main3DLayer;
    bool KeepAnchorWhenInactive = false;

private:
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RequestContent();

    Subscriptions m_binderSubscription;
    String m_contentLayerName;
};

}  // namespace Brask
