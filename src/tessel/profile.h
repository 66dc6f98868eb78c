#pragma once

#include "tessel/runtime.h"

namespace Brask::Engine {
class IKeyStore;
}

namespace Brask::Tessel {

/// Who plays on this device. It is made on the first run and kept in a file sealed by the engine's key store.
class Profile {
public:
    /// A sign-in with an e-mail address; all null while signed out.
    struct Account {
        String Email;
        String PersonaId;
        String Token;
    };

    explicit Profile(Runtime& runtime);
    ~Profile();

    bool IsSignedIn() const { return !m_stored.SignedIn.Token.IsNullOrEmpty(); }
    /// The account's while signed in, or else the device's own anonymous one.
    String PersonaId() const;
    const String& Token() const { return IsSignedIn() ? m_stored.SignedIn.Token : m_stored.AnonymousToken; }
    const String& DeviceId() const { return m_stored.DeviceId; }
    /// Unix seconds, or `UNSET_BIRTHDATE`.
    double Birthdate() const { return m_stored.Birthdate; }

    // These throw `IoError`, and change nothing, when the file cannot be written.
    void SetAccount(Account account);
    void SetBirthdate(double unixSeconds);

private:
    struct Stored {
        String AnonymousToken;
        String DeviceId;
        double Birthdate = UNSET_BIRTHDATE;
        Account SignedIn = {};
    };

    bool Load();
    void Save(Stored stored);

    Path m_file;
    Ref<Engine::IKeyStore> m_keyStore;
    Stored m_stored;
};

}  // namespace Brask::Tessel
