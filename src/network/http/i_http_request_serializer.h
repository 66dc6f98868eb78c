#pragma once

#include "engine/net/http.h"
#include "foundation/persistence/serializer.h"

namespace Brask {

/// Writes the JSON bodies of requests, and reads bodies into records.
class IHttpRequestSerializer : public virtual Object {
public:
    /// Both set the content type; a null `body` leaves the request without one.
    virtual void Serialize(Engine::HttpRequest& request, const Json& body) = 0;
    virtual void SerializeRaw(Engine::HttpRequest& request, const String& body) = 0;

    /// Reads the body of a request or response. Throws `JsonError` when it is no `T`.
    template <class T, class Message>
    T Deserialize(const Message& message) const {
        return Serializer::Deserialize<T>(BodyText(message));
    }
    template <class T, class Message>
    bool TryDeserialize(const Message& message, T& value) const {
        return Serializer::TryDeserialize(BodyText(message), value);
    }

private:
    static std::string_view BodyText(const Engine::HttpResponse& response) { return AsText(response.Data); }
    static std::string_view BodyText(const Engine::HttpRequest& request) {
        return request.RawData ? AsText(*request.RawData) : std::string_view();
    }
};

}  // namespace Brask
