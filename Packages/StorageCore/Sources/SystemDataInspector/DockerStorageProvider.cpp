/*
 * Asks the Docker command line what a local engine stores and turns its rows into resources for
 * review; the commands it runs only read. An inspection runs them in a fixed order (version,
 * context, endpoint, disk usage), and each failure ends it with a report that says why, so disk
 * usage is asked only of an endpoint that matches a known local socket. The engine tables tie
 * sockets to a storage place and to texts: the inspection finds its engine by socket, the recovery
 * preview by the storage path on the resources.
 */
#include "SystemDataInspector/DockerStorageProvider.h"

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderShape.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace brevanto {

namespace {

constexpr std::string_view versionTimedOut =
    "The Docker CLI did not answer in time (the daemon may be stopped).";
constexpr std::string_view contextUnreadable = "The Docker context could not be read.";
constexpr std::string_view socketUnrecognised = "Docker did not report a recognized local Unix socket.";
constexpr std::string_view diskUsageTimedOut = "docker system df timed out.";
constexpr std::string_view diskUsageUnusable = "docker system df returned no usable output.";

constexpr std::string_view volumeConsequence =
    "Volumes hold persistent data (databases, uploads, configuration). Removing one destroys its data.";
constexpr std::string_view buildCacheConsequence = "Build cache speeds up rebuilds; Docker rebuilds it.";
constexpr std::string_view otherConsequence =
    "Removing images or containers loses their layers and state; rebuild or re-pull afterwards.";
constexpr std::string_view volumeAction = "Review each volume explicitly with docker volume rm";

constexpr std::string_view overlapNote =
    "Sizes are what Docker reports inside its virtual disk. They overlap the host "
    "disk image and are never added to scan totals.";
constexpr std::string_view desktopRunningNote = "Docker Desktop is running.";
/// How Docker Desktop shows among the running applications.
constexpr PlatformText desktopProcess{"com.docker.docker", "com.docker.backend"};
constexpr std::string_view daemonStopped =
    "The Docker daemon is not running, so Docker cannot tell what it stores. Start it, then inspect again.";
/// What the command line says when nothing answers at the socket.
constexpr std::string_view cannotConnect = "Cannot connect to the Docker daemon";

/// What the user is told to do with one engine's resources, and what removing them does
/// to the host's free space: Docker Desktop's words for Docker Desktop, the command
/// line's for an engine without it.
struct EngineTexts {
    // The review action goes on each resource that is not a volume, the two notes go into the
    // report, and the two steps open and close the guidance of a recovery plan.
    std::string_view reviewAction;
    std::string_view spaceNote;
    std::string_view nothingRemovedNote;
    std::string_view reviewStep;
    std::string_view spaceStep;
};
constexpr EngineTexts darwinDesktop{
    "Review in Docker Desktop or with docker rm / docker rmi / docker builder prune",
    "Removing Docker resources may not immediately shrink the host APFS allocation: Docker Desktop reclaims "
    "sparse disk space on its own schedule.",
    "Nothing is removed by Brevanto; use Docker's documented commands or Docker Desktop.",
    "Review each resource in Docker Desktop or with docker image ls / docker container ls / docker volume "
    "ls.",
    "Docker Desktop compacts its sparse virtual disk separately; host free space may change later."};
// Only the space note differs from the macOS texts, because that one names APFS; the rest is
// shared so the wording cannot drift apart.
constexpr EngineTexts linuxDesktop{
    darwinDesktop.reviewAction,
    "Removing Docker resources may not immediately shrink the host file system allocation: Docker Desktop "
    "reclaims sparse disk space on its own schedule.",
    darwinDesktop.nothingRemovedNote, darwinDesktop.reviewStep, darwinDesktop.spaceStep};
constexpr std::string_view commandLineAction = "Review with docker rm / docker rmi / docker builder prune";
constexpr std::string_view commandLineRemoved =
    "Nothing is removed by Brevanto; use Docker's documented commands.";
constexpr std::string_view commandLineReview =
    "Review each resource with docker image ls / docker container ls / docker volume ls.";
constexpr EngineTexts virtualMachine{
    commandLineAction,
    "Removing Docker resources frees space inside the engine's virtual machine; its disk on the host may not "
    "shrink at once.",
    commandLineRemoved, commandLineReview,
    "The virtual machine's disk may keep its size on the host; host free space may change later."};
constexpr EngineTexts dataFolder{commandLineAction,
                                 "Docker keeps these as files in its data folder on this disk: removing "
                                 "resources frees their space at once.",
                                 commandLineRemoved, commandLineReview,
                                 "Docker's data are files on this disk; their space is free once removed."};

/// Where one engine keeps what it reports, below the home folder unless absolute, how
/// the note on its measured size names it, the sockets that engine listens on ("~/"
/// below the home folder, "$XDG_RUNTIME_DIR/" in the user's runtime folder), and its texts.
struct Engine {
    std::string_view place;
    std::string_view noteLead;
    // An engine with fewer than three sockets leaves the remaining places as empty views, which
    // engineAt has to skip.
    std::array<std::string_view, 3> sockets;
    // Points at one of the constant text sets above, so it stays valid for the whole run; each row
    // sets it, and inspect follows it without a null test.
    const EngineTexts* texts;
};
// OrbStack and Colima take the Docker Desktop texts here, while the Linux table gives them the
// texts of a virtual machine.
constexpr std::array<Engine, 3> darwinEngines{{
    {"Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
     "Host disk image ",
     {"~/.docker/run/docker.sock", "/var/run/docker.sock", "/private/var/run/docker.sock"},
     &darwinDesktop},
    {".orbstack/data/data.img", "Host disk image ", {"~/.orbstack/run/docker.sock"}, &darwinDesktop},
    {".colima", "Colima data folder ", {"~/.colima/default/docker.sock"}, &darwinDesktop},
}};
// Docker Desktop's disk image, Colima's folder (its virtual machine's disks), a rootless
// engine's data folder and the system engine's (readable by root only, so usually not
// measured). Only Docker Desktop's texts name Docker Desktop.
constexpr std::array<Engine, 5> linuxEngines{{
    {".docker/desktop/vms/0/data/Docker.raw",
     "Host disk image ",
     {"~/.docker/desktop/docker.sock", "~/.docker/run/docker.sock"},
     &linuxDesktop},
    {".colima", "Colima data folder ", {"~/.colima/default/docker.sock"}, &virtualMachine},
    {".orbstack/data/data.img", "Host disk image ", {"~/.orbstack/run/docker.sock"}, &virtualMachine},
    {".local/share/docker", "Docker data folder ", {"$XDG_RUNTIME_DIR/docker.sock"}, &dataFolder},
    {"/var/lib/docker",
     "Docker data folder ",
     {"/var/run/docker.sock", "/run/docker.sock", "/private/var/run/docker.sock"},
     &dataFolder},
}};

// The platform is chosen at compile time, but both tables are compiled everywhere, because
// darwinStoragePlaces and linuxStoragePlaces list either one on any platform.
std::span<const Engine> engines() {
#ifdef __linux__
    return linuxEngines;
#else
    return darwinEngines;
#endif
}

/// The texts of an engine not known by its socket or its storage: the command line's.
const EngineTexts& unknownEngineTexts() {
#ifdef __linux__
    // Each socket that knownSockets lists also has a row in the engine table, so after its
    // endpoint check inspect finds an engine. This fallback serves a recovery preview whose
    // resources carry no recognised path.
    return virtualMachine;
#else
    return darwinDesktop;
#endif
}

// storagePath and previewRecovery both build the place here, so the path put on a resource
// compares equal to its engine's place later on.
RawPath placePath(const Engine& engine, const RawPath& home) {
    return ProviderPaths::resolved(home, engine.place);
}

/// The socket a pattern names for this environment; absent without a runtime folder.
std::optional<std::string> socketPath(std::string_view pattern, const ProviderEnvironment& environment) {
    constexpr std::string_view inHome = "~/";
    constexpr std::string_view inRuntime = "$XDG_RUNTIME_DIR/";
    // The slash is cut off with the tilde and put back: with the home folder /Users/me,
    // "~/.docker/run/docker.sock" becomes "/Users/me/.docker/run/docker.sock".
    if (pattern.starts_with(inHome))
        return environment.home.displayString() + "/" + std::string(pattern.substr(inHome.size()));
    if (pattern.starts_with(inRuntime)) {
        // Without a runtime folder the pattern names no socket at all, so engineAt passes over it
        // instead of comparing with a half-built path.
        if (!environment.runtimeFolder)
            return std::nullopt;
        return environment.runtimeFolder->displayString() + "/" +
               std::string(pattern.substr(inRuntime.size()));
    }
    return std::string(pattern);
}

/// The engine behind an endpoint ("unix://" and a socket); null for none known.
const Engine* engineAt(std::string_view endpoint, const ProviderEnvironment& environment) {
    for (const Engine& engine : engines())
        for (std::string_view pattern : engine.sockets)
            if (!pattern.empty())
                if (std::optional<std::string> socket = socketPath(pattern, environment);
                    socket && endpoint == "unix://" + *socket)
                    return &engine;
    return nullptr;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of UTF-8 text are wherever char is signed.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// A command that timed out counts as failed even if its status is zero, since its output may be
// cut short.
bool failed(const ProviderCommandOutput& output) {
    return output.status != 0 || output.timedOut;
}

// Command output usually ends with a line end; it has to go before a context name or an endpoint
// is compared by exact text.
std::string trimmedText(const ProviderCommandOutput& output) {
    return std::string(ProviderShape::trimmed(output.text()));
}

// The lines of a text at every line end Unicode knows: LF, VT, FF, CR, CR LF, NEL, LS
// and PS; empty pieces dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
    // The views point into the given text, so the caller must keep that text alive and unchanged
    // while it uses them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Ends the piece that runs from start to end, drops it if it is empty, and moves start past
    // the line end, whose length is given in bytes.
    auto cut = [&](std::size_t end, std::size_t length) {
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + length;
    };
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // In UTF-8, NEL is the two bytes C2 85, LS is E2 80 A8 and PS is E2 80 A9. CR LF counts as
        // one line end of two bytes, and the tests of i + 1 keep a CR or C2 at the very end from
        // reading past the text.
        if (c == '\n' || c == '\v' || c == '\f')
            length = 1;
        else if (c == '\r')
            length = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            length = 2;
        else if (c == 0xE2 && text.substr(i, 3) == "\xE2\x80\xA8")
            length = 3;
        else if (c == 0xE2 && text.substr(i, 3) == "\xE2\x80\xA9")
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        cut(i, length);
        // Goes on behind the line end, where cut has just put start: in "a\r\nb" the CR at 1 has
        // length 2, so start and i both become 3.
        i = start;
    }
    // The last line may have no line end, so what is left is cut here; after a closing line end
    // nothing is left and nothing is added.
    cut(text.size(), 0);
    return lines;
}

std::optional<std::int64_t> unitMultiplier(std::string_view unit) {
    static constexpr std::array<std::pair<std::string_view, std::int64_t>, 18> table{{
        {"", 1},
        {"B", 1},
        {"KB", 1'000},
        {"K", 1'000},
        {"MB", 1'000'000},
        {"M", 1'000'000},
        {"GB", 1'000'000'000},
        {"G", 1'000'000'000},
        {"TB", 1'000'000'000'000},
        {"T", 1'000'000'000'000},
        {"KIB", 1LL << 10},
        {"KI", 1LL << 10},
        {"MIB", 1LL << 20},
        {"MI", 1LL << 20},
        {"GIB", 1LL << 30},
        {"GI", 1LL << 30},
        {"TIB", 1LL << 40},
        {"TI", 1LL << 40},
    }};
    for (const auto& [name, multiplier] : table)
        if (name == unit)
            return multiplier;
    // An unknown unit is not taken as bytes; parseDockerSize then fails, and with it the whole
    // listing if the unit stood in a Size.
    return std::nullopt;
}

} // namespace

// Decides more than wording: a row recognised here gets no recoverable estimate in resource,
// however much Docker calls reclaimable. Case does not matter.
bool DockerDiskUsage::isVolumeRow() const {
    std::string type = lowered(this->type);
    return type == "local volumes" || type == "volumes";
}

bool DockerDiskUsage::isBuildCacheRow() const {
    return lowered(type) == "build cache";
}

DockerStorageProvider::DockerStorageProvider(ProviderEnvironment environment)
    : environment(std::move(environment)) {}

// A context's name says nothing certain about where it points, so inspect uses this set as a first
// gate only and checks the endpoint of the context as well.
const std::set<std::string>& DockerStorageProvider::localContexts() {
    static const std::set<std::string> contexts{
        "default",  "desktop-linux", "colima", "orbstack", "lima-default",
#ifdef __linux__
        "rootless",
#endif
    };
    return contexts;
}

// Keep this list in step with the socket patterns of the engine tables. A socket added only to a
// table is refused by inspect; one added only here passes, but gets the fallback texts and no
// storage path.
std::vector<std::string> DockerStorageProvider::knownSockets() const {
    const std::string home = environment.home.displayString();
    std::vector<std::string> sockets{
        home + "/.docker/run/docker.sock",   home + "/.colima/default/docker.sock",
        home + "/.orbstack/run/docker.sock", "/var/run/docker.sock",
        "/private/var/run/docker.sock",
    };
#ifdef __linux__
    sockets.push_back("/run/docker.sock");
    if (environment.runtimeFolder)
        sockets.push_back(environment.runtimeFolder->displayString() + "/docker.sock");
    sockets.push_back(home + "/.docker/desktop/docker.sock");
#endif
    return sockets;
}

// Absent both for an endpoint of no known engine and for a place that does not exist. The
// resources then carry no path, and the note on the measured size is left out.
std::optional<RawPath> DockerStorageProvider::storagePath(std::string_view endpoint) const {
    const Engine* engine = engineAt(endpoint, environment);
    if (!engine)
        return std::nullopt;
    RawPath place = placePath(*engine, environment.home);
    if (!environment.exists(place))
        return std::nullopt;
    return place;
}

namespace {

std::vector<RawPath> placesOf(std::span<const Engine> list, const RawPath& home) {
    std::vector<RawPath> places;
    for (const Engine& engine : list)
        places.push_back(placePath(engine, home));
    return places;
}

} // namespace

// Lists each place of this platform's table in table order, whether it exists or not, unlike
// storagePath.
std::vector<RawPath> DockerStorageProvider::storagePlaces(const RawPath& home) {
    return placesOf(engines(), home);
}

std::vector<RawPath> DockerStorageProvider::darwinStoragePlaces(const RawPath& home) {
    return placesOf(darwinEngines, home);
}

std::vector<RawPath> DockerStorageProvider::linuxStoragePlaces(const RawPath& home) {
    return placesOf(linuxEngines, home);
}

std::string DockerStorageProvider::shownName(std::string_view text) {
    return ProviderShape::shownLine(text, shownNameLimit);
}

ProviderCommandOutput DockerStorageProvider::docker(const std::vector<std::string>& arguments,
                                                    double timeout) const {
    if (!environment.dockerExecutable)
        return ProviderCommandOutput::notStarted();
    return environment.run(*environment.dockerExecutable, arguments, timeout);
}

ProviderAvailability DockerStorageProvider::detect() {
    // Tested before any command runs, so a missing Docker is reported as not installed and not as
    // a command that failed.
    if (!environment.dockerExecutable)
        return ProviderAvailability::notInstalled();
    ProviderCommandOutput version = docker({"--version"}, shortTimeout);
    // The timeout is tested before the status, so a command that was cut off is reported as
    // blocked, whatever status it left behind.
    if (version.timedOut)
        return ProviderAvailability::blocked(std::string(versionTimedOut));
    if (version.status != 0)
        return ProviderAvailability::unsupported("docker version returned status " +
                                                 std::to_string(version.status) + ".");
    std::string text = shownName(trimmedText(version));
    // A version command that succeeds without printing anything still means Docker is there; only
    // the version text is left out.
    if (text.empty())
        return ProviderAvailability::available();
    return ProviderAvailability::available(std::move(text));
}

// Runs one command or two: the second only if the first ended with an error. After a timeout it
// does not ask again, which would risk a second wait.
std::optional<std::string> DockerStorageProvider::activeContext() const {
    ProviderCommandOutput shown = docker({"context", "show"}, shortTimeout);
    // Older command lines (Debian 12's 20.10) have no "context show"; asking to inspect
    // no context in particular names the current one there.
    if (shown.status != 0 && !shown.timedOut)
        shown = docker({"context", "inspect", "--format", "{{.Name}}"}, shortTimeout);
    if (failed(shown))
        return std::nullopt;
    // An empty answer comes back as an empty string, not as absent. It is in no list of local
    // contexts, so inspect stops at that test.
    return trimmedText(shown);
}

std::expected<ProviderStorageReport, InterfaceError> DockerStorageProvider::inspect() {
    // Wraps an availability in a report without resources. The early exits return it as it is; the
    // successful path starts from the same frame and fills in resources and notes.
    auto stop = [this](ProviderAvailability availability) {
        return ProviderShape::report(identifier(), title(), environment.now, std::move(availability));
    };
    if (!environment.dockerExecutable)
        return stop(ProviderAvailability::notInstalled());

    ProviderCommandOutput version = docker({"--version"}, shortTimeout);
    if (version.timedOut)
        return stop(ProviderAvailability::blocked(std::string(versionTimedOut)));
    if (version.status != 0)
        return stop(ProviderAvailability::unsupported("docker version returned status " +
                                                      std::to_string(version.status) + "."));

    std::optional<std::string> context = activeContext();
    if (!context)
        return stop(ProviderAvailability::blocked(std::string(contextUnreadable)));
    // The test uses the name exactly as Docker gave it; shortening and quoting apply only to the
    // message, so a name altered for display can never pass as a local one.
    if (!localContexts().contains(*context))
        return stop(ProviderAvailability::blocked(
            "The active Docker context \u201C" + Sentence::value(shownName(*context)) +
            "\u201D is not a verified local context; remote contexts are never inspected."));

    ProviderCommandOutput inspected =
        docker({"context", "inspect", *context, "--format", "{{.Endpoints.docker.Host}}"}, shortTimeout);
    // Read before the command is known to have succeeded; the test below covers both. The same
    // string is then passed with --host, so the listing goes to the very endpoint that was
    // checked, even if the current context changes in between.
    std::string endpoint = trimmedText(inspected);
    std::vector<std::string> sockets = knownSockets();
    bool known = std::any_of(sockets.begin(), sockets.end(),
                             [&](const std::string& socket) { return endpoint == "unix://" + socket; });
    if (failed(inspected) || !known)
        return stop(ProviderAvailability::blocked(std::string(socketUnrecognised)));

    // "{{json .}}" rather than "json": the two print the same rows on today's command
    // line, and 20.10 prints the word "json" for the second.
    ProviderCommandOutput listing =
        docker({"--host", endpoint, "system", "df", "--format", "{{json .}}"}, diskUsageTimeout);
    // Absent for a failed command, for a listing without rows and for a malformed row alike; the
    // tests that follow pick the message from how the command ended.
    std::optional<std::vector<DockerDiskUsage>> rows = parseDiskUsage(listing);
    // A daemon that does not run leaves the listing unanswered: said as such, not as a
    // listing that could not be read.
    if (!rows && !listing.timedOut && listing.status != 0 &&
        listing.errorOutput.find(cannotConnect) != std::string::npos)
        return stop(ProviderAvailability::blocked(std::string(daemonStopped)));
    if (!rows)
        return stop(ProviderAvailability::unsupported(
            std::string(listing.timedOut ? diskUsageTimedOut : diskUsageUnusable)));
    const Engine* engine = engineAt(endpoint, environment);
    const EngineTexts& texts = engine ? *engine->texts : unknownEngineTexts();

    ProviderStorageReport report = stop(ProviderAvailability::available(shownName(trimmedText(version))));
    // Looked up once, so the rows and the notes speak of the same place even if it appears or
    // vanishes meanwhile.
    const std::optional<RawPath> storage = storagePath(endpoint);
    for (const DockerDiskUsage& row : *rows)
        report.resources.push_back(resource(row, storage, texts.reviewAction));
    report.notes = notes(endpoint, storage);
    return report;
}

ManagedStorageResource DockerStorageProvider::resource(const DockerDiskUsage& row,
                                                       const std::optional<RawPath>& storage,
                                                       std::string_view reviewAction) const {
    ManagedStorageResource resource;
    // Built from the row type alone, as in "docker:Build Cache", so a resource keeps its id from
    // one inspection to the next.
    resource.id = "docker:" + row.type;
    resource.providerID = identifier();
    resource.title = row.type;
    resource.resourceType = row.type;
    resource.path = storage;
    resource.reportedSize = row.sizeBytes;
    // Docker's reclaimable figure becomes an estimate only for a row that is no volume and has
    // nothing active. Images with 2GB reclaimable and 3 active get none; a build cache with 5GB
    // and 0 active gets 5000000000 bytes. An Active member that is missing or unreadable was read
    // as 0 and so counts as not active.
    if (!row.isVolumeRow() && row.activeCount <= 0)
        resource.estimatedRecoverableSize = row.reclaimableBytes;
    resource.isInUse = row.activeCount > 0;
    // The bytes lie inside the one disk image or data folder all resources share.
    resource.isShared = true;
    resource.removalConsequences = std::string(row.isVolumeRow()       ? volumeConsequence
                                               : row.isBuildCacheRow() ? buildCacheConsequence
                                                                       : otherConsequence);
    // Volumes keep their own action whatever the engine, since the general one lists commands for
    // containers, images and build cache.
    resource.supportedManagementAction = std::string(row.isVolumeRow() ? volumeAction : reviewAction);
    // Resources are for review: the action above is text for the user to follow, not something to
    // run from here.
    resource.canExecute = false;
    return resource;
}

std::vector<std::string> DockerStorageProvider::notes(std::string_view endpoint,
                                                      const std::optional<RawPath>& storage) const {
    const Engine* engine = engineAt(endpoint, environment);
    const EngineTexts& texts = engine ? *engine->texts : unknownEngineTexts();
    std::vector<std::string> notes{std::string(overlapNote), std::string(texts.spaceNote)};
    // The size needs a known engine, an existing place and a measurement that succeeds; if one is
    // missing, the note is left out and no zero is shown.
    if (engine && storage)
        if (std::optional<std::int64_t> size = environment.measure(*storage))
            notes.push_back(std::string(engine->noteLead) + Sentence::value(*storage) + " measures " +
                            ByteFormatting::string(*size, ByteUnitStyle::decimal) + ".");
    // Depends on the running applications alone, not on the engine that answered, so it can also
    // appear beside the figures of another engine.
    if (environment.runningBundleIDs.contains(std::string(desktopProcess.shown())))
        notes.emplace_back(desktopRunningNote);
    notes.emplace_back(texts.nothingRemovedNote);
    return notes;
}

StorageExplanation DockerStorageProvider::explain(const ManagedStorageResource& resource) {
    // The fourth value is true for build cache only, the one kind Docker rebuilds by itself. Only
    // the resource is at hand here, not the row, so its type is searched for the words in lower
    // case.
    return StorageExplanation{resource.id,
                              "Docker storage counted inside its virtual disk; reported by Docker itself.",
                              resource.removalConsequences,
                              lowered(resource.resourceType).find("build cache") != std::string::npos, false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
DockerStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // One volume among the resources is enough to withhold the estimate for the whole plan: with a
    // build cache of 5GB and a volume selected, no figure is given, not even the 5GB.
    bool holdsVolume = std::any_of(resources.begin(), resources.end(), [](const ManagedStorageResource& r) {
        return lowered(r.resourceType).find("volume") != std::string::npos;
    });
    std::optional<std::int64_t> estimate;
    if (!holdsVolume)
        estimate = ProviderShape::estimateSum(resources);
    // The engine is known by the storage its resources lie in.
    const EngineTexts* texts = &unknownEngineTexts();
    // Resources from one inspection share one path, so they lead to the same engine; if paths of
    // several engines are mixed, the last one that matches sets the texts. Resources without a
    // path leave the fallback in place.
    for (const ManagedStorageResource& resource : resources)
        for (const Engine& engine : engines())
            if (resource.path && *resource.path == placePath(engine, environment.home))
                texts = engine.texts;
    return ManagedRecoveryPlan{
        identifier(),
        ProviderShape::resourceIDs(resources),
        estimate,
        {std::string(texts->reviewStep),
         "Remove only the resources you choose; persistent volumes hold data.",
         std::string(texts->spaceStep)},
        false,
        {"Docker commands are guidance only; Brevanto never runs prune or deletes volumes."}};
}

std::optional<std::vector<DockerDiskUsage>>
DockerStorageProvider::parseDiskUsage(const ProviderCommandOutput& output) {
    // Reading is all or nothing: each line must be a JSON object with a usable Type and Size, and
    // one bad line makes the whole listing absent, so a partial list never passes for a complete
    // one.
    if (failed(output))
        return std::nullopt;
    // Kept in a named string because the lines are views into it and must stay valid for the whole
    // loop.
    const std::string text = output.text();
    std::vector<DockerDiskUsage> rows;
    for (std::string_view line : linesOf(text)) {
        line = ProviderShape::trimmedHorizontally(line);
        if (line.empty())
            continue;
        // With exceptions turned off, malformed text gives a discarded value instead of a throw;
        // valid JSON that is no object, such as a bare number, is refused by the same test.
        Json object = Json::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object())
            return std::nullopt;
        // The pointer leads into object, which lives for one pass of the loop, so what is kept has
        // to be copied into the row.
        auto member = [&](const char* name) -> const Json* {
            auto found = object.find(name);
            return found == object.end() ? nullptr : &*found;
        };
        const Json* type = member("Type");
        const Json* size = member("Size");
        if (!type || !type->is_string() || type->get_ref<const std::string&>().empty() || !size ||
            !size->is_string())
            return std::nullopt;
        std::optional<std::int64_t> bytes = parseDockerSize(size->get_ref<const std::string&>());
        if (!bytes)
            return std::nullopt;
        DockerDiskUsage row;
        row.type = type->get<std::string>();
        row.sizeBytes = *bytes;
        // The counts are optional, unlike Type and Size: a missing or unreadable one becomes 0 and
        // the row stays.
        row.activeCount = parseInt(member("Active")).value_or(0);
        row.totalCount = parseInt(member("TotalCount")).value_or(0);
        // Unreadable text counts as 0 here, so a doubtful figure leads to a lower estimate and
        // does not cost the whole listing.
        if (const Json* reclaimable = member("Reclaimable"); reclaimable && reclaimable->is_string())
            row.reclaimableBytes = parseDockerSize(reclaimable->get_ref<const std::string&>()).value_or(0);
        rows.push_back(std::move(row));
    }
    // A listing without rows is treated like an unreadable one, so inspect never reports Docker as
    // available with nothing in it by mistake.
    if (rows.empty())
        return std::nullopt;
    return rows;
}

// Traced for "1.2GB (50%)": the cut leaves "1.2GB", which splits into the number 1.2 and the unit
// GB, and the result is 1200000000.
std::optional<std::int64_t> DockerStorageProvider::parseDockerSize(std::string_view text) {
    text = ProviderShape::trimmedHorizontally(text);
    // "1.2GB (50%)": the size is what comes before the first space.
    text = text.substr(0, text.find(' '));
    std::string number;
    std::string unit;
    // Whatever is neither digit nor point goes to the unit, in upper case, so "kB" finds KB. A
    // minus sign lands there too: "-5B" has the unit "-B", which is unknown, so negative sizes are
    // refused.
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.')
            number.push_back(c);
        else
            unit.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must be used up to its end: in "1.2.3" the conversion stops after 1.2, and the
    // text is refused instead of being read as 1.2. Text without digits, such as "GB", fails here
    // as well.
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    std::optional<std::int64_t> multiplier = unitMultiplier(unit);
    if (!multiplier)
        return std::nullopt;
    // Rounded first, so the cut towards zero keeps the rounding.
    return ProviderShape::truncatedCount(std::round(value * static_cast<double>(*multiplier)));
}

// Takes a count written as a JSON number or as a string, such as 3 or "3". A null pointer stands
// for a missing member, so callers can pass the result of a lookup directly.
std::optional<std::int64_t> DockerStorageProvider::parseInt(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return ProviderShape::jsonCount(*value);
    if (!value->is_string())
        return std::nullopt;
    std::string_view text = ProviderShape::trimmedHorizontally(value->get_ref<const std::string&>());
    // from_chars accepts a leading minus but no plus, so the sign is taken off here and only a
    // minus is put back: "+12" gives 12 and "-3" gives -3.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits only: from_chars alone would take a sign twice ("+-3").
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The minus goes back before the conversion, not after it, so the smallest 64-bit value can
    // still be read, although its positive counterpart would not fit.
    std::string digits = negative ? "-" + std::string(text) : std::string(text);
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for 64 bits, such as 9223372036854775808, ends here as absent and is not
    // clamped.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

} // namespace brevanto
