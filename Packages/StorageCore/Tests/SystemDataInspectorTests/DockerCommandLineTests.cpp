// The Docker provider with a real docker command line against an engine of the test's
// own: a Unix-socket server that answers the two requests "system df" makes. Runs with
// each command line found at the provider's own places and with those named in
// BREVANTO_TEST_DOCKER_CLIS (paths separated by ":", for example Debian 12's 20.10
// unpacked with dpkg-deb); skips where there is none.

#include "Scanner/UniqueFd.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/DockerStorageProvider.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "SystemDataInspector/ProviderShape.h"
#include "SystemDataInspector/TrustedExecutable.h"
#include "TestSupport/EnvironmentScope.h"
#include "TestSupport/TempTree.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevanto {

namespace {

// What the engine holds: one unused image of 300 MB, no container, a volume of 2.5 GB
// in use and 300 MB of build cache.
const std::string diskUsage = R"j({"LayersSize":300000000,
 "Images":[{"Id":"sha256:aa","ParentId":"","RepoTags":["tool:latest"],"RepoDigests":[],"Created":1700000000,
            "Size":300000000,"SharedSize":0,"VirtualSize":300000000,"Labels":{},"Containers":0}],
 "Containers":[],
 "Volumes":[{"Name":"data","Driver":"local","Mountpoint":"/var/lib/docker/volumes/data/_data","Labels":{},
             "Scope":"local","Options":{},"CreatedAt":"2024-01-01T00:00:00Z",
             "UsageData":{"Size":2500000000,"RefCount":1}}],
 "BuildCache":[{"ID":"b1","Parent":"","Type":"regular","Description":"step","InUse":false,"Shared":false,
                "Size":300000000,"CreatedAt":"2024-01-01T00:00:00Z","LastUsedAt":"2024-01-01T00:00:00Z",
                "UsageCount":1}]})j";

