/*
 * Sends decorations through the scene and destroys objects that stay out of view.
 * FlyByInstantiator repeatedly copies a random MoveByVelocity object at its own position and turns
 * the copy's velocity to its own rotation; MoveByVelocity then carries the copy along every frame.
 * DestroyInvisible runs a countdown that stops when the object comes into view and destroys the
 * target if it runs out.
 */
#include "world/visuals/fly_bys.h"

#include "core/fields.h"
#include "core/routine.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask {

void DestroyInvisible::Describe(Fields<DestroyInvisible>& fields) {
    fields.Base<Component>()
        .Add("Delay", &DestroyInvisible::Delay)
        .Add("DestroyTarget", &DestroyInvisible::DestroyTarget);
}

void DestroyInvisible::StartWait() {
    // Passed as parameters because a coroutine keeps those in its frame, while captures would end
    // with the temporary lambda.
    m_wait = StartRoutine([](DestroyInvisible* self, float delay) -> Routine {
        co_await Seconds(delay);
        if (self->DestroyTarget) Engine::Destroy(self->DestroyTarget);
    }(this, Delay));
}

void DestroyInvisible::OnBecameVisible() {
    if (m_wait) std::exchange(m_wait, nullptr)->Stop();
}

void DestroyInvisible::OnBecameInvisible() {
    // A running wait goes on undisturbed, so repeated calls do not prolong it.
    if (!m_wait || !m_wait->IsRunning()) StartWait();
}

void MoveByVelocity::Describe(Fields<MoveByVelocity>& fields) {
    fields.Base<Component>().Add("Velocity", &MoveByVelocity::Velocity);
}

void MoveByVelocity::OnFrame() {
    GetTransform()->SetPosition(GetTransform()->Position() + Velocity * Engine::Time::DeltaTime());
}

void FlyByInstantiator::Describe(Fields<FlyByInstantiator>& fields) {
    fields.Base<Component>()
        .Add("FlyByObjects", &FlyByInstantiator::FlyByObjects)
        .Add("Interval", &FlyByInstantiator::Interval)
        .Method("FlyByObject", &FlyByInstantiator::FlyByObject);
}

void FlyByInstantiator::OnStart() {
    StartRoutine([](FlyByInstantiator* self) -> Routine {
        for (;;) {
            self->FlyByObject();
            // An interval of 0 or less would send one every frame; once a frame is the most it does.
            co_await (self->Interval > 0 ? Seconds(self->Interval) : NextFrame());
        }
    }(this));
}

void FlyByInstantiator::FlyByObject() {
    if (FlyByObjects.empty()) return;
    const int pick = Engine::Random::Range(0, CountOf(FlyByObjects));
    const auto& original = FlyByObjects[static_cast<size_t>(pick)];
    // An empty slot that is picked skips this launch.
    if (!original) return;
    const auto& transform = *GetTransform();
    const auto copy = Engine::Instantiate(original, transform.Position(), transform.Rotation());
    // Turned on the copy alone, so the original keeps its local velocity for the next launch.
    copy->Velocity = transform.Rotation() * copy->Velocity;
}

}  // namespace Brask
