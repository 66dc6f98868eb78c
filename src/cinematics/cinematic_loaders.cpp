/*
 * Loads the art of a cinematic and puts it into the scene: points of interest, camera cards, the
 * skybox with its camera rig, and ships. Each loader goes through Load, which sets a status and
 * calls back, then Setup, which instantiates into the scene, and then Teardown, which also gives
 * up a load in progress. All but the ship loader fetch prefabs through CinematicAssetRequests and
 * keep the models for Setup. Places found in the scene are held weakly, so Teardown can pass over
 * those already destroyed.
 */
#include "cinematics/cinematic_loaders.h"

#include <deque>

#include "cinematics/art/cinematic_skybox_constraint.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/cinematic_ship_pool.h"
#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/space_nodes.h"
#include "components/runtime/space_node_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "core/numbers.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/timeline/virtual_camera.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

namespace {

using Engine::Include;

// Without services or a bundle manager the requests yield null handles and Start reports success
// at once, so a loader must cope with a null prefab even after a successful load.
Ref<CinematicAssetRequests> NewRequests(const Ref<IServiceContext>& services) {
    return Make<CinematicAssetRequests>(services ? services->TryGetServiceProvider<IAssetBundleManager>() : nullptr);
}

void ReportDlcError(const Ref<IServiceContext>& services, String description) {
    const auto handler = services ? services->TryGetServiceProvider<IErrorHandlerService>() : nullptr;
    if (handler) {
        handler->HandleError(
            Make<GenericErrorInfo>(ErrorPriority::DlcOperation, std::move(description), nullptr, true));
    }
}

/// Each root with its active descendants.
template <class T>
std::vector<Ref<T>> UnderRoots(const Ref<Engine::Scene>& scene) {
    std::vector<Ref<T>> found;
    if (!scene) return found;
    // The list is complete before callers instantiate anything, so objects they add are not
    // searched.
    for (const auto& root : std::vector(scene->Roots())) {
        for (const auto& each : root->GetComponentsInChildren<T>(Include::ActiveOnly)) found.push_back(each);
    }
    return found;
}

}  // namespace

CinematicPoiLoader::CinematicPoiLoader(Ref<SpaceNodeData> spaceNodeData, int cameraLayer, Ref<IServiceContext> services)
    : m_spaceNodeData(std::move(spaceNodeData)), m_services(std::move(services)), m_cameraLayer(cameraLayer) {}

void CinematicPoiLoader::Load(LoadCallback callback) {
    m_loadStatus = CinematicLoadStatus::Loading;
    const String name = m_spaceNodeData ? m_spaceNodeData->ActivityViewPrefabName() : String();
    // A node that names no prefab is no failure: m_poiPrefab stays null and Setup places nothing.
    if (name.IsNullOrEmpty()) {
        if (callback) {
            m_loadStatus = CinematicLoadStatus::Success;
            callback(Ref(this));
        }
        return;
    }
    m_loadCallback = std::move(callback);
    m_assetLoadingFlow = NewRequests(m_services);
    m_spaceNodePrefabAssetHandle = m_assetLoadingFlow->Request(name);
    // Start can call back before it returns, so the flow and the handle must be stored by now. The
    // lambda holds this loader, which holds the flow, which holds the lambda; that cycle ends when
    // the requests finish or Teardown cancels them.
    m_assetLoadingFlow->Start([self = Ref(this), name](bool success) {
        if (!success) {
            self->m_loadStatus = CinematicLoadStatus::Failed;
            ReportDlcError(self->m_services, String("Failed to cinematic poi ") + name);
        } else {
            // The model is taken before the Release below, which sets the handle to null.
            self->m_poiPrefab = CinematicAssetRequests::ModelOf(self->m_spaceNodePrefabAssetHandle);
            self->m_loadStatus = CinematicLoadStatus::Success;
        }
        if (self->m_assetLoadingFlow) self->m_assetLoadingFlow->Release(self->m_spaceNodePrefabAssetHandle);
        self->m_assetLoadingFlow = nullptr;
        // Comes last, when status and prefab are in place for the callback to read. The exchange
        // empties the member first, so the callback cannot run twice.
        if (auto done = std::exchange(self->m_loadCallback, nullptr)) done(self);
    });
}

void CinematicPoiLoader::Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>&) {
    if (!m_poiPrefab) return;
    const auto nodeType =
        m_spaceNodeData ? m_spaceNodeData->CinematicNodeType() : SpaceNodeTemplateData::CinematicNodeTypeEnum::None;
    for (const auto& place : UnderRoots<CinematicPoiController>(scene)) {
        // Every place is remembered for Teardown, though only those of the node's type get the
        // prefab.
        m_poiControllers.push_back(place);
        if (place->PoiType == nodeType) place->InstantiatePoi(m_poiPrefab, m_cameraLayer);
    }
}

