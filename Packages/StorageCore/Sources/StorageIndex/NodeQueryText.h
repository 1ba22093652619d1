#pragma once
// Fixed pieces of the statements that read nodes back from the index, and the
// transformations of user text (search keys, LIKE patterns, file-name endings) that
// are bound into them. Only these fixed texts are ever composed into SQL; every user
// value travels as a bound parameter.

#include <cstdint>
#include <string>
#include <string_view>

namespace brevanto::NodeQueryText {

/// The node columns, each prefixed with the alias "n.".
const std::string& aliasedColumns();

/// Leaves out rows that carry the hidden flag (1024).
inline constexpr std::string_view hiddenFilter = "AND (flags & 1024) = 0";

/// How many levels a walk up or down the tree takes at most. A stored tree is never
/// that deep (every level adds at least two bytes to a path, so a path of that depth
/// is twice the system's path limit), but a damaged file whose parent links form a
/// cycle would otherwise keep a recursive walk going for ever.
inline constexpr int64_t maxTreeDepth = 4096;

/// The key escaped for a LIKE pattern with ESCAPE '\': "\" first, then "%" and "_".
std::string escapeLike(std::string_view key);

/// The LIKE pattern that finds `query` anywhere in a search key, or empty when the
/// query folds to an empty key (an empty result, not a query matching everything).
std::string containsPattern(std::string_view query);

/// The file-name ending a find filter binds: leading and trailing "." and spaces
/// removed, then "." and the search key of what is left; empty when nothing is left.
std::string normalisedSuffix(std::string_view suffix);

} // namespace brevanto::NodeQueryText
