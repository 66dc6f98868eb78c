#include "services/account/sdk/editor_tessel_wrapper.h"

#include "core/crypto.h"
#include "core/fields.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/settings/brask_build_settings.h"

namespace Brask {

void TesselValueData::Describe(Fields<TesselValueData>& fields) {
    fields.Add("BirthDate", &TesselValueData::BirthDate);
}

EditorTesselWrapper::EditorTesselWrapper() {
    PersistentData::Load(TesselUtil::TesselDataFileName, m_tesselValueData);
}

void EditorTesselWrapper::OnFocus(bool focus) {
    StatusInfo info = GetKeymarkStatus();
    if (!focus && GoOfflineWhenFocusLost) info.status = StatusInfo::Status::OFFLINE;
    for (const auto& listener : m_delegates.Keys()) m_delegates.GetOrDefault(listener)(info);
}

auto EditorTesselWrapper::AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback)
    -> Ref<StatusUpdateListener> {
    auto listener = Make<StatusUpdateListener>();
    m_delegates.Add(listener, callback);
    return listener;
}

TesselBridge_KeymarkPersona EditorTesselWrapper::GetPersona() {
    TesselBridge_KeymarkPersona persona;
    persona.personaId = m_fakePersonaId;
    return persona;
}

String EditorTesselWrapper::GetAccessToken() {
    return BraskBuildSettings::Instance().EditorAccessToken;
}

void EditorTesselWrapper::SetPlayerBirthdate(DateTime birthdate) {
    m_tesselValueData.BirthDate = birthdate;
    PersistentData::Write(TesselUtil::TesselDataFileName, m_tesselValueData);
    InvokeCoppaStatusUpdatedEvent();
}

Ref<TesselBridge_Error> EditorTesselWrapper::NoStore() {
    return Make<TesselBridge_Error>(TesselBridge_Error::Code::NOT_A_ERROR, "Tessel Editor does not support MTX");
}

void EditorTesselWrapper::LogIn(const String& email, const Accounts::RequestCallback& callback) {
    m_fakePersonaId = std::to_string(static_cast<int32_t>(Crc32(AsBytes(email))));
    callback(Json(), nullptr);
}

}  // namespace Brask
