/*
 * Drives the Docker provider with scripted command answers, a made-up home and fixed sizes, and
 * checks what it reports down to the exact wording. A Script holds the answers of one pass;
 * runnerOf turns it into a runner, and environmentOf puts that into an environment in which no
 * path exists until a test says so. Most tests change one part of the default Script, a Colima
 * engine that answers, and compare the availability, resources, notes and calls. The parsers of
 * sizes, integers and listings are checked by tables. The last test runs a shell script through
 * the real process runner.
 */
#include "ProviderFakes.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/DockerStorageProvider.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "SystemDataInspector/RecoveryExport.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace brevanto {

namespace {

using test::exited;
using test::succeeded;

// Known sockets and storage places are built from this home; a like socket under another home is
// refused.
const RawPath home("/home/ann");
const std::string colimaSocket = "unix:///home/ann/.colima/default/docker.sock";
// One JSON object a line, as `--format {{json .}}` prints it. The rows differ on purpose: two in
// use, one empty, and one unused that can be recovered whole.
const std::string listing =
    R"j({"Active":"2","Reclaimable":"1.2GB (40%)","Size":"3GB","TotalCount":"5","Type":"Images"})j"
    "\n"
    R"j({"Active":"0","Reclaimable":"0B","Size":"0B","TotalCount":"0","Type":"Containers"})j"
    "\n"
    R"j({"Active":"1","Reclaimable":"1GB (40%)","Size":"2.5GB","TotalCount":"3","Type":"Local Volumes"})j"
    "\n"
    R"j({"Active":"0","Reclaimable":"300MB","Size":"300MB","TotalCount":"4","Type":"Build Cache"})j"
    "\n";

// What each command answers; unscripted commands answer 127.
struct Script {
    // A change to one member must keep the others in step: the runner matches whole argument
    // lists, and some members are arguments as well as answers.
    ProviderCommandOutput version = succeeded("Docker version 28.2.2, build e6534b4\n");
    ProviderCommandOutput show = succeeded("colima\n");
    // Answers the fallback that asks for the current context's name. Unset, that command is not
    // scripted and fails.
    std::optional<ProviderCommandOutput> inspectCurrent{};
    // The name as an argument of the endpoint request. It has to be what `show` prints without the
    // line end, or that request finds no answer.
    std::string context = "colima";
    ProviderCommandOutput endpoint = succeeded(colimaSocket + "\n");
    // The endpoint as the argument of --host. It has to equal the text of `endpoint` without its
    // line end, or the listing request goes unanswered.
    std::string host = colimaSocket;
    ProviderCommandOutput diskUsage = succeeded(listing);
};

// Scripts the commands of one pass: version, context name, endpoint, listing. Each answer hangs on
// the exact arguments, so a provider that asked in other words would get 127 and the test would
// fail.
std::shared_ptr<test::ScriptedRunner> runnerOf(const Script& script) {
    auto runner = std::make_shared<test::ScriptedRunner>();
    runner->answer({"--version"}, script.version);
    runner->answer({"context", "show"}, script.show);
    if (script.inspectCurrent)
        runner->answer({"context", "inspect", "--format", "{{.Name}}"}, *script.inspectCurrent);
    runner->answer({"context", "inspect", script.context, "--format", "{{.Endpoints.docker.Host}}"},
                   script.endpoint);
    // The listing is scripted only with --host and the endpoint named outright, so a plain `docker
    // system df` would find no answer here.
    runner->answer({"--host", script.host, "system", "df", "--format", "{{json .}}"}, script.diskUsage);
    return runner;
}

// The executable is only a name here, since the runner is scripted. With no path existing, no
// storage place is found; tests about storage replace `exists` and `measure`.
ProviderEnvironment environmentOf(std::shared_ptr<const ProviderCommandRunning> runner) {
    ProviderEnvironment environment = test::fakeEnvironment(home, std::move(runner));
    environment.dockerExecutable = "/usr/bin/docker";
    environment.exists = [](const RawPath&) { return false; };
    return environment;
}

// A resource with just what explanations and plans read here. It has no path, so nothing tells
// which engine it came from.
ManagedStorageResource resourceOf(std::string type, std::optional<std::int64_t> estimate) {
    ManagedStorageResource resource;
    resource.id = "docker:" + type;
    resource.resourceType = std::move(type);
    resource.estimatedRecoverableSize = estimate;
    return resource;
}

} // namespace

// With no executable, detect() and inspect() both answer "not installed". The report is still a
// full one, with identifier, title and time, but has no resources and no notes.
TEST(DockerStorageProvider, WithoutTheCommandLineNothingRuns) {
    auto runner = std::make_shared<test::ScriptedRunner>();
    ProviderEnvironment environment = environmentOf(runner);
    environment.dockerExecutable.reset();
    DockerStorageProvider provider(environment);
    EXPECT_EQ(provider.identifier(), "docker");
    EXPECT_EQ(provider.title(), "Docker");
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    auto report = provider.inspect();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->availability, ProviderAvailability::notInstalled());
    EXPECT_EQ(report->providerID, "docker");
    EXPECT_EQ(report->title, "Docker");
    // The time is the environment's own and not read from the clock, so it can be compared
    // exactly.
    EXPECT_EQ(report->observedAt, environment.now);
    EXPECT_TRUE(report->resources.empty());
    EXPECT_TRUE(report->notes.empty());
    EXPECT_TRUE(runner->calls().empty());
}

