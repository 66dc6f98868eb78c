/*
 * Measures and trims the process's memory, describes engine objects in words and writes reports to
 * numbered files. The report functions append to a text buffer of the caller's and leave the
 * looking to the monitors they are given, so the same code serves any set of them. Trimming runs
 * at once and is timed directly, while unloading assets is spread over frames by a routine that
 * logs its own duration.
 */
#include "devtools/tools/mem_utils.h"

#include <malloc.h>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/files.h"
#include "core/global.h"
#include "core/routine.h"
#include "engine/assets/resources.h"
#include "engine/platform/device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask::PerfMetricsHUD {
namespace {

/// The number of the last report file of this run.
struct TmpFileNumber {
    int Value = 0;
};

int64_t ElapsedMilliseconds(double start) {
    // The clock counts in seconds and the cast drops fractions, so 0.0127 s is reported as 12 ms.
    return static_cast<int64_t>((Clock::Monotonic() - start) * 1000);
}

// The time logged runs from the start to the frame in which the operation is found done, so it
// includes the frames waited between checks.
Routine UnloadUnusedAssetsRoutine() {
    const double start = Clock::Monotonic();
    const Ref<Engine::LoadOperation> unloading = Engine::Resources::UnloadUnusedAssets();
    while (!unloading->IsDone()) co_await NextFrame();
    EngineLog::Info(Format("UnloadUnusedAssets took {0} ms", ElapsedMilliseconds(start)));
}

}  // namespace

void MemUtils::GcCollectImpl() {
    // Asks glibc to hand free heap memory back to the system. It destroys no objects; memory still
    // allocated stays where it is.
    malloc_trim(0);
}

String MemUtils::GcCollect() {
    const int64_t before = Engine::Device::Status().ResidentMemory();
    const double start = Clock::Monotonic();
    GcCollectImpl();
    const int64_t elapsed = ElapsedMilliseconds(start);
    // Read after the elapsed time is taken, so this query isn't counted. The difference covers the
    // whole process and turns negative if resident memory grew meanwhile.
    const int64_t after = Engine::Device::Status().ResidentMemory();
    String text =
        Format("GcCollect took {0} ms. It released {1} MB of memory", elapsed, static_cast<float>(before - after) * Mb);
    EngineLog::Info(text);
    return text;
}

void MemUtils::UnloadUnusedAssets() {
    const auto application = IApplicationManager::Instance();
    // The routine needs the application to step it from frame to frame, so without one the request
    // is only logged.
    if (!application) return EngineLog::Warning("UnloadUnusedAssets needs a running application");
    application->StartSteppedTask(UnloadUnusedAssetsRoutine());
}

String MemUtils::GetObjectDescription(const Ref<Object>& object) {
    if (const auto sceneObject = object.As<Engine::SceneObject>()) {
        const auto scene = sceneObject->GetScene();
        const String path = SceneObjectUtils::GetFullPath(sceneObject);
        // An object without a scene, or in a scene without a name, is marked as a prefab.
        // Components, below, give their object's path without that mark.
        return scene && !scene->Name().IsNullOrEmpty() ? path : Format("[prefab] {0}", path);
    }
    if (const auto component = object.As<Engine::Component>()) {
        return SceneObjectUtils::GetFullPath(component->GetSceneObject());
    }
    if (const auto material = object.As<Engine::Material>()) {
        const auto& shader = material->GetShader();
        return Format("{0} {1} {2}", shader ? shader->Name() : String(""), Join(";", material->Keywords()), "");
    }
    if (const auto texture = object.As<Engine::Texture>()) {
        return Format("{0}x{1}-{2}", texture->Width(), texture->Height(), EnumName(texture->Format()));
    }
    if (const auto mesh = object.As<Engine::Mesh>()) return Format("vertexCount: {0}", CountOf(mesh->Vertices()));
    // A shader is a known type with nothing to add, hence an empty text rather than "Unknown".
    if (object.As<Engine::Shader>()) return "";
    return "Unknown";
}

Path MemUtils::SaveToTmpFile(std::string_view prefix, std::string_view contents) {
    // One counter serves all prefixes and is raised before use: a first report gets 1, and the
    // next gets 2 even under another prefix.
    const int number = ++Global<TmpFileNumber>::Get().Value;
    const Path path = DataFolder() / fmt::format("{}_{}.txt", prefix, number);
    WriteFile(path, contents, FileAccess::OwnerOnly);
    EngineLog::Info(fmt::format("File {}. Use `cat \"{}\"` to access", prefix, path.string()));
    return path;
}

void MemUtils::PrintEngineObjDiffImpl(std::span<const Ref<IMemMonitor>> monitors, bool printDetails, std::string& sb) {
    GcCollectImpl();
    // Passed to each monitor in turn, so the TOTAL line covers them together. The format gives
    // gains a plus sign: 1.5 prints as "+1.5", and no change as "0".
    GlobalStats stats;
    for (const auto& monitor : monitors) monitor->CollectObjects(sb, printDetails, stats);
    sb += Format("TOTAL: {0:+0.###;-0.###;0}MB ({1:n3}MB)\n", stats.MemDiff, stats.TotalMem);
}

void MemUtils::PrintLeaksReportImpl(std::span<const Ref<IMemMonitor>> monitors, std::string& sb) {
    GcCollectImpl();
    for (const auto& monitor : monitors) monitor->CollectLeaks(sb);
    // Tests the whole buffer, not just what the monitors added, so `sb` must come in empty for
    // this message to appear.
    if (sb.empty()) sb += "Object leaks were not detected";
}

void MemUtils::ClearMonitors(std::span<const Ref<IMemMonitor>> monitors, std::string& sb) {
    for (const auto& monitor : monitors) monitor->Clear();
    sb += "Monitors are cleared";
}

// Each call makes new monitors; keep the returned vector to use the same ones for several reports.
std::vector<Ref<IMemMonitor>> MemUtils::StandardMonitors(bool showTypeOnly) {
    return {Make<MemMonitor<Engine::Texture>>(showTypeOnly), Make<MemMonitor<Engine::Mesh>>(showTypeOnly),
            Make<MemMonitor<Engine::Material>>(showTypeOnly), Make<MemMonitor<Engine::SceneObject>>(showTypeOnly)};
}

}  // namespace Brask::PerfMetricsHUD
