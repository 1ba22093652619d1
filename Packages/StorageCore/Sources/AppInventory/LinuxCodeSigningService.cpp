// Linux signs no application bundles: there is no signature to read, so every bundle's
// signing facts are the unreadable ones and no signer is ever trusted.

#include "AppInventory/CodeSigningService.h"

namespace brevanto {

namespace {

class NoCodeSigningService final : public CodeSigningService {
public:
    std::unique_ptr<StaticCodeSignature> staticCode(const RawPath&) const override { return nullptr; }
};

} // namespace

std::shared_ptr<const CodeSigningService> CodeSigningService::live() {
    static const auto service = std::make_shared<const NoCodeSigningService>();
    return service;
}

} // namespace brevanto
