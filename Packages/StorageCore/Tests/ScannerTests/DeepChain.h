#pragma once
// A chain of folders whose full path is longer than PATH_MAX, for the tests of deep
// trees: made and removed relative to descriptors, since no single path call could
// reach its bottom (nor could a removal by paths).

#include "Scanner/UniqueFd.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brevanto::test {

class DeepChain {
public:
    explicit DeepChain(const std::string& top)
        : path_(top) {
        fds_.emplace_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string name(200, 'd');
        levels_.push_back(top);
        while (path_.size() <= PATH_MAX + 200) {
            std::string component = name + std::to_string(fds_.size());
            EXPECT_EQ(::mkdirat(fds_.back().get(), component.c_str(), 0755), 0);
            fds_.emplace_back(
                ::openat(fds_.back().get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_TRUE(fds_.back().valid());
            names_.push_back(component);
            path_ += "/" + component;
            levels_.push_back(path_);
        }
    }
    ~DeepChain() {
        // Remove everything made inside the bottom folder, then the chain bottom-up.
        for (const std::string& extra : extras_)
            ::unlinkat(fds_.back().get(), extra.c_str(), 0);
        for (size_t i = names_.size(); i-- > 0;) {
            fds_[i + 1].reset();
            ::unlinkat(fds_[i].get(), names_[i].c_str(), AT_REMOVEDIR);
        }
    }
    const std::string& path() const { return path_; }
    /// The top folder and every folder of the chain below it, top first.
    const std::vector<std::string>& levels() const { return levels_; }
    int bottom() const { return fds_.back().get(); }
    void addLink(const char* name, const char* target) {
        EXPECT_EQ(::symlinkat(target, bottom(), name), 0);
        extras_.push_back(name);
    }
    void addFile(const char* name) {
        UniqueFd fd(::openat(bottom(), name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        EXPECT_TRUE(fd.valid());
        EXPECT_EQ(::write(fd.get(), "hello", 5), 5);
        extras_.push_back(name);
    }

private:
    std::string path_;
    std::vector<std::string> levels_;
    std::vector<UniqueFd> fds_;
    std::vector<std::string> names_;
    std::vector<std::string> extras_;
};

} // namespace brevanto::test
