#pragma once

#include "components/messages/content.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Where the asset manifest of a client version is.
struct AssetManifestEndpoint {
    static constexpr Rest<AssetManifestResponseData(String, String, String)> GetAssetManifest{
        Get, "/assetmanifest/getassetmanifest/{version}/{platform}/{secret}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::AssetManifestEndpoint;
}
