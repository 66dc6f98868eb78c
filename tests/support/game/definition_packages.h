#pragma once

#include "core/files.h"

namespace Brask {

class IDefinitionDatabase;

/// A file or folder of the checkout.
Path SourcePath(const Path& relative);
/// Runs a Python script of the checkout. When it fails, throws an `Error` with what it printed.
void RunPythonScript(const Path& script, const std::vector<String>& arguments);

/// The package that tools/pack/definitions.py makes of this YAML; throws an `Error` with the packer's complaints.
Bytes PackDefinitions(std::string_view yaml);
/// The package of content/definitions, checked against its texts.
Bytes PackStarterDefinitions();
/// Lays a package out in `folder` as the packer does for the content server.
void WriteDefinitionsForServer(const Path& folder, ByteSpan package);
/// Lays English texts out in `folder` as the packer does for the content server: a language bundle that the asset
/// manifest of the platform's folder lists.
void WriteEnglishTextsForServer(const Path& folder, const Map<String, String>& texts);

/// Loads a package into the database; throws when it does not load.
void LoadPackage(IDefinitionDatabase& database, Bytes package);

}  // namespace Brask
