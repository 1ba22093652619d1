#pragma once
// The Cleanup page's parts over the page's model in a temporary home (the real rules,
// engine and Trash) and an application model over the usual fakes for the unit style
// and the page; texts in US English, the desktop light and still; reveals recorded.

#include "SmartCleanup/CleanupPageParts.h"
#include "SmartCleanupHome.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ViewTestScope.h"

#include <QTest>

namespace brevanto::test {

struct CleanupPageFixture : SmartCleanupHome {
    ViewTestScope scope;
    AppModelFixture application;
    std::unique_ptr<AppModel> app = application.make();
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();

    /// `count` files in the pip cache, two days old, that its rule finds (and ticks).
    std::vector<std::string> pipFiles(int count, const std::string& contents = "wheel") {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(aged(".cache/pip/w" + std::to_string(1000 + i) + ".whl", 48, contents));
        return paths;
    }

    /// A project whose `node_modules` is two months old, beside a chain of folders
    /// deeper than the search goes: the rule's result is partial, with the search's note.
    void partialProject() {
        std::string module = aged("code/app/node_modules/left/index.js", 24 * 60, "module");
        aged("code/app/package.json", 24 * 60, "{}");
        age(homePath("code/app/node_modules/left"), 24 * 60);
        age(homePath("code/app/node_modules"), 24 * 60);
        std::string deep = "deep";
        for (int level = 0; level < 14; ++level)
            deep += "/d";
        file(deep + "/end.txt");
    }

    static RuleRow* row(const GroupSection& group, const std::string& id) {
        for (RuleRow* rule : group.rows())
            if (rule->result().rule.id == id)
                return rule;
        return nullptr;
    }
};

} // namespace brevanto::test
