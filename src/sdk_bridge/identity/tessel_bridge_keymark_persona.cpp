#include "sdk_bridge/identity/tessel_bridge_keymark_persona.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

String TesselBridge_KeymarkPersona::ToString() const {
    String text = Format(
        "PersonaId: {0}\nPidId: {1}\nName: {2}\nDisplay Name: {3}\nNick Name: {4}\nNamespace Name: {5}\nIsVisible: "
        "{6}\n"
        "Status: {7}\nStatus Reason Code: {8}\nPrivacy Level: {9}\nDate Created: {10}\nLast Authenticated: {11}",
        personaId, pidId, name, displayName, nickName, namespaceName, isVisible, status, statusReasonCode, privacyLevel,
        dateCreated, lastAuthenticated);
    return personaProperties.is_null() ? text : text + "\nPersona Properties: " + PrintJson(personaProperties);
}

}  // namespace Brask