// An HTTP/1.1 server on a Unix socket, on a thread of its own, that answers "/_ping" and
// "/v*/system/df" and records the request lines it was sent.
class FakeEngine {
public:
    // Binds and listens before the thread starts, so a client may connect as soon as the
    // constructor returns. On a failure it returns early with no listener and no thread, which
    // listening() tells; the tests must ask that before they use the socket.
    explicit FakeEngine(const std::string& socketPath)
        : wake_(::eventfd(0, EFD_CLOEXEC)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must leave room for the terminating zero, hence >= and not >. The copy below
        // writes no terminator; the zero comes from the value-initialised address.
        if (socketPath.size() >= sizeof(address.sun_path))
            return;
        socketPath.copy(address.sun_path, socketPath.size());
        UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!listener ||
            ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener.get(), 16) != 0)
            return;
        // The thread reads this member without a lock, so it has to be in place before the thread
        // starts and is not changed afterwards.
        listener_ = std::move(listener);
        thread_ = std::jthread([this] { serve(); });
    }
    // Writing to the eventfd wakes the poll in serve(), which then returns. Then the members are
    // destroyed in reverse order, and the thread, declared last, is joined first. serve() takes no
    // stop token, so without this write the join would wait for ever.
    ~FakeEngine() {
        std::uint64_t one = 1;
        if (::write(wake_.get(), &one, sizeof(one)) < 0) {
        }
    }
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    bool listening() const { return bool(listener_); }
    // Returns a copy made under the lock, as the server thread may append while the test reads.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // A connection and the bytes read from it that do not yet end a request. It owns its
    // descriptor, so erasing the entry closes the connection.
    struct Client {
        UniqueFd fd;
        std::string pending;
    };

    // One thread serves all connections by polling: entry 0 is the wake-up, entry 1 the listener,
    // and entry i from 2 on belongs to clients[i - 2].
    void serve() {
        std::vector<Client> clients;
        for (;;) {
            // Built anew each round, so that its entries match the clients as they stand after the
            // last round's erasing and accepting.
            std::vector<pollfd> fds{{wake_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
            for (const Client& client : clients)
                fds.push_back({client.fd.get(), POLLIN, 0});
            // An interrupted wait does not end the server: no entry has an event then, so the
            // round does nothing and polls again.
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[0].revents)
                return;
            // The new client is added behind those polled and has no entry in this round. The loop
            // below is bounded by fds, so it does not touch that client until the next poll.
            if (fds[1].revents)
                if (int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                    clients.push_back({UniqueFd(fd), {}});
            for (std::size_t i = 2; i < fds.size(); ++i) {
                // Tests for any event and not only POLLIN, as poll also reports a hang-up or an
                // error unasked; the read below then ends the connection.
                if (!fds[i].revents)
                    continue;
                Client& client = clients[i - 2];
                std::array<char, 4096> buffer{};
                ssize_t n = ::read(client.fd.get(), buffer.data(), buffer.size());
                if (n <= 0) {
                    // Only the descriptor is dropped here. Erasing the entry inside the loop would
                    // shift the later clients and break the i - 2 match.
                    client.fd.reset();
                    continue;
                }
                // One read may bring a part of a request or several requests, so the bytes are
                // gathered and answer() takes out what is complete.
                client.pending.append(buffer.data(), static_cast<std::size_t>(n));
                answer(client);
            }
            std::erase_if(clients, [](const Client& client) { return !client.fd; });
        }
    }

    // Answers every complete request the client has sent (none of them has a body).
    void answer(Client& client) {
        // A blank line ends a request head. The loop goes on until none is left, and a partial
        // head stays in `pending` for the next read.
        for (std::size_t end; (end = client.pending.find("\r\n\r\n")) != std::string::npos;) {
            std::string head = client.pending.substr(0, end);
            client.pending.erase(0, end + 4);
            // If the head is the request line alone, find gives npos and the whole head is taken.
            std::string line = head.substr(0, head.find("\r\n"));
            {
                // The line is recorded before the answer is sent, so a client that has its answer
                // finds its request in requests(). The lock ends with this block and is not held
                // while sending.
                std::lock_guard lock(mutex_);
                requests_.push_back(line);
            }
            std::string method = line.substr(0, line.find(' '));
            // The target lies between the first and the last space. For "GET /v1.41/system/df
            // HTTP/1.1" the method has 3 characters and the last space is at 20, so 16 characters
            // are taken from position 4.
            std::string target = line.substr(method.size() + 1, line.rfind(' ') - method.size() - 1);
            std::string status = "200 OK", type = "application/json", body;
            if (target == "/_ping") {
                type = "text/plain; charset=utf-8";
                body = "OK";
            } else if (target.starts_with("/v") && target.find("/system/df") != std::string::npos) {
                body = diskUsage;
            } else {
                status = "404 Not Found";
                body = R"j({"message":"page not found"})j";
            }
            // An answer to HEAD carries the length of the body but not the body itself; a client
            // would take those bytes for the start of the next response. The Api-Version header is
            // what a docker client reads to settle the version in its later paths.
            std::string response = "HTTP/1.1 " + status + "\r\nApi-Version: 1.41\r\nOstype: linux\r\n" +
                                   "Content-Type: " + type +
                                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                   (method == "HEAD" ? std::string() : body);
            // send may take only a part of the response, so the rest is sent again from where it
            // stopped. MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE
            // could end the whole test process.
            for (std::size_t sent = 0; sent < response.size();) {
                ssize_t n =
                    ::send(client.fd.get(), response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<std::size_t>(n);
            }
        }
    }

    UniqueFd wake_;
    // Empty when the socket could not be bound or listened on.
    UniqueFd listener_;
    mutable std::mutex mutex_; // guards `requests_`
    std::vector<std::string> requests_;
    // Must stay the last member: it is then destroyed, and so joined, before the descriptors, the
    // mutex and the list that serve() uses.
    std::jthread thread_;
};

// The provider's own places come first, then those of the variable. Paths are not compared, so one
// named in both is run twice.
std::vector<std::string> commandLines() {
    std::vector<std::string> found;
    for (std::string_view candidate : ProviderEnvironment::linuxDockerCandidates())
        if (TrustedExecutable::isExecutableFile(std::string(candidate)))
            found.emplace_back(candidate);
    if (const char* extra = std::getenv("BREVANTO_TEST_DOCKER_CLIS"))
        for (std::string_view rest = extra; !rest.empty();) {
            std::string path(rest.substr(0, rest.find(':')));
            // Drops the path and its separator. "/a:/b" loses 3 characters and leaves "/b"; the
            // last path has no separator, and min keeps the count at the 2 that are left.
            rest.remove_prefix(std::min(rest.size(), path.size() + 1));
            if (TrustedExecutable::isExecutableFile(path))
                found.push_back(path);
        }
    return found;
}

std::string trimmed(const ProviderCommandOutput& output) {
    return std::string(ProviderShape::trimmed(output.text()));
}

// A context of that name, made the current one, under the present HOME.
void useContext(const std::string& cli, const std::string& name, const std::string& socket) {
    // A failed ASSERT returns from this function only, so the caller has to ask HasFatalFailure()
    // before it goes on.
    ProviderProcessRunner runner;
    ProviderCommandOutput created =
        runner.run(cli, {"context", "create", name, "--docker", "host=unix://" + socket}, 30);
    ASSERT_EQ(created.status, 0) << created.output;
    ProviderCommandOutput used = runner.run(cli, {"context", "use", name}, 30);
    ASSERT_EQ(used.status, 0) << used.output;
}

// Runs `body` once for each command line found, each in a fresh home folder that is HOME
// meanwhile, as the command line keeps its contexts there. Skips without one.
void withEachCommandLine(const std::function<void(const std::string& cli, const test::TempTree& tree,
                                                  const std::string& home)>& body) {
    std::vector<std::string> clis = commandLines();
    if (clis.empty())
        GTEST_SKIP() << "no docker command line here";
    for (const std::string& cli : clis) {
        SCOPED_TRACE(cli);
        // The scope is declared after the tree and so ends before it, while the home folder is
        // still there.
        test::TempTree tree;
        const std::string home = tree.makeDirectory("home", 0700);
        test::EnvironmentScope scope("HOME", home);
        body(cli, tree, home);
        // A fatal failure or a skip inside `body` leaves only `body`; without this check the next
        // command line would still run.
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
            return;
    }
}

// An environment with the real process runner, so the commands truly run. Only the home, the
// executable and the clock are the test's, and with no runtime folder no rootless socket is known.
ProviderEnvironment environmentOf(const std::string& home, const std::string& cli) {
    ProviderEnvironment environment;
    environment.home = RawPath(home);
    environment.runner = std::make_shared<ProviderProcessRunner>();
    environment.dockerExecutable = cli;
    environment.runtimeFolder = std::nullopt;
    environment.now = Date::fromSecondsSince1970(1'700'000'000);
    return environment;
}

} // namespace

TEST(DockerCommandLine, ReportsWhatALocalEngineHolds) {
    withEachCommandLine([](const std::string& cli, const test::TempTree& tree, const std::string& home) {
        // The socket has to lie at Colima's own place below the home, as the provider accepts only
        // sockets it knows.
        const std::string socket = tree.makeDirectory("home/.colima/default") + "/docker.sock";
        FakeEngine engine(socket);
        if (!engine.listening())
            GTEST_SKIP() << "cannot listen at " << socket;
        useContext(cli, "colima", socket);
        if (HasFatalFailure())
            return;

        // The same command line is asked directly first. Its version and its row types are the
        // expectation, so the test holds for each docker version that is found.
        ProviderProcessRunner runner;
        const std::string version = trimmed(runner.run(cli, {"--version"}, 30));
        ProviderCommandOutput direct =
            runner.run(cli, {"--host", "unix://" + socket, "system", "df", "--format", "{{json .}}"}, 30);
        ASSERT_EQ(direct.status, 0);
        std::vector<std::string> types;
        // Takes one line at a time; min covers a last line without a line end, and empty lines are
        // passed over.
        for (std::string_view rest = direct.output; !rest.empty();) {
            std::string_view line = rest.substr(0, rest.find('\n'));
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            if (!line.empty())
                types.push_back(Json::parse(line).at("Type").get<std::string>());
        }

        ProviderEnvironment environment = environmentOf(home, cli);
        DockerStorageProvider provider(environment);
        EXPECT_EQ(provider.detect(), ProviderAvailability::available(version));
        auto report = provider.inspect();
        ASSERT_TRUE(report.has_value());
        ASSERT_EQ(report->availability, ProviderAvailability::available(version));
        EXPECT_TRUE(version.starts_with("Docker version ")) << version;

        // One resource a line of the listing, in its order.
        ASSERT_EQ(report->resources.size(), types.size());
        std::map<std::string, ManagedStorageResource> byType;
        for (std::size_t i = 0; i < types.size(); ++i) {
            EXPECT_EQ(report->resources[i].id, "docker:" + types[i]);
            byType[types[i]] = report->resources[i];
        }
        // Four different types are needed here: a type listed twice would fall together in the
        // map, and operator[] below would make an empty resource for a missing one.
        ASSERT_EQ(byType.size(), 4u);
        EXPECT_EQ(byType["Images"].reportedSize, 300'000'000);
        // No container uses the image, so the row is not active and the whole size counts as
        // recoverable.
        EXPECT_EQ(byType["Images"].estimatedRecoverableSize, 300'000'000);
        EXPECT_EQ(byType["Images"].isInUse, false);
        EXPECT_EQ(byType["Containers"].reportedSize, 0);
        EXPECT_EQ(byType["Local Volumes"].reportedSize, 2'500'000'000);
        // RefCount 1 makes the volume active, and an active row gets no estimate.
        EXPECT_EQ(byType["Local Volumes"].estimatedRecoverableSize, std::nullopt);
        EXPECT_EQ(byType["Local Volumes"].isInUse, true);
        EXPECT_EQ(byType["Build Cache"].reportedSize, 300'000'000);
        EXPECT_EQ(byType["Build Cache"].estimatedRecoverableSize, 300'000'000);
        EXPECT_EQ(report->notes.size(), 3u);

        // The listing went to the engine behind the context's socket.
        std::vector<std::string> asked = engine.requests();
        // Matches the target alone, as a client may ping with HEAD or with GET.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const std::string& line) {
            return line.find(" /_ping ") != std::string::npos;
        }));
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const std::string& line) {
            // The version in the path depends on the client, so only its beginning and the rest of
            // the path are compared.
            return line.starts_with("GET /v") && line.find("/system/df") != std::string::npos;
        }));
    });
}