// detect() settles the availability from `--version` alone: it asks neither for the context nor
// for the daemon, so "available" here does not mean that an engine runs.
TEST(DockerStorageProvider, DetectAsksTheVersionOnly) {
    struct Case {
        const char* label;
        ProviderCommandOutput version;
        ProviderAvailability availability;
    };
    // An empty answer with status 0 is still available, just without a version text. The failing
    // case prints a version as well, yet its status 2 decides, and a command that could not be
    // started counts as status 127.
    const std::vector<Case> cases{
        {"answers", succeeded("  Docker version 28.2.2, build e6534b4\n"),
         ProviderAvailability::available("Docker version 28.2.2, build e6534b4")},
        {"answers nothing", succeeded(" \n"), ProviderAvailability::available()},
        {"times out", test::timedOut(),
         ProviderAvailability::blocked("The Docker CLI did not answer in time (the daemon may be stopped).")},
        {"fails", exited(2, "Docker version"),
         ProviderAvailability::unsupported("docker version returned status 2.")},
        {"not started", ProviderCommandOutput::notStarted(),
         ProviderAvailability::unsupported("docker version returned status 127.")},
    };
    for (const Case& c : cases) {
        Script script;
        script.version = c.version;
        auto runner = runnerOf(script);
        EXPECT_EQ(DockerStorageProvider(environmentOf(runner)).detect(), c.availability) << c.label;
        // One call and no more; the default Script would also have answered the context requests.
        ASSERT_EQ(runner->calls().size(), 1u) << c.label;
        EXPECT_EQ(runner->calls()[0].executable, "/usr/bin/docker");
        EXPECT_EQ(runner->calls()[0].timeout, 4.0);
    }
}

