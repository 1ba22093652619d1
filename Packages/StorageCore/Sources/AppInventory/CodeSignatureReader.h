#pragma once
// The signature reader: classifies who signed a bundle from what the code-signing
// service reports, trying the signer requirements from the most specific to the most
// general.

#include "AppInventory/CodeSignatureReading.h"
#include "AppInventory/CodeSigningService.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace brevanto {

class CodeSignatureReader final : public CodeSignatureReading {
public:
    /// The requirement each certificate-backed signer satisfies, in the order tried: the
    /// first satisfied wins, and the last also accepts the bundles of the first three.
    static constexpr std::array<std::pair<CodeSigner, std::string_view>, 4> requirements{{
        {CodeSigner::applePlatform, "anchor apple"},
        {CodeSigner::macAppStore,
         "anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.9] exists"},
        {CodeSigner::developerID,
         "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists "
         "and certificate leaf[field.1.2.840.113635.100.6.1.13] exists"},
        {CodeSigner::otherCertificate, "anchor apple generic"},
    }};

    explicit CodeSignatureReader(
        std::shared_ptr<const CodeSigningService> service = CodeSigningService::live())
        : service_(std::move(service)) {}

    /// Signer `invalidOrUnreadable` with nothing read when the service makes no
    /// signature or gives no information dictionary; otherwise `classify`.
    CodeSigningInfo signingInfo(const RawPath& bundle) const override;

    /// The facts of one signature: its entitlements' application groups (sorted, no
    /// empty ones) and sandbox flag (a Boolean only), its team and signing identifiers;
    /// then `unsigned_` without an identifier, `adHoc` (dropping the team) with the
    /// ad-hoc flag, else the first requirement satisfied, else `invalidOrUnreadable`.
    static CodeSigningInfo classify(const StaticCodeSignature& code);

private:
    std::shared_ptr<const CodeSigningService> service_;
};

} // namespace brevanto
