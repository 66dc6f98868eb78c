/*
 * Plays full-screen wipes by running one material value over time. SetStyleTemplate picks a
 * template by trigger name, PlayIn or PlayOut takes style and duration from it, and Play hands the
 * style's material to a controller and shows the wipe camera. OnFrame feeds the controller, whose
 * end reaches the caller through PlayComplete. Callbacks are moved out of their fields before they
 * run, because a callback may start the next wipe.
 */
#include "world/cameras/camera_wipe_manager.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {
namespace {

// The constructor registers one controller under this name and points every style at it, so styles
// differ only by material.
constexpr const char* BasicController = "BasicWipeController";

}  // namespace

void WipeStyleTemplate::Describe(Fields<WipeStyleTemplate>& fields) {
    fields.Add("TriggerName", &WipeStyleTemplate::TriggerName)
        .Add("InStyle", &WipeStyleTemplate::InStyle)
        .Add("OutStyle", &WipeStyleTemplate::OutStyle)
        .Add("InDuration", &WipeStyleTemplate::InDuration)
        .Add("OutDuration", &WipeStyleTemplate::OutDuration);
}

void CameraWipeMaterial::Describe(Fields<CameraWipeMaterial>& fields) {
    fields.Add("Material", &CameraWipeMaterial::Material).Add("Style", &CameraWipeMaterial::Style);
}

void BasicWipeController::Setup(Ref<Engine::Material> material, Ref<Engine::MeshRenderer> meshRenderer) {
    m_material = std::move(material);
    m_meshRenderer = std::move(meshRenderer);
}

void BasicWipeController::PlayIn(float duration, Action completeCallback) {
    PlayInit(duration, std::move(completeCallback), CameraWipeDirections::In);
}

void BasicWipeController::PlayOut(float duration, Action completeCallback) {
    PlayInit(duration, std::move(completeCallback), CameraWipeDirections::Out);
}

void BasicWipeController::PlayInit(float duration, Action completeCallback, CameraWipeDirections direction) {
    m_elapsed = 0;
    m_duration = duration;
    // All styles share one renderer, so each play has to give it its own material again.
    if (m_meshRenderer) m_meshRenderer->SetSharedMaterial(m_material);
    m_completeCallback = std::move(completeCallback);
    m_direction = direction;
    m_isPlaying = true;
}

void BasicWipeController::OnUpdate(float deltaTime) {
    if (!m_isPlaying) return;
    m_elapsed += deltaTime;
    // A wipe of no length is over at once, rather than writing 0/0 to the material.
    const float t = m_duration > 0 ? Engine::Clamp01(m_elapsed / m_duration) : 1.0f;
    if (m_material) m_material->SetFloat(WIPE_VALUE, m_direction == CameraWipeDirections::In ? t : 1 - t);
    // Tested after the material is written, so the last update leaves the end value there: 1 when
    // playing in, 0 when playing out.
    if (m_elapsed < m_duration) return;
    // Cleared before the callback runs: a callback that starts another wipe on this controller
    // sets the flag again, and a later reset would stop that wipe.
    m_isPlaying = false;
    if (auto callback = std::exchange(m_completeCallback, nullptr)) callback();
}

void CameraWipeManager::Describe(Fields<CameraWipeManager>& fields) {
    fields.Base<Component>()
        .Add("WipeMaterials", &CameraWipeManager::WipeMaterials)
        .Add("WipeStyleTemplates", &CameraWipeManager::WipeStyleTemplates);
}

CameraWipeManager::CameraWipeManager() {
    m_controllers.Set(BasicController, Make<BasicWipeController>());
    for (const auto style : EnumValues<CameraWipeStyles>()) m_styles.Set(style, BasicController);
}

void CameraWipeManager::OnWake() {
    m_meshRenderer = GetComponent<Engine::MeshRenderer>();
    m_camera = GetComponent<Engine::Camera>();
    SetInstance(this);
}

void CameraWipeManager::OnDestroy() {
    // A manager that woke later has taken the instance over, and must keep it when this one goes.
    if (Instance().Get() == this) SetInstance(nullptr);
    // A wipe that the scene's end cuts short holds this through the controller's callback, and the neighbours hold
    // the scene object: let go of all of it.
    m_completeCallback = nullptr;
    m_currentController = nullptr;
    m_controllers.Clear();
    m_meshRenderer = nullptr;
    m_camera = nullptr;
}

void CameraWipeManager::OnFrame() {
    // The local reference keeps the controller alive through its own update, in which PlayComplete
    // may clear m_currentController.
    if (const Ref<IWipeController> controller = m_currentController) controller->OnUpdate(Engine::Time::DeltaTime());
}

bool CameraWipeManager::IsPlaying() const {
    return m_currentController && m_currentController->IsPlaying();
}

void CameraWipeManager::SetStyleTemplate(const String& triggerName) {
    m_currentTemplate.reset();
    for (const auto& styleTemplate : WipeStyleTemplates) {
        // The loop does not stop at a match, so the last of several templates with one trigger
        // name wins. A name that matches nothing leaves no template.
        if (styleTemplate.TriggerName == triggerName) m_currentTemplate = styleTemplate;
    }
}