// The checks run in a fixed order: version, context name, endpoint, listing. The first that fails
// gives the answer and the later commands are not run. So "remote" over TCP is refused for its
// name, while "desktop-linux" over TCP passes the name and is refused for its socket.
TEST(DockerStorageProvider, OnlyALocalEngineBehindAKnownSocketIsAsked) {
    // The name is docker's own output, so it passes through Sentence::value, which cuts it and
    // writes out control characters before it stands in a sentence.
    auto notLocal = [](const std::string& name) {
        return ProviderAvailability::blocked(
            "The active Docker context \u201C" + Sentence::value(name) +
            "\u201D is not a verified local context; remote contexts are never "
            "inspected.");
    };
    const auto socketText =
        ProviderAvailability::blocked("Docker did not report a recognized local Unix socket.");
    const auto contextText = ProviderAvailability::blocked("The Docker context could not be read.");
    const auto unusable = ProviderAvailability::unsupported("docker system df returned no usable output.");
    const auto answered = ProviderAvailability::available("Docker version 28.2.2, build e6534b4");
    // One state of docker and the answer it must lead to.
    struct Case {
        const char* label;
        Script script;
        ProviderAvailability availability;
        bool listed; // whether the disk-usage listing was asked for
        // Only a rootless engine needs it: /run/user/1000/docker.sock is known when this is
        // /run/user/1000 and unknown when it is not set.
        std::optional<RawPath> runtimeFolder = std::nullopt;
    };
    // Gives a copy of the default Script with one change, so a case states only how it differs
    // from a Colima engine that answers.
    auto with = [](auto change) {
        Script script;
        change(script);
        return script;
    };
    // Sets the four members that belong together for another context, with the line ends on the
    // answers and without them on the arguments.
    auto context = [&](std::string name, std::string endpoint) {
        return with([=](Script& s) {
            s.show = succeeded(name + "\n");
            s.context = name;
            s.endpoint = succeeded(endpoint + "\n");
            s.host = endpoint;
        });
    };
    // Names and sockets are compared whole and with case. "Colima" and an empty name are refused,
    // and so is the known socket with "/x" behind it. The first five rows are the pairs of name
    // and socket that need no runtime folder.
    const std::vector<Case> cases{
        {"colima", Script{}, answered, true},
        {"desktop-linux on its socket", context("desktop-linux", "unix:///home/ann/.docker/run/docker.sock"),
         answered, true},
        {"Docker Desktop for Linux", context("desktop-linux", "unix:///home/ann/.docker/desktop/docker.sock"),
         answered, true},
        {"the system engine", context("default", "unix:///var/run/docker.sock"), answered, true},
        {"the system engine under /run", context("default", "unix:///run/docker.sock"), answered, true},
        {"a rootless engine", context("rootless", "unix:///run/user/1000/docker.sock"), answered, true,
         RawPath("/run/user/1000")},
        {"a rootless socket without a runtime folder",
         context("rootless", "unix:///run/user/1000/docker.sock"), socketText, false},
        {"remote", context("remote", "tcp://build.example:2376"), notLocal("remote"), false},
        {"a local name in capitals", context("Colima", colimaSocket), notLocal("Colima"), false},
        {"no name", context("", colimaSocket), notLocal(""), false},
        {"desktop-linux over TCP", context("desktop-linux", "tcp://127.0.0.1:2375"), socketText, false},
        {"a socket of another home", context("colima", "unix:///home/bob/.colima/default/docker.sock"),
         socketText, false},
        {"a socket below a known one", context("colima", colimaSocket + "/x"), socketText, false},
        {"the endpoint cannot be read", with([](Script& s) { s.endpoint = exited(1, colimaSocket); }),
         socketText, false},
        {"the endpoint times out", with([](Script& s) {
             // A command that ran out of time although it had already printed a good socket: the
             // timeout decides, and the text is not used.
             s.endpoint = ProviderCommandOutput{-1, colimaSocket, true};
         }),
         socketText, false},
        {"no context show: the current one through inspect", with([](Script& s) {
             // A docker that fails at `context show` is asked once more through `context inspect`,
             // which prints the name of the current context.
             s.show = exited(1);
             s.inspectCurrent = succeeded("colima\n");
         }),
         answered, true},
        {"neither names the context", with([](Script& s) { s.show = exited(1); }), contextText, false},
        {"context show times out", with([](Script& s) {
             // A timeout is not a failure of that kind: the fallback would answer "colima" here,
             // but it does not count and the context stays unread.
             s.show = test::timedOut();
             s.inspectCurrent = succeeded("colima\n");
         }),
         contextText, false},
        {"the version times out", with([](Script& s) { s.version = test::timedOut(); }),
         ProviderAvailability::blocked("The Docker CLI did not answer in time (the daemon may be stopped)."),
         false},
        {"the version fails", with([](Script& s) { s.version = exited(125); }),
         ProviderAvailability::unsupported("docker version returned status 125."), false},
        {"the listing fails", with([](Script& s) { s.diskUsage = exited(1); }), unusable, true},
        {"the daemon is not running", with([](Script& s) {
             // Status 1 alone means only "no usable output", as in the case before. It is the
             // sentence on the standard error that tells a stopped daemon from other failures.
             s.diskUsage = exited(1);
             s.diskUsage.errorOutput = "Cannot connect to the Docker daemon at " + colimaSocket +
                                       ". Is the docker daemon running?\n";
         }),
         ProviderAvailability::blocked("The Docker daemon is not running, so Docker cannot tell what it "
                                       "stores. Start it, then inspect again."),
         true},
        {"the listing times out", with([](Script& s) {
             // The output holds the complete listing, yet it is not read once the command has
             // timed out.
             s.diskUsage = ProviderCommandOutput{-1, listing, true};
         }),
         ProviderAvailability::unsupported("docker system df timed out."), true},
        {"one unreadable line",
         with([](Script& s) { s.diskUsage = succeeded(listing + "{\"Type\":\"x\"}\n"); }), unusable, true},
        {"no rows", with([](Script& s) { s.diskUsage = succeeded("\n \n"); }), unusable, true},
        // A talkative command line: its output is quoted as one line, cut.
        {"a context name of many lines", context(std::string(3, 'x') + "\nsecond line", colimaSocket),
         notLocal("xxx\u2026"), false},
        {"a context name of 4 MiB", context(std::string(4 << 20, 'y'), colimaSocket),
         notLocal(std::string(80, 'y') + "\u2026"), false},
        {"a context name with control characters", context("a\x1B[2Jb\u202Ec", colimaSocket),
         notLocal("a\\x1B[2Jb\\xE2\\x80\\xAEc"), false},
    };
    for (const Case& c : cases) {
        auto runner = runnerOf(c.script);
        ProviderEnvironment environment = environmentOf(runner);
        environment.runtimeFolder = c.runtimeFolder;
        auto report = DockerStorageProvider(environment).inspect();
        ASSERT_TRUE(report.has_value()) << c.label;
        EXPECT_EQ(report->availability, c.availability) << c.label;
        // A refused context must not reach the listing request at all, so the calls are checked
        // too and not just the answer. Where the listing was asked for and failed, `listed` is
        // true.
        EXPECT_EQ(runner->ran("df"), c.listed) << c.label;
        // A blocked or unsupported docker leaves no partial findings behind, even when some rows
        // could be read, as with the one unreadable line.
        if (!c.availability.isAvailable()) {
            EXPECT_TRUE(report->resources.empty()) << c.label;
            EXPECT_TRUE(report->notes.empty()) << c.label;
        }
        // The listing is the one command whose last argument is "{{json .}}". It gets 8.0, twice
        // the time of the version and context requests.
        for (const test::ScriptedRunner::Call& call : runner->calls())
            EXPECT_EQ(call.timeout, call.arguments.back() == "{{json .}}" ? 8.0 : 4.0) << c.label;
    }
}

// Output of any length becomes one short line. Both detect() and inspect() go through the same
// cut, so each is tried once.
TEST(DockerStorageProvider, ALongVersionIsOneLineCut) {
    Script script;
    // Cut at the first line end: the five million characters behind it are dropped and the
    // ellipsis marks that something is missing.
    script.version = succeeded("Docker version 28.2.2\n" + std::string(5'000'000, 'z'));
    EXPECT_EQ(DockerStorageProvider(environmentOf(runnerOf(script))).detect(),
              ProviderAvailability::available("Docker version 28.2.2\u2026"));
    // A single line is cut by length: of 100 characters 80 stay, then the ellipsis. The line end
    // at the back is trimmed and does not count as a second line.
    script.version = succeeded(std::string(100, 'v') + "\n");
    auto report = DockerStorageProvider(environmentOf(runnerOf(script))).inspect();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->availability, ProviderAvailability::available(std::string(80, 'v') + "\u2026"));
}

