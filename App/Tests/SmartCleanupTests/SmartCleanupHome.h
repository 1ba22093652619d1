#pragma once
// The Cleanup page's model over the cleanup model of a temporary home (the real engine,
// journal and Trash), on a fake clock that starts at the real time, so that the ages of
// the files the tests write count as they would; power conditions are a fake.

#include "CleanupTests/CleanupHome.h"
#include "SmartCleanup/SmartCleanupModel.h"
#include "TestSupport/FakePowerConditions.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace brevanto::test {

struct SmartCleanupHome : CleanupHome {
    ScopedEnvironment cacheVariable{"XDG_CACHE_HOME", home + "/.cache"};
    std::shared_ptr<FakePowerConditions> power = std::make_shared<FakePowerConditions>();
    SmartCleanupServices services;
    std::unique_ptr<SmartCleanupModel> smart;

    SmartCleanupHome() { clock = std::make_shared<FakeClock>(Date::now()); }

    /// The cleanup model (moving allowed unless `safeMode`) and the page's model over it.
    SmartCleanupModel& makeSmart(bool safeMode = false) {
        if (!model)
            make(safeMode);
        services.work = work.get();
        services.clock = clock;
        if (!services.power)
            services.power = power;
        smart = std::make_unique<SmartCleanupModel>(*model, preferences, services);
        return *smart;
    }

    /// A file in the home folder, last changed `hoursAgo` before now.
    std::string aged(const std::string& relative, double hoursAgo, const std::string& contents = "cached") {
        std::string path = file(relative, contents);
        age(path, hoursAgo);
        return path;
    }
    static void age(const std::string& path, double hoursAgo) {
        const auto when = static_cast<time_t>(Date::now().secondsSince1970 - hoursAgo * 3'600);
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    /// Detects and waits for it.
    bool detected() { return settle(smart->detect()) && smart->detectedAt().has_value(); }

    /// The result of a rule in the last detection; null without one.
    const CleanupRuleResult* result(const std::string& id) const {
        for (const CleanupRuleResult& result : smart->results())
            if (result.rule.id == id)
                return &result;
        return nullptr;
    }
};

} // namespace brevanto::test
