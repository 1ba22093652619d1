#pragma once
// Folders that behave as one document or bundle ("packages"), told by their name's
// extension.

#include <string_view>
#include <unordered_set>

namespace brevanto::PackageDetection {

/// The 41 lower-case extensions, built once on first use.
const std::unordered_set<std::string_view>& extensions();

/// Whether the raw name ends in ".<extension>" for a known extension, case-insensitively;
/// a name that starts or ends with its only relevant dot is not a package.
bool isPackage(std::string_view name);

} // namespace brevanto::PackageDetection
