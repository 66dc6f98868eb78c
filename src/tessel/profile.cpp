#include "tessel/profile.h"

#include "core/engine_log.h"
#include "core/json.h"
#include "engine/platform/device.h"
#include "tessel/platform_protocol.h"

namespace Brask::Tessel {

Profile::Profile(Runtime& runtime) : m_file(runtime.Folder() / "profile"), m_keyStore(&Engine::Device::KeyStore()) {
    if (FileExists(m_file)) {
        if (Load()) return;
        // Its key may turn up again, so the old identity is put aside rather than overwritten.
        const Path aside = m_file.string() + ".unreadable-" + ToHex(RandomBytes(4)).Str();
        MoveFile(m_file, aside);
        EngineLog::Warning("Tessel: the profile cannot be opened. It is kept as " + aside.string());
    }
    Save({.AnonymousToken = Platform::NewToken(), .DeviceId = NewGuid()});
}

Profile::~Profile() = default;

String Profile::PersonaId() const {
    return IsSignedIn() ? m_stored.SignedIn.PersonaId : Platform::PersonaIdOfToken(m_stored.AnonymousToken);
}

void Profile::SetAccount(Account account) {
    Stored changed = m_stored;
    changed.SignedIn = std::move(account);
    Save(std::move(changed));
}

void Profile::SetBirthdate(double unixSeconds) {
    Stored changed = m_stored;
    changed.Birthdate = unixSeconds;
    Save(std::move(changed));
}

bool Profile::Load() {
    const auto text = m_keyStore->OpenText(ReadTextFile(m_file));
    const auto json = text ? TryParseJson(*text) : std::nullopt;
    if (!json) return false;
    m_stored = {
        json->at("anonymousToken").get<String>(),
        json->at("deviceId").get<String>(),
        json->at("birthdate").get<double>(),
        {json->at("email").get<String>(), json->at("personaId").get<String>(), json->at("token").get<String>()}};
    return true;
}

void Profile::Save(Stored stored) {
    const Json json{{"anonymousToken", stored.AnonymousToken},
                    {"deviceId", stored.DeviceId},
                    {"birthdate", std::isfinite(stored.Birthdate) ? stored.Birthdate : UNSET_BIRTHDATE},
                    {"email", stored.SignedIn.Email},
                    {"personaId", stored.SignedIn.PersonaId},
                    {"token", stored.SignedIn.Token}};
    WriteFile(m_file, m_keyStore->SealText(PrintJson(json)), FileAccess::OwnerOnly);
    m_stored = std::move(stored);
}

}  // namespace Brask::Tessel
