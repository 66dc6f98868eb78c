/*
 * Finds the engine objects that an owner's fields refer to by running each field's clone step in
 * place on the member itself. The walker's `Remap` receives each reference, asks the visitor about
 * engine objects and descends into records.
 */
#include "engine/scene/references.h"

namespace Brask::Engine {
namespace {

// Follows element types down to the innermost: a list of lists of numbers ends at a number and is
// skipped.
bool MayHoldReferences(const Codec& codec) {
    if (codec.Element) return MayHoldReferences(codec.Element());
    return codec.Kind == FieldKind::Reference || codec.Kind == FieldKind::Struct;
}

/// Borrows the walk of a member-wise copy, and answers every question itself so that nothing is copied.
class ReferenceWalker final : public CloneContext {
public:
    explicit ReferenceWalker(const std::function<bool(const EngineObject&)>& visit) : m_visit(visit) {}

    void Walk(Object& owner) {
        const TypeInfo* type = owner.DescribedType();
        if (!type) return;
        for (const Field& field : type->Members) {
            if (!MayHoldReferences(*field.Type)) continue;
            field.Visit(owner, Field::Access::Read, [&](void* member) { field.Type->Clone(member, *this); });
        }
    }

    std::optional<Ref<Object>> Remap(const Ref<Object>& target) override {
        if (const auto* engineObject = dynamic_cast<EngineObject*>(target.Get())) {
            // The result is written back to the member: the same target leaves it unchanged, null
            // clears it.
            return m_visit(*engineObject) ? target : nullptr;
        }
        // Each record is walked only once, so records that refer to each other in a circle do not
        // recurse for ever.
        if (target && m_records.Add(target)) Walk(*target);
        return target;
    }

private:
    const std::function<bool(const EngineObject&)>& m_visit;
    Set<Ref<Object>> m_records;
};

}  // namespace

void VisitReferences(Object& owner, const std::function<bool(const EngineObject&)>& visit) {
    ReferenceWalker(visit).Walk(owner);
}

}  // namespace Brask::Engine