// Follows one Docker Desktop listing to its resources and notes. The image exists, has a size, and
// Docker Desktop runs, so both optional notes appear.
TEST(DockerStorageProvider, EachRowBecomesAResourceWithTheNotes) {
    Script script;
    script.show = succeeded("desktop-linux\n");
    script.context = "desktop-linux";
    script.endpoint = succeeded("unix:///home/ann/.docker/desktop/docker.sock\n");
    script.host = "unix:///home/ann/.docker/desktop/docker.sock";
    auto runner = runnerOf(script);
    ProviderEnvironment environment = environmentOf(runner);
    const RawPath image("/home/ann/.docker/desktop/vms/0/data/Docker.raw");
    // Only the disk image exists, so it is the one place the resources can be given as their path.
    environment.exists = [&](const RawPath& path) { return path == image; };
    environment.measure = ProviderEnvironment::lookup({{image, 64'000'000'000}});
    // The backend's identifier is what counts as Docker Desktop running; the other entry shows
    // that unrelated programs do not matter.
    environment.runningBundleIDs = {"com.docker.backend", "firefox"};
    auto report = DockerStorageProvider(environment).inspect();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->availability, ProviderAvailability::available("Docker version 28.2.2, build e6534b4"));

    struct Expected {
        std::string type;
        std::int64_t size;
        // Empty means that no estimate can be given, which is not the same as an estimate of 0.
        std::optional<std::int64_t> estimate;
        bool inUse;
        std::string consequence;
        std::string action;
    };
    const std::string imagesText =
        "Removing images or containers loses their layers and state; rebuild or re-pull afterwards.";
    const std::string review =
        "Review in Docker Desktop or with docker rm / docker rmi / docker builder prune";
    // The images row claims 1.2 GB reclaimable, but 2 images are active, so it gets no estimate.
    // Containers have nothing and nothing active, so their estimate is a known 0. The build cache
    // has no active entry and keeps its 300 MB. Units are decimal: 3GB is 3,000,000,000 bytes.
    const std::vector<Expected> expected{
        {"Images", 3'000'000'000, std::nullopt, true, imagesText, review},
        {"Containers", 0, 0, false, imagesText, review},
        {"Local Volumes", 2'500'000'000, std::nullopt, true,
         "Volumes hold persistent data (databases, uploads, configuration). Removing one destroys its data.",
         "Review each volume explicitly with docker volume rm"},
        {"Build Cache", 300'000'000, 300'000'000, false,
         "Build cache speeds up rebuilds; Docker rebuilds it.", review},
    };
    ASSERT_EQ(report->resources.size(), expected.size());
    // The resources keep the order of the listing, so they are compared by position.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ManagedStorageResource& r = report->resources[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.id, "docker:" + e.type);
        EXPECT_EQ(r.providerID, "docker");
        EXPECT_EQ(r.title, e.type);
        EXPECT_EQ(r.resourceType, e.type);
        // All rows lie inside the same disk image, so they share one path; their sizes are parts
        // of that file and not files of their own.
        EXPECT_EQ(r.path, image);
        EXPECT_EQ(r.reportedSize, e.size) << e.type;
        EXPECT_EQ(r.estimatedRecoverableSize, e.estimate) << e.type;
        EXPECT_EQ(r.isInUse, e.inUse) << e.type;
        EXPECT_EQ(r.isShared, true);
        EXPECT_EQ(r.removalConsequences, e.consequence);
        EXPECT_EQ(r.supportedManagementAction, e.action);
        // No row can be carried out by the program: the action is a text for the reader.
        EXPECT_FALSE(r.canExecute);
    }
    // The whole list is compared, so the order counts as well. The third and fourth notes are the
    // optional ones, and 64,000,000,000 bytes are written in decimal units as 64.0 GB.
    EXPECT_EQ(
        report->notes,
        (std::vector<std::string>{
            "Sizes are what Docker reports inside its virtual disk. They overlap the host disk image and are "
            "never added to scan totals.",
            "Removing Docker resources may not immediately shrink the host file system allocation: Docker "
            "Desktop reclaims sparse disk space on its own schedule.",
            "Host disk image " + Sentence::value("/home/ann/.docker/desktop/vms/0/data/Docker.raw") +
                " measures 64.0 GB.",
            "Docker Desktop is running.",
            "Nothing is removed by Brevanto; use Docker's documented commands or Docker Desktop.",
        }));

    // Unmeasured storage and Docker Desktop not running: neither note.
    environment.measure = ProviderEnvironment::lookup({});
    // This identifier alone does not count as Docker Desktop running here.
    environment.runningBundleIDs = {"com.docker.docker"};
    auto quiet = DockerStorageProvider(environment).inspect();
    ASSERT_TRUE(quiet.has_value());
    // The five notes from above less the two optional ones.
    EXPECT_EQ(quiet->notes.size(), 3u);
}

// Each engine's resources lie in its own storage: Colima's and the system engine's never
// in Docker Desktop's disk image, and in none when the engine's own place is not there.
TEST(DockerStorageProvider, StorageIsTheEnginesOwnPlace) {
    const std::string desktopImage = "/home/ann/.docker/desktop/vms/0/data/Docker.raw";
    // The same list gives the places that exist and those with a size, so a case can take a place
    // away without touching its size.
    const std::string everyPlace[] = {desktopImage, "/home/ann/.colima", "/home/ann/.local/share/docker",
                                      "/var/lib/docker"};
    struct Case {
        const char* label;
        std::string context;
        std::string endpoint;
        // The places that exist in this case.
        std::set<std::string> present;
        // The path each resource must carry; empty when the engine's own place is not there.
        std::optional<std::string> path;
        // The sentence about measured storage, expected exactly when there is a path.
        std::optional<std::string> note;
        // Docker Desktop is named only to an engine that is Docker Desktop.
        bool desktop = false;
    };
    const std::set<std::string> all(std::begin(everyPlace), std::end(everyPlace));
    // With all places present the engine has to pick its own. With only another engine's place
    // present it must report none and not fall back on that one, which "Colima without its folder"
    // tries with the Docker Desktop image.
    const std::vector<Case> cases{
        {"Colima", "colima", colimaSocket, all, "/home/ann/.colima",
         "Colima data folder " + Sentence::value("/home/ann/.colima") + " measures 12.0 GB."},
        {"Colima without its folder", "colima", colimaSocket, {desktopImage}, std::nullopt, std::nullopt},
        {"the system engine", "default", "unix:///var/run/docker.sock", all, "/var/lib/docker",
         "Docker data folder " + Sentence::value("/var/lib/docker") + " measures 12.0 GB."},
        {"the system engine under /run",
         "default",
         "unix:///run/docker.sock",
         {desktopImage},
         std::nullopt,
         std::nullopt},
        {"a rootless engine", "rootless", "unix:///run/user/1000/docker.sock", all,
         "/home/ann/.local/share/docker",
         "Docker data folder " + Sentence::value("/home/ann/.local/share/docker") + " measures 12.0 GB."},
        {"Docker Desktop", "desktop-linux", "unix:///home/ann/.docker/desktop/docker.sock", all, desktopImage,
         "Host disk image " + Sentence::value(desktopImage) + " measures 12.0 GB.", true},
        {"Docker Desktop's other socket",
         "desktop-linux",
         "unix:///home/ann/.docker/run/docker.sock",
         {desktopImage},
         desktopImage,
         "Host disk image " + Sentence::value(desktopImage) + " measures 12.0 GB.",
         true},
        {"Docker Desktop without its image",
         "desktop-linux",
         "unix:///home/ann/.docker/desktop/docker.sock",
         {"/var/lib/docker"},
         std::nullopt,
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Script script;
        script.show = succeeded(c.context + "\n");
        script.context = c.context;
        script.endpoint = succeeded(c.endpoint + "\n");
        script.host = c.endpoint;
        ProviderEnvironment environment = environmentOf(runnerOf(script));
        // Set for all cases, though only the rootless socket depends on it; the others must not
        // change because a runtime folder is there.
        environment.runtimeFolder = RawPath("/run/user/1000");
        environment.exists = [&](const RawPath& path) { return c.present.contains(path.bytes()); };
        std::map<RawPath, std::int64_t> sizes;
        // Every place has a size, also one that does not exist in the case. A missing note
        // therefore comes from the missing place and not from a missing measurement.
        for (const std::string& place : everyPlace)
            sizes[RawPath(place)] = 12'000'000'000;
        environment.measure = ProviderEnvironment::lookup(sizes);
        auto report = DockerStorageProvider(environment).inspect();
        ASSERT_TRUE(report.has_value());
        // The checks below would pass over an empty list without testing anything, so the pass has
        // to succeed and give resources first.
        ASSERT_TRUE(report->availability.isAvailable());
        ASSERT_FALSE(report->resources.empty());
        for (const ManagedStorageResource& resource : report->resources)
            EXPECT_EQ(resource.path, c.path ? std::optional(RawPath(*c.path)) : std::nullopt);
        // Looks for the wording that the storage notes share, so a note about some other place
        // would be noticed as well.
        const bool noted = std::ranges::any_of(report->notes, [&](const std::string& note) {
            return note.find(" measures ") != std::string::npos;
        });
        EXPECT_EQ(noted, c.note.has_value());
        if (c.note) {
            EXPECT_NE(std::ranges::find(report->notes, *c.note), report->notes.end());
        }
        // Gathers the sentences a reader would see: the notes, the action of each resource and,
        // below, the steps of the plan.
        std::vector<std::string> told = report->notes;
        for (const ManagedStorageResource& resource : report->resources)
            told.push_back(resource.supportedManagementAction.value_or(""));
        // The plan gets the resources as reported, with their paths.
        auto plan = DockerStorageProvider(environment).previewRecovery(report->resources);
        ASSERT_TRUE(plan.has_value());
        told.insert(told.end(), plan->steps.begin(), plan->steps.end());
        const bool namesDesktop = std::ranges::any_of(
            told, [](const std::string& text) { return text.find("Docker Desktop") != std::string::npos; });
        // Holds in both directions: the name must appear for Docker Desktop, even without its
        // image, and must not appear for any other engine.
        EXPECT_EQ(namesDesktop, c.desktop);
        const bool namesAPFS = std::ranges::any_of(
            told, [](const std::string& text) { return text.find("APFS") != std::string::npos; });
        EXPECT_FALSE(namesAPFS);
    }
    // Every place is sized before a pass, whichever engine it finds.
    EXPECT_EQ(DockerStorageProvider::linuxStoragePlaces(home),
              (std::vector<RawPath>{RawPath(desktopImage), RawPath("/home/ann/.colima"),
                                    RawPath("/home/ann/.orbstack/data/data.img"),
                                    RawPath("/home/ann/.local/share/docker"), RawPath("/var/lib/docker")}));
}

// Explains single resources and previews plans. No command is scripted, so everything has to come
// from the resources that are handed in.
TEST(DockerStorageProvider, ExplanationAndPlan) {
    DockerStorageProvider provider(environmentOf(std::make_shared<test::ScriptedRunner>()));
    // Its estimate of 50 is used in the sums below.
    ManagedStorageResource cache = resourceOf("Build Cache", 50);
    cache.removalConsequences = "Build cache speeds up rebuilds; Docker rebuilds it.";
    EXPECT_EQ(
        provider.explain(cache),
        (StorageExplanation{"docker:Build Cache",
                            "Docker storage counted inside its virtual disk; reported by Docker itself.",
                            "Build cache speeds up rebuilds; Docker rebuilds it.", true, false}));
    // Images are not called rebuildable, although their text speaks of rebuilding or pulling them
    // again.
    EXPECT_EQ(provider.explain(resourceOf("Images", 1)).rebuildable, false);

    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* label;
        std::vector<ManagedStorageResource> resources;
        // Empty means that the plan gives no total, unlike a total of 0.
        std::optional<std::int64_t> estimate;
    };
    // Estimates are added up: 100 and 50 give 150. A volume row takes the total away altogether,
    // while a containers row without an estimate just adds nothing and leaves 0. The largest
    // 64-bit count plus 1 stays at the largest count and does not wrap to a negative number.
    const std::vector<Case> cases{
        {"images and cache", {resourceOf("Images", 100), cache}, 150},
        {"with a volume",
         {resourceOf("Images", 100), cache, resourceOf("Local Volumes", std::nullopt)},
         std::nullopt},
        {"nothing estimated", {resourceOf("Containers", std::nullopt)}, 0},
        {"beyond a 64-bit count", {resourceOf("Images", most), resourceOf("Build Cache", 1)}, most},
    };
    for (const Case& c : cases) {
        auto plan = provider.previewRecovery(c.resources);
        ASSERT_TRUE(plan.has_value()) << c.label;
        EXPECT_EQ(plan->estimatedRecoverableBytes, c.estimate) << c.label;
        EXPECT_EQ(plan->providerID, "docker");
        // A plan is never one the program can carry out, whatever the resources are.
        EXPECT_FALSE(plan->canExecute);
        EXPECT_EQ(plan->steps.size(), 3u);
        EXPECT_EQ(plan->notes,
                  (std::vector<std::string>{
                      "Docker commands are guidance only; Brevanto never runs prune or deletes volumes."}));
    }
    // Taken from the case with a volume: the plan still lists the volume, though it has no total,
    // and keeps the order of the resources.
    auto plan = provider.previewRecovery(cases[1].resources);
    EXPECT_EQ(plan->resourceIDs,
              (std::vector<std::string>{"docker:Images", "docker:Build Cache", "docker:Local Volumes"}));
    // Resources whose engine is not known by their storage: the command line's words.
#ifdef __linux__
    EXPECT_EQ(plan->steps[0],
              "Review each resource with docker image ls / docker container ls / docker volume ls.");
#else
    EXPECT_EQ(plan->steps[0], "Review each resource in Docker Desktop or with docker image ls / docker "
                              "container ls / docker volume ls.");
#endif
}

// A size is a decimal number with an optional unit, read without regard to case. Blanks around it
// are trimmed, and what follows a blank inside is ignored: "1.2GB (50%)" reads as 1.2GB, and "1
// GB" as the bare number 1.
TEST(DockerStorageProvider, Sizes) {
    struct Case {
        std::string text;
        // Empty for a text that is no size, so that it cannot be taken for 0 bytes.
        std::optional<std::int64_t> bytes;
    };
    // Units step by 1000, or by 1024 with an "i": 2.3kB is 2,300 and 512MiB is 512 * 1,048,576 =
    // 536,870,912. Fractions of a byte are rounded, 2.5 to 3 and 2.4 to 2. The value passes
    // through a double and must stay below 2^63: 8388608TiB is exactly 2^63 and refused. The
    // largest 64-bit integer rounds up to 2^63 and is refused too, while 9223372036854775000
    // becomes the nearest double, 9223372036854774784.
    const std::vector<Case> cases{
        {"1.5GB", 1'500'000'000},
        {"2.3kB", 2'300},
        {"512MiB", 536'870'912},
        {"0B", 0},
        {"1.2GB (50%)", 1'200'000'000},
        {"  \t300MB\t ", 300'000'000},
        {"2.5B", 3},
        {"2.4B", 2},
        {"7", 7},
        {"1k", 1'000},
        {"1Ti", 1'099'511'627'776},
        {"3tib", 3'298'534'883'328},
        {".5KB", 500},
        {"1.", 1},
        {"8EB", std::nullopt}, // no such unit in the listing
        {"1.2.3GB", std::nullopt},
        {"abc", std::nullopt},
        {"5XB", std::nullopt},
        {"", std::nullopt},
        {"GB", std::nullopt},
        {".GB", std::nullopt},
        {"1e30GB", std::nullopt},
        {"nanGB", std::nullopt},
        {"infGB", std::nullopt},
        {"-5GB", std::nullopt},
        {"9223372036854775807", std::nullopt}, // not exactly a double below 2^63
        {"9223372036854775000", 9'223'372'036'854'774'784},
        {"8388608TiB", std::nullopt},
        {"8388607TiB", 8'388'607 * 1'099'511'627'776LL},
        {std::string(400, '9') + "B", std::nullopt},
        {"1 GB", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockerStorageProvider::parseDockerSize(c.text), c.bytes) << c.text;
}

// Counts may come as text or as JSON numbers, and the two are read differently. A text must be a
// whole integer, with one sign at most and blanks around it; a number may have a fraction, which
// is cut off.
TEST(DockerStorageProvider, Integers) {
    struct Case {
        const char* label;
        // Unset stands for a key that is not in the object at all, unlike a JSON null.
        std::optional<Json> value;
        std::optional<std::int64_t> number;
    };
    // Cutting goes towards zero, so 7.5 gives 7 and -7.5 gives -7, while the text "7.5" is
    // refused. Values outside the signed 64-bit range are refused in both forms and not clamped:
    // 9223372036854775807 is read and one more is not.
    const std::vector<Case> cases{
        {"text with spaces", Json(" 7\t"), 7},
        {"plus", Json("+3"), 3},
        {"minus", Json("-1"), -1},
        {"text of a fraction", Json("7.5"), std::nullopt},
        {"empty text", Json(""), std::nullopt},
        {"a sign alone", Json("-"), std::nullopt},
        {"two signs", Json("+-3"), std::nullopt},
        {"a number", Json(7), 7},
        {"a fraction", Json(7.5), 7},
        {"a negative fraction", Json(-7.5), -7},
        {"beyond 64 bits as text", Json("9223372036854775808"), std::nullopt},
        {"the largest as text", Json("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
        {"beyond 64 bits", Json(18'446'744'073'709'551'615ull), std::nullopt},
        {"a huge fraction", Json(1e30), std::nullopt},
        {"true", Json(true), std::nullopt},
        {"null", Json(nullptr), std::nullopt},
        {"a list", Json::array({1}), std::nullopt},
        {"no value", std::nullopt, std::nullopt},
    };
    // parseInt takes a pointer, and a null pointer is its form of a missing value.
    for (const Case& c : cases)
        EXPECT_EQ(DockerStorageProvider::parseInt(c.value ? &*c.value : nullptr), c.number) << c.label;
}

// A listing is read whole or not at all: one bad line makes the result empty, so a part of the
// rows is never shown as if it were everything. Within a row, type and size are required, while
// unreadable counts and reclaimable sizes become 0.
TEST(DockerStorageProvider, Listings) {
    const std::string images =
        R"j({"Type":"Images","TotalCount":"5","Active":"2","Size":"3GB","Reclaimable":"1GB"})j";
    const std::string bare = R"j({"Type":"Build Cache","Size":"1kB"})j";
    // The order is type, total count, active count, size, reclaimable size.
    const DockerDiskUsage imageRow{"Images", 5, 2, 3'000'000'000, 1'000'000'000};
    const DockerDiskUsage bareRow{"Build Cache", 0, 0, 1'000, 0};
    struct Case {
        const char* label;
        ProviderCommandOutput output;
        // Empty when the listing is refused; no expected result is a list without rows.
        std::optional<std::vector<DockerDiskUsage>> rows;
    };
    // The line-end case joins eight rows with seven different ends: CR LF, CR, vertical tab, form
    // feed, and the UTF-8 forms of U+0085, U+2028 and U+2029. CR LF counts as one end, and blank
    // lines are passed over. Output of a failed or timed-out command is refused even when its rows
    // are good, and a last line cut after 20 characters is no JSON and spoils the whole listing.
    const std::vector<Case> cases{
        {"one row", succeeded(images), std::vector{imageRow}},
        {"absent counts and reclaimable", succeeded(bare), std::vector{bareRow}},
        {"every line end",
         succeeded(images + "\r\n" + bare + "\r" + images + "\v" + bare + "\f" + images + "\xC2\x85" + bare +
                   "\xE2\x80\xA8" + images + "\xE2\x80\xA9" + bare),
         std::vector{imageRow, bareRow, imageRow, bareRow, imageRow, bareRow, imageRow, bareRow}},
        {"blank lines and spaces", succeeded("\n  \t" + images + " \n\n\t\n" + bare + "\n"),
         std::vector{imageRow, bareRow}},
        {"unreadable counts and reclaimable",
         succeeded(R"j({"Type":"Images","TotalCount":"x","Active":[],"Size":"1B","Reclaimable":"?"})j"),
         std::vector{DockerDiskUsage{"Images", 0, 0, 1, 0}}},
        {"reclaimable not a text", succeeded(R"j({"Type":"Images","Size":"1B","Reclaimable":5})j"),
         std::vector{DockerDiskUsage{"Images", 0, 0, 1, 0}}},
        {"a failed command", exited(1, images), std::nullopt},
        {"a timed-out command", ProviderCommandOutput{0, images, true}, std::nullopt},
        {"empty", succeeded(""), std::nullopt},
        {"blank only", succeeded(" \n\t\n"), std::nullopt},
        {"one line not JSON", succeeded(images + "\njson\n"), std::nullopt},
        {"one line not an object", succeeded(images + "\n[1]\n"), std::nullopt},
        {"no type", succeeded(R"j({"Size":"1B"})j"), std::nullopt},
        {"empty type", succeeded(R"j({"Type":"","Size":"1B"})j"), std::nullopt},
        {"type not a text", succeeded(R"j({"Type":3,"Size":"1B"})j"), std::nullopt},
        {"no size", succeeded(R"j({"Type":"Images"})j"), std::nullopt},
        {"size not a text", succeeded(R"j({"Type":"Images","Size":1})j"), std::nullopt},
        {"unreadable size", succeeded(R"j({"Type":"Images","Size":"1e30GB"})j"), std::nullopt},
        {"a line cut at the output cap", succeeded(images + "\n" + images.substr(0, 20)), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockerStorageProvider::parseDiskUsage(c.output), c.rows) << c.label;

    struct Row {
        std::string type;
        bool volume;
        bool buildCache;
    };
    // The type is compared without regard to case. The plural counts with or without "Local", but
    // the singular "Volume" does not make a volume row.
    for (const Row& r : std::vector<Row>{{"Local Volumes", true, false},
                                         {"volumes", true, false},
                                         {"BUILD CACHE", false, true},
                                         {"Images", false, false},
                                         {"Volume", false, false}}) {
        // All numbers are 0, so only the type can decide.
        DockerDiskUsage row{r.type, 0, 0, 0, 0};
        EXPECT_EQ(row.isVolumeRow(), r.volume) << r.type;
        EXPECT_EQ(row.isBuildCacheRow(), r.buildCache) << r.type;
    }
}

// A docker of the test's own, run as the real one is, whose version line and context name
// hold the login among brackets, parentheses, full stops and quotation marks: the
// redacted findings name the login nowhere, and the sentences around it keep every word.
TEST(DockerStorageProvider, ALoginInWhatDockerPrintsLeavesNoRedactedExport) {
    test::TempTree tree;
    const std::string home = tree.makeDirectory("home");
    // Each occurrence of the login has other neighbours, among them a no-break space and curly
    // quotation marks, so finding it cannot rest on plain blanks around a word.
    const std::string version =
        "Docker version 20.10 build [jenkins] (jenkins) \u00A0jenkins \u201Cjenkins\u201D jenkins.)";
    // Colima's place below the temporary home, so the provider knows the socket. Nothing has to
    // listen there, as the script answers without connecting.
    const std::string socket = "unix://" + home + "/.colima/default/docker.sock";
    // Writes a shell script that answers like docker and runs the provider against it. The version
    // and the context stand in single quotes in the script, so they must not contain one; printf
    // with '%s\n' prints them without reading percent signs or backslashes in them.
    const auto fakeDocker = [&](const std::string& context) {
        // The case looks at the first two arguments joined by a space. With `--version` the second
        // is empty, which is why that pattern ends in a space. The listing is recognised by --host
        // with the right socket and answers with the first row only.
        const std::string script = "#!/bin/sh\n"
                                   "case \"$1 $2\" in\n"
                                   "  '--version ') printf '%s\\n' '" +
                                   version +
                                   "' ;;\n"
                                   "  'context show') printf '%s\\n' '" +
                                   context +
                                   "' ;;\n"
                                   "  'context inspect') printf '%s\\n' '" +
                                   socket +
                                   "' ;;\n"
                                   "  '--host " +
                                   socket + "') printf '%s\\n' '" + listing.substr(0, listing.find('\n')) +
                                   "' ;;\n"
                                   "  *) exit 2 ;;\n"
                                   "esac\n";
        // The name comes from the script's length, so two scripts get different files only if
        // their contexts differ in length, as the two below do.
        const std::string path = tree.writeFile("docker-" + std::to_string(script.size()), script);
        // The script has to be executable before the provider can run it. EXPECT is used in this
        // lambda because ASSERT returns without a value and cannot stand where a report is
        // returned.
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
        ProviderEnvironment environment =
            test::fakeEnvironment(RawPath(home), std::make_shared<ProviderProcessRunner>());
        environment.dockerExecutable = path;
        environment.exists = [](const RawPath&) { return false; };
        auto report = DockerStorageProvider(environment).inspect();
        EXPECT_TRUE(report.has_value());
        // After a failed inspection an empty report goes back, and the availability check below
        // stops the test.
        return report ? *report : ProviderStorageReport{};
    };
    // The two reports carry the login by different ways: the first in the version of an available
    // docker, the second in the context name of a blocked one.
    const std::vector<ProviderStorageReport> providers{
        fakeDocker("colima"), fakeDocker("x\u201D \"jenkins\" (jenkins.) [jenkins]")};
    ASSERT_TRUE(providers[0].availability.isAvailable()) << providers[0].availability.description();

    // Left empty but for its time, so the texts under test come from the two provider reports.
    SystemDataReport report;
    report.createdAt = Date::fromSecondsSince1970(1'700'000'000);
    const SystemDataExport::Redactor redactor(home, true, {"jenkins", std::nullopt},
                                              SystemDataSummaryBuilder::Platform::linux_);
    const auto document =
        RecoveryExport::json(RecoveryExport::build(report, providers, std::nullopt, redactor));
    ASSERT_TRUE(document.has_value());
    // Searches the whole document, so the login would be found in any field and not only in the
    // two compared below.
    EXPECT_EQ(document->find("jenkins"), std::string::npos) << *document;
    // The text is parsed again so that JSON escapes are undone and the sentences can be compared
    // as they were written.
    const Json j = Json::parse(*document);
    // Only the login is replaced; brackets, the no-break space and the quotation marks stay. Of
    // the two parentheses at the end, the first belongs to the version line and the second closes
    // "Available (".
    EXPECT_EQ(j["providers"][0]["availability"],
              "Available (Docker version 20.10 build [<user>] (<user>) \u00A0<user> \u201C<user>\u201D "
              "<user>.))");
    // The context name holds a closing quotation mark of its own, and the login behind that mark
    // must still be replaced.
    EXPECT_EQ(j["providers"][1]["availability"],
              "Blocked: The active Docker context \u201Cx\u201D \"<user>\" (<user>.) [<user>]\u201D is not a "
              "verified local context; remote contexts are never inspected.");
}

} // namespace brevanto
