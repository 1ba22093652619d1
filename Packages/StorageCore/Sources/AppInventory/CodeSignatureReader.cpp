/*
 * Turns the signing dictionary of a bundle into one `CodeSigningInfo`. `signingInfo` asks the
 * service for the signature and hands it to `classify`, which needs no service of its own.
 * `classify` gathers the declared facts first and then picks the signer, from the cheapest
 * evidence to the costlier requirement checks. The helpers above them read loosely typed property
 * list values and give nothing for an unexpected type, so a malformed field loses that field
 * alone.
 */
#include "AppInventory/CodeSignatureReader.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

constexpr std::string_view applicationGroupsEntitlement = "com.apple.security.application-groups";
constexpr std::string_view sandboxEntitlement = "com.apple.security.app-sandbox";

std::optional<std::string> text(const PropertyList* value) {
    if (const std::string* t = value ? value->text() : nullptr)
        return *t;
    return std::nullopt;
}

// A list of texts, or nothing when it is no list or holds anything else.
std::vector<std::string> texts(const PropertyList* value) {
    const PropertyList::Array* array = value ? value->array() : nullptr;
    if (!array)
        return {};
    std::vector<std::string> out;
    for (const PropertyList& element : *array) {
        const std::string* t = element.text();
        if (!t)
            return {};
        out.push_back(*t);
    }
    return out;
}

// A number taken as an unsigned 32-bit value; a real is cut to its whole part.
std::optional<std::uint32_t> flags(const PropertyList* value) {
    if (!value)
        return std::nullopt;
    // Keeps the low 32 bits, so a negative number wraps instead of failing: -1 gives 0xFFFFFFFF.
    if (const std::int64_t* integer = value->integer())
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*integer));
    // Converting a double outside the 64-bit range is undefined, hence the finite and 2^63 tests
    // before the cast: 2.9 becomes 2, while 1e30 gives nothing.
    if (const double* real = value->real();
        real && std::isfinite(*real) && std::fabs(*real) < 9223372036854775808.0 /* 2^63 */)
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(*real)));
    return std::nullopt;
}

} // namespace

CodeSigningInfo CodeSignatureReader::signingInfo(const RawPath& bundle) const {
    std::unique_ptr<StaticCodeSignature> code = service_ ? service_->staticCode(bundle) : nullptr;
    if (!code)
        return CodeSigningInfo{};
    return classify(*code);
}

CodeSigningInfo CodeSignatureReader::classify(const StaticCodeSignature& code) {
    const std::optional<PropertyList> information = code.signingInformation();
    if (!information || !information->dictionary())
        return CodeSigningInfo{};

    // Entitlements that are not a dictionary count as absent: the signer is still classified, with
    // no groups and the sandbox flag unset.
    const PropertyList* entitlements = information->find(CodeSigningService::entitlementsKey);
    if (entitlements && !entitlements->dictionary())
        entitlements = nullptr;
    std::vector<std::string> groups =
        texts(entitlements ? entitlements->find(applicationGroupsEntitlement) : nullptr);
    std::erase_if(groups, [](const std::string& group) { return group.empty(); });
    std::sort(groups.begin(), groups.end());
    std::optional<std::string> team = text(information->find(CodeSigningService::teamIdentifierKey));
    const PropertyList* identifier = information->find(CodeSigningService::identifierKey);
    // Unset means not declared as a Boolean, which differs from a declared false.
    std::optional<bool> sandboxed;
    if (const PropertyList* sandbox = entitlements ? entitlements->find(sandboxEntitlement) : nullptr)
        if (const bool* flag = sandbox->boolean())
            sandboxed = *flag;

    // Moves the team and the groups out, so it may run once per call; each use below returns at
    // once. It captures by reference, so a team reset before the call is gone from the result.
    auto facts = [&](CodeSigner signer) {
        return CodeSigningInfo{signer, std::move(team), text(identifier), std::move(groups), sandboxed};
    };
    // The presence of the key decides, not its type: an identifier that is no text goes on to the
    // checks below.
    if (!identifier)
        return facts(CodeSigner::unsigned_);
    // A bit test, since other flags may be set beside it: 0x10002 still counts as ad hoc.
    if (std::optional<std::uint32_t> set = flags(information->find(CodeSigningService::flagsKey));
        set && (*set & CodeSigningService::adHocFlag)) {
        team.reset(); // no certificate stands behind it
        return facts(CodeSigner::adHoc);
    }
    for (const auto& [signer, requirement] : requirements)
        if (code.satisfies(requirement))
            return facts(signer);
    return facts(CodeSigner::invalidOrUnreadable);
}

} // namespace brevanto
