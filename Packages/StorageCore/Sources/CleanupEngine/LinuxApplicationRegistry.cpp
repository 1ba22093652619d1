// Linux keeps no register of applications by bundle identifier and signs no bundles:
// the live registry finds nothing, so no owner is ever taken as verified.

#include "AppInventory/CodeSignatureReader.h"
#include "CleanupEngine/ApplicationRegistry.h"

namespace brevanto {

namespace {

class NoApplicationRegistry final : public ApplicationRegistry {
public:
    std::optional<RawPath> applicationPath(std::string_view) const override { return std::nullopt; }
    CodeSigningInfo signingInfo(const RawPath& bundle) const override {
        return signatures_.signingInfo(bundle);
    }

private:
    CodeSignatureReader signatures_{};
};

} // namespace

std::shared_ptr<const ApplicationRegistry> ApplicationRegistry::live() {
    static const auto registry = std::make_shared<const NoApplicationRegistry>();
    return registry;
}

} // namespace brevanto