void CinematicPoiLoader::Teardown() {
    // A load given up lets go of whoever waits on it, who holds this loader in turn.
    m_loadCallback = nullptr;
    if (m_assetLoadingFlow) {
        // Cancelled before the handle is given back, so that no later status change reaches the
        // callback.
        m_assetLoadingFlow->Cancel();
        m_assetLoadingFlow->Release(m_spaceNodePrefabAssetHandle);
        m_assetLoadingFlow = nullptr;
    }
    for (const auto& place : std::exchange(m_poiControllers, {})) {
        if (const auto live = place.Lock()) live->Teardown();
    }
}

CinematicCameraCardLoader::CinematicCameraCardLoader(Ref<SpaceNodeData> spaceNodeData, int cameraLayer,
                                                     Ref<IServiceContext> services)
    : m_spaceNodeData(std::move(spaceNodeData)), m_services(std::move(services)), m_cameraLayer(cameraLayer) {}

void CinematicCameraCardLoader::Load(LoadCallback callback) {
    m_loadStatus = CinematicLoadStatus::Loading;
    m_loadCallback = std::move(callback);
    // The names lie in the order near, mid, far, and Setup picks a prefab by the numeric value of
    // CardType, so that enum must keep the same order.
    if (m_spaceNodeData) {
        m_prefabNames = {m_spaceNodeData->CinematicNearCard(), m_spaceNodeData->CinematicMidCard(),
                         m_spaceNodeData->CinematicFarCard()};
    }
    m_assetLoadingFlow = NewRequests(m_services);
    for (int i = 0; i < NUM_CARDS; ++i) {
        // An empty name makes no request and its card gets a null prefab; with all names empty,
        // Start succeeds at once.
        if (!m_prefabNames[i].IsNullOrEmpty()) m_assetHandles[i] = m_assetLoadingFlow->Request(m_prefabNames[i]);
    }
    m_assetLoadingFlow->Start([self = Ref(this)](bool success) {
        // One failed card fails the whole load: no prefab is taken, even from cards that did load.
        self->m_loadStatus = success ? CinematicLoadStatus::Success : CinematicLoadStatus::Failed;
        if (success) {
            for (int i = 0; i < NUM_CARDS; ++i) {
                self->m_prefabObjects[i] = CinematicAssetRequests::ModelOf(self->m_assetHandles[i]);
            }
        }
        if (auto done = std::exchange(self->m_loadCallback, nullptr)) done(self);
        // The callback may have called Teardown, which takes the flow and releases the handles
        // itself. The exchange then yields null here, and nothing is released twice.
        if (const auto flow = std::exchange(self->m_assetLoadingFlow, nullptr)) {
            for (auto& handle : self->m_assetHandles) flow->Release(handle);
        }
    });
}

void CinematicCameraCardLoader::Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>&) {
    if (!scene) return;
    // Walks the hierarchy level by level and applies no active filter of its own, unlike
    // UnderRoots.
    std::deque<Ref<Engine::SceneObject>> queue(scene->Roots().begin(), scene->Roots().end());
    while (!queue.empty()) {
        const auto object = queue.front();
        queue.pop_front();
        for (const auto& place : object->GetComponents<CinematicCameraCardController>()) {
            m_cardControllers.push_back(place);
            const auto index = static_cast<size_t>(place->CardType);
            // Guards against a CardType beyond the prefab slots; a negative one is caught too, as
            // it turns into a huge size_t.
            if (index < m_prefabObjects.size() && m_prefabObjects[index]) {
                place->InstantiateCard(m_prefabObjects[index], m_cameraLayer);
            }
        }
        for (const auto& child : object->Children()) queue.push_back(child);
    }
}

void CinematicCameraCardLoader::Teardown() {
    m_loadCallback = nullptr;
    for (const auto& place : std::exchange(m_cardControllers, {})) {
        if (const auto live = place.Lock()) live->DestroyCard();
    }
    // The flow exists only while a load is under way, so after a finished one this is skipped. The
    // prefabs are kept either way.
    if (const auto flow = std::exchange(m_assetLoadingFlow, nullptr)) {
        flow->Cancel();
        for (auto& handle : m_assetHandles) flow->Release(handle);
    }
}

// The services reference is read for m_sharedService and then moved into m_services. Members are
// initialized in the order the class declares them, so m_sharedService has to be declared first,
// or it would read an emptied reference.
CinematicSkyboxLoader::CinematicSkyboxLoader(Ref<SpaceNodeData> spaceNodeData, String sectorTemplate,
                                             Ref<IServiceContext> services)
    : m_spaceNodeData(std::move(spaceNodeData)),
      m_sectorTemplate(std::move(sectorTemplate)),
      m_sharedService(services ? services->TryGetServiceProvider<ISharedConstantsService>() : nullptr),
      m_services(std::move(services)) {}

