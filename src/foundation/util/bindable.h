#pragma once

#include "foundation/collections/worry_free_list.h"
#include "ui/binding/property_changed.h"

namespace Brask {

/// Watches one model at a time. `T` is an `INotifyPropertyChanged`.
template <class T>
class Bindable : public virtual IDisposable {
public:
    const Ref<T>& DataContext() const { return m_dataContext; }
    void SetDataContext(Ref<T> model) {
        if (model == m_dataContext) return;
        if (m_dataContext.Get()) m_dataContext->RemovePropertyChanged(Bind(this, &Bindable::ItemPropertyChanged));
        if (model) model->AddPropertyChanged(Bind(this, &Bindable::ItemPropertyChanged));
        m_dataContext = std::move(model);
    }
    virtual void SetDataSource(Ref<T> dataSource) { SetDataContext(std::move(dataSource)); }
    /// Lets go of the model. It may be given another afterwards.
    void Dispose() override { SetDataContext(nullptr); }

protected:
    virtual void ItemPropertyChanged(const PropertyChangedEventArgs& change) = 0;

private:
    Ref<T> m_dataContext;
};

/// The base of plain UI models. Listeners may come and go while they are told; removing one may reorder the rest.
class PropertyChangeBase : public virtual INotifyPropertyChanged {
public:
    void AddPropertyChanged(PropertyChangedHandler handler) override;
    void RemovePropertyChanged(const PropertyChangedHandler& handler) override;

protected:
    virtual void OnPropertyChanged(std::string_view propertyName);

private:
    WorryFreeList<PropertyChangedHandler> m_propertyChanged;
};

namespace DefaultValueHelper {

/// What a model's field starts as: the empty text rather than null, and otherwise `T()`.
template <class T>
T GetDefaultValue() {
    if constexpr (std::is_same_v<T, String>) {
        return "";
    } else {
        return T();
    }
}

}  // namespace DefaultValueHelper

}  // namespace Brask
