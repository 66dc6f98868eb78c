/*
 * Keeps a template's components in a list that is scanned front to back, and resolves a template
 * name to its template on the first successful use.
 */
#include "foundation/entity/entity_template.h"

namespace Brask {

Ref<IData> IEntityTemplate::Current(const std::type_info& type) const {
    for (const auto& data : Data()) {
        const IData& component = *data;
        if (typeid(component) == type) return data;
    }
    return nullptr;
}

void EntityTemplate::AddData(Ref<IData> data) {
    if (!data) throw ArgumentError("A template cannot hold a null component.");
    m_data.push_back(std::move(data));
}

void EntityTemplate::RemoveData(const IData& data) {
    std::erase_if(m_data, [&](const Ref<IData>& held) { return held.Get() == &data; });
}

Ref<IEntityTemplate> EntityTemplateRef::Value(const IEntityTemplateProvider& provider) const {
    // A failed look-up leaves null, so the next call asks again; after a success, later providers
    // are not asked.
    if (!m_entityTemplate) m_entityTemplate = provider.GetTemplate(m_name);
    return m_entityTemplate;
}

}  // namespace Brask