// Looks the name up in two steps, by density and then by decal, and gives an empty string when the
// settings or either entry is missing. The density comes from the region definition that shares
// the sector's region type, the decal from the node, or Decal1 when it has no skybox settings.
String CinematicSkyboxLoader::SkyboxAssetName() const {
    const auto settings = m_sharedService ? m_sharedService->CinematicsSettings() : nullptr;
    if (!settings) return String();
    SkyboxDensityType density = SkyboxDensityType::Sparse;
    // Settings can come only from m_sharedService, which is found only through given services, so
    // m_services is not null here.
    const auto database = m_services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    if (const auto sector = database->FindData<SectorDefinitionData>(m_sectorTemplate)) {
        TemplateList regions;
        database->GetTemplatesWithData<SectorRegionDefinitionData>(regions);
        for (const auto& region : regions) {
            const auto data = region->Current<SectorRegionDefinitionData>();
            if (data->SectorRegionType == sector->SectorRegionType) {
                // The first region of the matching type wins; with no match the density stays
                // Sparse.
                density = data->SkyboxDensity;
                break;
            }
        }
    }
    const auto& skybox = m_spaceNodeData ? m_spaceNodeData->SkyboxSettings() : nullptr;
    const SkyboxDecalType decal = skybox ? skybox->SkyboxDecal : SkyboxDecalType::Decal1;
    const auto* decals = settings->SkyboxDecalDensity.Find(density);
    const String* name = decals && *decals ? (*decals)->DecalSettings.Find(decal) : nullptr;
    return name ? *name : String();
}

void CinematicSkyboxLoader::Load(LoadCallback callback) {
    m_loadStatus = CinematicLoadStatus::Loading;
    m_loadCallback = std::move(callback);
    const auto settings = m_sharedService ? m_sharedService->CinematicsSettings() : nullptr;
    const String skybox = SkyboxAssetName();
    const String rig = settings ? settings->SkyboxCameraRig : String();
    m_assetLoadingFlow = NewRequests(m_services);
    if (!skybox.IsNullOrEmpty()) m_skyboxAssetHandle = m_assetLoadingFlow->Request(skybox);
    if (!rig.IsNullOrEmpty()) m_cameraRigAssetHandle = m_assetLoadingFlow->Request(rig);
    m_assetLoadingFlow->Start([self = Ref(this), skybox, rig](bool success) {
        // This copy keeps the flow usable after the member is cleared, for the release on failure
        // below.
        const auto flow = self->m_assetLoadingFlow;
        if (!success) {
            self->m_loadStatus = CinematicLoadStatus::Failed;
            ReportDlcError(self->m_services, String("Failed to cinematic skybox ") + skybox + " and rig " + rig);
        } else {
            self->m_loadStatus = CinematicLoadStatus::Success;
            self->m_cameraRigPrefab = CinematicAssetRequests::ModelOf(self->m_cameraRigAssetHandle);
            self->m_skyboxPrefab = CinematicAssetRequests::ModelOf(self->m_skyboxAssetHandle);
            if (flow) {
                flow->Release(self->m_cameraRigAssetHandle);
                flow->Release(self->m_skyboxAssetHandle);
            }
        }
        if (auto done = std::exchange(self->m_loadCallback, nullptr)) done(self);
        self->m_assetLoadingFlow = nullptr;
        // On failure the handles are held until after the callback. If it called Teardown they are
        // null by now, and Release passes over null.
        if (!success && flow) {
            flow->Release(self->m_cameraRigAssetHandle);
            flow->Release(self->m_skyboxAssetHandle);
        }
    });
}

void CinematicSkyboxLoader::Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>&) {
    // Both prefabs are needed, and a rig already made turns a repeated Setup into a no-op until
    // Teardown clears it.
    if (m_cameraGo || !m_skyboxPrefab || !m_cameraRigPrefab) return;
    if (scene && scene->IsLoaded()) Engine::Scenes::SetActive(scene);
    m_cameraGo = Engine::Instantiate(m_cameraRigPrefab);
    const auto skybox = Engine::Instantiate(m_skyboxPrefab, m_cameraGo);
    skybox->SetActive(true);
    // Needs m_cameraGo, so it can only follow the rig's instantiation.
    AttachSkyboxCamera(scene);
    const auto renderer = skybox->GetComponentInChildren<Engine::MeshRenderer>(Include::Inactive);
    const auto& settings = m_spaceNodeData ? m_spaceNodeData->SkyboxSettings() : nullptr;
    if (renderer && renderer->SharedMaterial() && settings) {
        const auto& material = renderer->SharedMaterial();
        const Vector3& color = settings->SkyboxDecalColor;
        material->SetColor("_DecalCol", Engine::Color{color.x, color.y, color.z, 1});
        // A value that the node leaves out reads as the unset marker, which would burn the sky white.
        if (IsSet(settings->SkyboxDecalIntensity))
            material->SetFloat("_DecalIntensity", settings->SkyboxDecalIntensity);
        // Left unset, the movement keeps the value that the material already has.
        if (IsSet(settings->SkyboxDecalMovement)) material->SetFloat("_DecalMovement", settings->SkyboxDecalMovement);
    }
}

