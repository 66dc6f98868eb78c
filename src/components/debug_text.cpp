/*
 * Turns values into readable text and gathers it in one string, a line per value; the templates in
 * the header choose how a value prints and end in AddLine here.
 */
#include "components/debug_text.h"

#include "core/format.h"

namespace Brask {

// Being no template, this overload and the vector ones win over the general TextOf for their exact
// types.
String DebugText::TextOf(const RuntimeEntityRef&) {
    return "Stoneleaf.Entity.RuntimeEntityRef";
}

String DebugText::TextOf(const Vector2& vector) {
    return Format("({0:F1}, {1:F1})", vector.x, vector.y);
}

String DebugText::TextOf(const Vector3& vector) {
    return Format("({0:F1}, {1:F1}, {2:F1})", vector.x, vector.y, vector.z);
}

String DebugText::TextOf(const Vector4& vector) {
    return Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", vector.x, vector.y, vector.z, vector.w);
}

String DebugText::RecordText(const Object* record) {
    return record ? String("Generated.DataComponents.") + TypeName(typeid(*record)) : String();
}

void DebugText::AddLine(std::string_view label, std::string_view value) {
    m_text += fmt::format("{}: {}\n", label, value);
}

void DebugText::AddLine(std::string_view label, std::string_view index, std::string_view value) {
    m_text += fmt::format("{}[{}]: {}\n", label, index, value);
}

}  // namespace Brask