TEST(DockerCommandLine, NoEngineBehindTheSocketIsADaemonThatDoesNotRun) {
    withEachCommandLine([](const std::string& cli, const test::TempTree& tree, const std::string& home) {
        // A known socket of Docker Desktop with nothing listening on it.
        const std::string socket = tree.makeDirectory("home/.docker/run") + "/docker.sock";
        // Both the name and the socket are known ones, so the provider gets as far as asking for
        // the listing, and it is the listing that fails.
        useContext(cli, "desktop-linux", socket);
        if (HasFatalFailure())
            return;
        auto report = DockerStorageProvider(environmentOf(home, cli)).inspect();
        ASSERT_TRUE(report.has_value());
        // Each command line says so on its standard error, in the same words.
        EXPECT_EQ(
            report->availability.description(),
            "Blocked: The Docker daemon is not running, so Docker cannot tell what it stores. Start it, "
            "then inspect again.");

        // A context of a name that is no local one never reaches an engine.
        useContext(cli, "remote", socket);
        if (HasFatalFailure())
            return;
        // The socket is the same known one as before, so the name alone is what blocks here.
        auto remote = DockerStorageProvider(environmentOf(home, cli)).inspect();
        ASSERT_TRUE(remote.has_value());
        EXPECT_EQ(remote->availability, ProviderAvailability::blocked(
                                            "The active Docker context \u201C" + Sentence::value("remote") +
                                            "\u201D is not a verified local context; remote contexts are "
                                            "never inspected."));
    });
}

} // namespace brevanto