void CinematicSkyboxLoader::AttachSkyboxCamera(const Ref<Engine::Scene>& scene) {
    if (!m_cameraGo || !scene) return;
    Ref<Engine::Transform> source;
    // The first root with an active camera brain supplies the source, and later roots are not
    // searched.
    for (const auto& root : std::vector(scene->Roots())) {
        if (const auto brain = root->GetComponentInChildren<Engine::CameraBrain>(Include::ActiveOnly)) {
            source = brain->GetSceneObject()->GetTransform();
            break;
        }
    }
    const auto constraint = m_cameraGo->GetComponentInChildren<CinematicSkyboxConstraint>(Include::Inactive);
    // With either one missing, the constraint keeps the source it already had.
    if (source && constraint) constraint->SourceTransform = source;
}

void CinematicSkyboxLoader::Teardown() {
    m_loadCallback = nullptr;
    if (const auto flow = std::exchange(m_assetLoadingFlow, nullptr)) {
        flow->Cancel();
        flow->Release(m_cameraRigAssetHandle);
        flow->Release(m_skyboxAssetHandle);
    }
    // Emptying m_cameraGo lets a later Setup build the rig again from the prefabs, which are kept.
    if (const auto rig = std::exchange(m_cameraGo, nullptr)) Engine::Destroy(rig);
}

CinematicShipLoader::CinematicShipLoader(String subjectFaction, Ref<CinematicShipSetup> commonwealthSetup,
                                         Ref<CinematicShipSetup> dominionSetup, Ref<CinematicShipPool> shipPool,
                                         int resourceInt, Ref<CombatRoundEventDescription> eventDescription)
    : CommonwealthShipSetup(std::move(commonwealthSetup)),
      DominionShipSetup(std::move(dominionSetup)),
      m_shipPool(std::move(shipPool)),
      m_subjectFaction(std::move(subjectFaction)),
      m_resourceInt(resourceInt),
      m_descripion(std::move(eventDescription)) {}

void CinematicShipLoader::Load(LoadCallback callback) {
    // The models are the pool's, loaded before the cinematic is.
    m_loadStatus = CinematicLoadStatus::Loading;
    m_loadedCallback = std::move(callback);
    m_loadStatus = CinematicLoadStatus::Success;
    // The callback runs before Load returns and already finds the status at Success.
    if (auto done = std::exchange(m_loadedCallback, nullptr)) done(Ref(this));
}

void CinematicShipLoader::Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>&) {
    // Both counts are reset once, ahead of the loop and not per side, because several sides may
    // draw on the same setup.
    if (CommonwealthShipSetup) CommonwealthShipSetup->ResetUsedCount();
    if (DominionShipSetup) DominionShipSetup->ResetUsedCount();
    m_factionControllers.clear();
    for (const auto& side : UnderRoots<CinematicFactionController>(scene)) {
        m_factionControllers.push_back(side);
        const String faction = side->Faction == CinematicFaction::Subject
                                   ? m_subjectFaction
                                   : Faction::GetOpposingFaction(m_subjectFaction);
        // With Dominion as the subject, a subject side takes DominionShipSetup and the other sides
        // go by the opposing faction. Any faction but Dominion falls to CommonwealthShipSetup, an
        // empty name included.
        const auto& setup = faction == Faction::Dominion ? DominionShipSetup : CommonwealthShipSetup;
        // Teardown later hands the same loader pointer to TeardownShips, so the two calls must
        // keep using one loader.
        if (setup) side->InstantiateShips(m_descripion, *setup, m_shipPool, m_resourceInt, this);
    }
}

void CinematicShipLoader::Teardown() {
    m_loadedCallback = nullptr;
    // The list is kept after this and emptied by the next Setup.
    for (const auto& side : m_factionControllers) {
        if (const auto live = side.Lock()) live->TeardownShips(this);
    }
}

String CinematicShipLoader::ToString() const {
    // Both headings are written even when a setup is null.
    String text = "Commonwealth ships\n";
    if (CommonwealthShipSetup) text += CommonwealthShipSetup->ToString();
    text += "\nDominion Ships\n";
    if (DominionShipSetup) text += DominionShipSetup->ToString();
    return text;
}

}  // namespace Brask