void CameraWipeManager::PlayIn(Action completeCallback) {
    if (!m_currentTemplate) {
        if (completeCallback) completeCallback();
        return;
    }
    PlayIn(m_currentTemplate->InStyle, m_currentTemplate->InDuration, std::move(completeCallback));
}

void CameraWipeManager::PlayOut(Action completeCallback) {
    if (!m_currentTemplate) {
        if (completeCallback) completeCallback();
        return;
    }
    PlayOut(m_currentTemplate->OutStyle, m_currentTemplate->OutDuration, std::move(completeCallback));
}

void CameraWipeManager::PlayIn(CameraWipeStyles style, float duration, Action completeCallback) {
    Play(style, duration, std::move(completeCallback), CameraWipeDirections::In);
}

void CameraWipeManager::PlayOut(CameraWipeStyles style, float duration, Action completeCallback) {
    Play(style, duration, std::move(completeCallback), CameraWipeDirections::Out);
}

void CameraWipeManager::Play(CameraWipeStyles style, float duration, Action completeCallback,
                             CameraWipeDirections direction) {
    // A style without a controller, or without a material to draw it, is played as no wipe: nothing shows, and the
    // caller goes on at once.
    if (!m_styles.Find(style) || !GetMaterialForStyle(style)) {
        // Returns before the pending callback is taken, so a wipe that is already running goes on
        // untouched.
        if (completeCallback) completeCallback();
        return;
    }
    // The play cut short tells its caller now. Taken out first, so that a play it starts is not lost.
    if (auto pending = std::exchange(m_completeCallback, nullptr)) pending();
    const auto controller = SetupController(style);
    m_currentController = controller;
    m_completeCallback = std::move(completeCallback);
    // The controller holds this callback and the manager holds the controller, a cycle that ends
    // when the wipe finishes or OnDestroy clears the controllers.
    const Action done = [self = Ref(this)] { self->PlayComplete(); };
    if (direction == CameraWipeDirections::In) {
        controller->PlayIn(duration, done);
    } else {
        controller->PlayOut(duration, done);
    }
    Show();
}

Ref<IWipeController> CameraWipeManager::SetupController(CameraWipeStyles style) {
    // Both lookups are dereferenced without a check: the style must be in m_styles, and its name
    // must have a controller in m_controllers.
    const auto controller = *m_controllers.Find(*m_styles.Find(style));
    controller->Setup(GetMaterialForStyle(style), m_meshRenderer);
    return controller;
}

Ref<Engine::Material> CameraWipeManager::GetMaterialForStyle(CameraWipeStyles style) const {
    for (const auto& entry : WipeMaterials) {
        // The first entry for a style decides. If its material is empty, Play treats the style as
        // having none, even when a later entry has one.
        if (entry.Style == style) return entry.Material;
    }
    return nullptr;
}

void CameraWipeManager::Show() {
    if (m_camera) m_camera->SetEnabled(true);
    if (m_meshRenderer) m_meshRenderer->SetEnabled(true);
    // An update of no time writes the starting value before the first frame is drawn. A wipe of
    // zero length also ends here, so its callback runs before Play returns.
    if (const Ref<IWipeController> controller = m_currentController) controller->OnUpdate(0);
}

void CameraWipeManager::Hide() {
    // Only the drawing stops. A running controller is still updated by OnFrame and still calls
    // back at its end.
    if (m_meshRenderer) m_meshRenderer->SetEnabled(false);
    if (m_camera) m_camera->SetEnabled(false);
}

void CameraWipeManager::PlayComplete() {
    // Callback and controller are both let go before the call, so IsPlaying is false inside it and
    // a wipe started there keeps its own state. The wipe camera stays on, holding the last
    // picture, until Hide is called.
    const auto callback = std::exchange(m_completeCallback, nullptr);
    m_currentController = nullptr;
    if (callback) callback();
}

void WipeQuad::Describe(Fields<WipeQuad>& fields) {
    fields.Base<Component>();
}

void WipeQuad::Initialize() {
    m_camera = GetComponent<Engine::Camera>();
    if (!m_camera) return;
    // The view is measured once, on waking; a later change of aspect or size does not rebuild the
    // quad.
    m_aspect = m_camera->Aspect();
    m_orthographicSize = m_camera->OrthographicSize;
    m_near = m_camera->NearClipPlane;
    m_far = m_camera->FarClipPlane;
    GenerateMesh();
    if (const auto renderer = GetComponent<Engine::MeshRenderer>()) renderer->SetMesh(m_mesh);
    m_camera->Orthographic = true;
}

void WipeQuad::GenerateMesh() {
    // Halfway between the planes, so neither clips the quad: 0.3 and 1000 give 500.15.
    const float z = m_near + (m_far - m_near) * 0.5f;
    // The orthographic size is half the view's height, so a size of 5 with an aspect of 2 gives
    // corners at 10 and 5 either side of the centre.
    const float w = m_orthographicSize * m_aspect;
    const float h = m_orthographicSize;
    m_mesh = Make<Engine::Mesh>();
    // The corners run from top left by way of top right and bottom right to bottom left. The
    // texture coordinates and triangle indices below rely on this order.
    m_mesh->SetVertices({{-w, h, z}, {w, h, z}, {w, -h, z}, {-w, -h, z}});
    m_mesh->SetUvs({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m_mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    m_mesh->RecalculateBounds();
}

}  // namespace Brask
