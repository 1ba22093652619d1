#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.
// Tests touch nothing outside such a folder.

#include <string>
#include <string_view>

namespace brevanto::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /// The folder's absolute path.
    const std::string& root() const { return root_; }
    /// The absolute path of `relative` inside the folder.
    std::string path(std::string_view relative) const;

    /// Creates a folder and its missing parents.
    std::string makeDirectory(std::string_view relative, unsigned mode = 0755) const;
    /// Creates (or replaces) a file with the given contents, making missing parents.
    std::string writeFile(std::string_view relative, std::string_view contents = {}) const;
    /// Creates a sparse file of the given logical size.
    std::string makeSparseFile(std::string_view relative, long long size) const;
    std::string makeSymlink(std::string_view relative, std::string_view target) const;
    std::string makeHardLink(std::string_view existingRelative, std::string_view relative) const;

private:
    std::string root_;
};

} // namespace brevanto::test
