#include "engine/platform/desktop/desktop_services.h"
#include "engine/platform/desktop/json_file.h"

namespace Brask::Engine {
namespace {

/// Preferences in one JSON object, where the JSON type of a member tells its kind.
class FilePreferences final : public IPreferences {
public:
    explicit FilePreferences(Path file) : m_file(std::move(file)), m_values(LoadJsonFile<Map<String, Json>>(m_file)) {}
    ~FilePreferences() override { Save(); }

    int32_t GetInt(std::string_view key, int32_t fallback) const override {
        const Json value = Read(key);
        return value.is_number_integer() ? value.get<int32_t>() : fallback;
    }
    float GetFloat(std::string_view key, float fallback) const override {
        const Json value = Read(key);
        return value.is_number_float() ? value.get<float>() : fallback;
    }
    String GetString(std::string_view key, String fallback) const override {
        const Json value = Read(key);
        return value.is_string() ? value.get<String>() : fallback;
    }

    void SetInt(std::string_view key, int32_t value) override { Write(key, value); }
    void SetFloat(std::string_view key, float value) override { Write(key, value); }
    void SetString(std::string_view key, std::string_view value) override { Write(key, std::string(value)); }

    bool HasKey(std::string_view key) const override { return !Read(key).is_null(); }

    void DeleteKey(std::string_view key) override {
        std::scoped_lock lock(m_mutex);
        m_isDirty |= m_values.Remove(key);
    }

    void DeleteAll() override {
        std::scoped_lock lock(m_mutex);
        m_values.Clear();
        m_isDirty = true;
    }

    void Save() override {
        std::scoped_lock lock(m_mutex);
        if (m_isDirty) m_isDirty = !SaveJsonFile(m_file, m_values);
    }

private:
    Json Read(std::string_view key) const {
        std::scoped_lock lock(m_mutex);
        return m_values.GetOrDefault(key);
    }

    void Write(std::string_view key, Json value) {
        std::scoped_lock lock(m_mutex);
        Json& stored = m_values.GetOrAdd(key);
        m_isDirty |= stored != value || stored.is_number_float() != value.is_number_float();
        stored = std::move(value);
    }

    mutable std::recursive_mutex m_mutex;  // A failed save logs, and a log listener may read a preference.
    Path m_file;
    Map<String, Json> m_values;
    bool m_isDirty = false;
};

}  // namespace

Ref<IPreferences> MakeFilePreferences(Path file) {
    return Make<FilePreferences>(std::move(file));
}

}  // namespace Brask::Engine
