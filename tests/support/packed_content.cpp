/*
 * Packs content with the checkout's pack tool into a temporary folder and points the engine's
 * resources at the result. Both factories end in the same packing step, one with a folder of the
 * checkout, the other with files written out first. The manifest and bundle lookups then read the
 * server side of that output, so they need a pack that succeeded. The resource folder is
 * process-wide, so two of these objects should not live at once: the later pack wins, and either
 * destructor clears it.
 */
#include "support/packed_content.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/json.h"
#include "core/type_registry.h"
#include "engine/assets/resources.h"

namespace Brask {
namespace {

const Path Checkout = BRASK_SOURCE_DIR;

/// Whether the program succeeded; what it complains of goes to `errorFile`.
bool Run(std::vector<std::string> command, const Path& errorFile) {
    // The pointers lead into the strings of `command`, which is taken by value so that they are
    // writable and outlive the spawn. The list must end in null.
    std::vector<char*> arguments;
    for (std::string& argument : command) arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    // The program is not looked up in PATH, so the first argument must be a path to it.
    const int error = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The child is waited for only if it started. A status of 0 means a normal exit with code 0;
    // death by a signal gives another value.
    return error == 0 && waitpid(child, &status, 0) == child && status == 0;
}

}  // namespace

std::unique_ptr<PackedContent> PackedContent::FromFolder(const Path& folder) {
    std::unique_ptr<PackedContent> packed(new PackedContent);
    packed->Pack(Checkout / folder);
    return packed;
}

std::unique_ptr<PackedContent> PackedContent::FromFiles(const Map<String, String>& files) {
    std::unique_ptr<PackedContent> packed(new PackedContent);
    const Path content = packed->m_folder / "content";
    for (const auto& [name, text] : files) WriteFile(JoinInside(content, name), text.View());
    // The game's templates draw with its built-in art.
    const Path art = Checkout / "content/resources/art";
    for (const auto& entry : std::filesystem::directory_iterator(art)) {
        const Path copy = content / "resources/art" / entry.path().filename();
        // The caller's files are already written, so one at `resources/art` with the same name
        // takes the place of the built-in art.
        if (!std::filesystem::exists(copy)) WriteFile(copy, ReadFile(entry.path()));
    }
    packed->Pack(content);
    return packed;
}

Path PackedContent::CheckoutFolder() {
    return Checkout;
}

String PackedContent::GameFile(std::string_view path) {
    return ReadTextFile(Checkout / "content" / path);
}

// The body runs before the members are destroyed, so the engine lets go of the folder while it
// still exists. This also runs when packing throws, as the factory's pointer already owns the
// object.
PackedContent::~PackedContent() {
    Engine::Resources::SetFolder({});
}

void PackedContent::Pack(const Path& content) {
    const Path types = m_folder / "types.json";
    const Path errors = m_folder / "errors.txt";
    // The tool gets its type schema from the types registered in this program.
    WriteFile(types, PrintJson(Engine::ContentTypes().Schema()).View());
    if (!Run({BRASK_PYTHON, Checkout / "tools/pack", content, "--output", m_folder / "packed", "--types", types,
              "--templates", Checkout / "content/templates"},
             errors)) {
        throw FormatError(ReadTextFile(errors).Str());
    }
    // Reached only after a successful pack; a failed one throws the tool's error output instead.
    Engine::Resources::SetFolder(m_folder / "packed" / "client");
}

Json PackedContent::Manifest() const {
    // Two steps: the first file only names the manifest, which lies under `Android`.
    const Json answer = ParseJson(ReadTextFile(ServerFolder() / "asset_manifest.json"));
    return ParseJson(ReadTextFile(ServerFolder() / "Android" / answer.at("AssetManifest").get<std::string>()));
}

Path PackedContent::BundleFile(std::string_view name) const {
    // Kept in a local because the loop walks a reference into it.
    const Json manifest = Manifest();
    for (const Json& bundle : manifest.at("AssetBundles")) {
        if (bundle.at("Name").get<std::string>() != name) continue;
        // The file is named after the bundle's first variant, not after the bundle; further
        // variants are ignored.
        return ServerFolder() / "Android" / bundle.at("Variants").at(0).at("Name").get<std::string>();
    }
    throw KeyNotFoundError(fmt::format("The content has no bundle \"{}\"", name));
}

Ref<Engine::AssetBundle> PackedContent::OpenBundle(std::string_view name) const {
    return Engine::AssetBundle::LoadFromFile(BundleFile(name));
}

}  // namespace Brask
