#pragma once

#include "foundation/binding/ui_data_provider.h"
#include "ui/presentation/panels/panel_group.h"

namespace Brask {

/// A panel group with the data providers that feed its panels. They are made before the panels are requested, and
/// disposed once the panels are gone. Provider classes are given by name.
class PanelAndDataProviderGroup : public PanelGroup {
public:
    using PanelGroup::PanelGroup;

    void Show() override;
    void Hide(bool immediate = false) override;

    void AddDataProviders(const std::vector<String>& classNames);
    void RemoveDataProviders(const std::vector<String>& classNames);
    bool AreDataProvidersActive() const { return !m_activeDataProviders.empty(); }

    /// Null while the group is not active.
    template <class T>
    Ref<T> GetDataProviderInstance() const {
        if (!IsActive()) return nullptr;
        for (const auto& provider : m_activeDataProviders) {
            if (auto match = provider.template As<T>()) return match;
        }
        return nullptr;
    }

protected:
    virtual void InstantiateDataProviders();
    virtual void DestroyDataProviders();

    /// A class that gives null is skipped.
    virtual Ref<UIDataProviderBase> CreateDataProvider(const String& className) = 0;
    virtual void RegisterDataProvider(const Ref<UIDataProviderBase>& provider) = 0;
    virtual void UnregisterDataProvider(const Ref<UIDataProviderBase>& provider) = 0;

    std::vector<Ref<UIDataProviderBase>> m_activeDataProviders;

private:
    std::vector<String> m_dataProviderClasses;
};

}  // namespace Brask
