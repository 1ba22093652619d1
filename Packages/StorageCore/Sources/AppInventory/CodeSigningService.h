#pragma once
// What the platform's code-signing service reports of a bundle's signature on disk:
// its signing-information dictionary and whether it satisfies a requirement. The
// signature reader classifies these facts; only this interface touches the platform.

#include "PropertyList/PropertyList.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace brevanto {

/// The signature of one bundle as stored on disk, never that of a running process.
class StaticCodeSignature {
public:
    virtual ~StaticCodeSignature() = default;
    /// The signing information (signing and requirement information asked for); absent
    /// when it cannot be copied.
    virtual std::optional<PropertyList> signingInformation() const = 0;
    /// Whether the signature satisfies the requirement text, checked without hashing the
    /// executable or the resources; false when the text does not compile or the check fails.
    virtual bool satisfies(std::string_view requirement) const = 0;
};

class CodeSigningService {
public:
    virtual ~CodeSigningService() = default;
    /// The signature of the code at `path`; null when none can be made (no such path, no
    /// signature support on this platform).
    virtual std::unique_ptr<StaticCodeSignature> staticCode(const RawPath& path) const = 0;

    /// This system's service. Linux has no code signatures: it makes none.
    static std::shared_ptr<const CodeSigningService> live();

    /// The keys of the signing-information dictionary that classification reads.
    static constexpr std::string_view identifierKey = "identifier";
    static constexpr std::string_view teamIdentifierKey = "teamid";
    static constexpr std::string_view flagsKey = "flags";
    static constexpr std::string_view entitlementsKey = "entitlements-dict";
    /// The flag of an ad-hoc signature (one without a certificate).
    static constexpr std::uint32_t adHocFlag = 0x2;
};

} // namespace brevanto
