/*
 * Checks how background jobs are read from property lists, systemd units and autostart entries.
 * Parsers are first tested on text, then whole folders are read from temporary trees, where file
 * names decide what counts as a job and in which order. The result keeps the order of the folders
 * given and sorts by name bytes within each. The last test also reads the machine's own system
 * folders and compares the daemons found there with what `find` and `grep` report, so its result
 * rests on two independent readings of the same files.
 */
#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/LaunchdJob.h"
#include "PropertyListTests/PropertyListForms.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>

using namespace brevanto;

namespace {

using Domain = LaunchdJob::Domain;
using Format = LaunchdJob::Format;

// A job without a label becomes "-" rather than being dropped, so positions still match those of
// the jobs.
std::vector<std::string> labels(const std::vector<LaunchdJob>& jobs) {
    std::vector<std::string> out;
    for (const LaunchdJob& job : jobs)
        out.push_back(job.label.value_or("-"));
    return out;
}

// EXPECT does not stop the function, so a body that fails to parse falls back to an empty
// dictionary instead of dereferencing an empty optional. The path and domain are fixed, and
// callers check that they arrive unchanged.
LaunchdJob jobOf(std::string_view body) {
    std::optional<PropertyList> list = PropertyList::parse(test::xmlPropertyList(body));
    EXPECT_TRUE(list && list->dictionary());
    return LaunchdJob::job(list && list->dictionary() ? *list->dictionary() : PropertyList::Dictionary{},
                           RawPath("/L/x.plist"), Domain::userAgent);
}

} // namespace

TEST(LaunchdJob, AJobOfAPropertyList) {
    // `Program` wins over `ProgramArguments`, but a value of the wrong type counts as absent and
    // lets the arguments decide. Just the first argument is considered: "run" is not absolute, so
    // there is no program even though "/abs" follows. Among the identifiers, non-strings, names
    // with a space, names without a dot and names with a leading dot are dropped, while a repeated
    // one is kept twice and in order.
    const struct {
        const char* body;
        std::optional<std::string> program;
        std::vector<std::string> identifiers;
        std::optional<std::string> label;
    } cases[] = {
        {"<dict><key>Label</key><string>com.x.agent</string><key>Program</key><string>/opt/X/run</string>"
         "<key>ProgramArguments</key><array><string>/opt/Y/run</string></array></dict>",
         "/opt/X/run",
         {},
         "com.x.agent"},
        {"<dict><key>ProgramArguments</key><array><string>run</string><string>/abs</string></array></dict>",
         std::nullopt,
         {},
         std::nullopt},
        {"<dict><key>Program</key><integer>5</integer><key>ProgramArguments</key>"
         "<array><string>/opt/Y/run</string></array><key>Label</key><integer>1</integer></dict>",
         "/opt/Y/run",
         {},
         std::nullopt},
        {"<dict><key>ProgramArguments</key><array/></dict>", std::nullopt, {}, std::nullopt},
        {"<dict><key>AssociatedBundleIdentifiers</key><string>com.x.App</string></dict>",
         std::nullopt,
         {"com.x.App"},
         std::nullopt},
        {"<dict><key>AssociatedBundleIdentifiers</key><array><string>com.x.App</string><integer>3</integer>"
         "<string>has "
         "space.x</string><string>nodot</string><string>.lead.x</string><string>com.x.App</string>"
         "<string>org.y-z.Tool_2</string></array></dict>",
         std::nullopt,
         {"com.x.App", "com.x.App", "org.y-z.Tool_2"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const LaunchdJob job = jobOf(c.body);
        EXPECT_EQ(job.program, c.program ? std::optional<RawPath>(RawPath(*c.program)) : std::nullopt)
            << c.body;
        EXPECT_EQ(job.associatedBundleIdentifiers, c.identifiers) << c.body;
        EXPECT_EQ(job.label, c.label) << c.body;
        EXPECT_EQ(job.plistPath, RawPath("/L/x.plist"));
        EXPECT_EQ(job.domain, Domain::userAgent);
    }
}

TEST(LaunchdJob, TheLibraryFoldersInDomainOrderEachByNameBytes) {
    test::TempTree tree;
    const LibraryLocations locations(RawPath(tree.path("home")), std::nullopt, RawPath(tree.path("Library")));
    const std::string agent = test::xmlPropertyList(
        "<dict><key>Label</key><string>agent</string><key>Program</key><string>/opt/a</string></dict>");
    tree.writeFile("home/Library/LaunchAgents/b.plist", agent);
    // The suffix matches whatever its case, and the binary form is recognised by content. 'B'
    // sorts before 'b' by bytes, so this becomes the first job.
    tree.writeFile("home/Library/LaunchAgents/B.PLIST", test::binaryPropertyList(agent));
    tree.writeFile("home/Library/LaunchAgents/.plist", agent);      // no name before the suffix
    tree.writeFile("home/Library/LaunchAgents/a.plist.bak", agent); // a copy, not a job
    // A valid list whose root is not a dictionary and a file that is no list at all are both
    // passed over without ending the read.
    tree.writeFile("home/Library/LaunchAgents/array.plist", test::xmlPropertyList("<array/>"));
    tree.writeFile("home/Library/LaunchAgents/broken.plist", "not a list");
    // The target is a valid job, so its absence from the result shows that links are skipped, not
    // that the content was refused.
    tree.makeSymlink("home/Library/LaunchAgents/link.plist", tree.path("home/Library/LaunchAgents/b.plist"));
    tree.writeFile("Library/LaunchAgents/b.plist", agent);
    tree.writeFile("Library/LaunchDaemons/d.plist", agent);

    EXPECT_EQ(LaunchdJob::folders(locations),
              (std::vector<LaunchdJob::Folder>{
                  {RawPath(tree.path("home/Library/LaunchAgents")), Domain::userAgent, Format::propertyList},
                  {RawPath(tree.path("Library/LaunchAgents")), Domain::systemAgent, Format::propertyList},
                  {RawPath(tree.path("Library/LaunchDaemons")), Domain::systemDaemon, Format::propertyList},
              }));
    const std::vector<LaunchdJob> jobs = LaunchdJob::read(locations);
    std::vector<std::pair<std::string, Domain>> found;
    for (const LaunchdJob& job : jobs)
        found.emplace_back(std::string(job.plistPath.lastComponent()), job.domain);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, Domain>>{{"B.PLIST", Domain::userAgent},
                                                                  {"b.plist", Domain::userAgent},
                                                                  {"b.plist", Domain::systemAgent},
                                                                  {"d.plist", Domain::systemDaemon}}));
    // Must stop the test when the count is wrong, because the lines below index into the vector.
    ASSERT_EQ(jobs.size(), 4u);
    // The binary and the XML forms of one list make the same job.
    LaunchdJob binary = jobs[0];
    // The two files differ in name, so the path is made equal first; the comparison then covers
    // the fields that came from the contents.
    binary.plistPath = jobs[1].plistPath;
    EXPECT_EQ(binary, jobs[1]);
    EXPECT_NE(jobs[1], jobs[2]) << "the same name in two folders: two jobs";
}

TEST(SystemdUnit, ReadsAsSystemdDoes) {
    // An empty `ExecStart=` clears the earlier values, so /usr/bin/first is gone. The two
    // `[Service]` groups are read as one, and a line without a key is ignored.
    const SystemdUnit unit = SystemdUnit::parse("# comment\n"
                                                "; another comment\n"
                                                "[Unit]\n"
                                                "Description = A daemon\n"
                                                "not a key line\n"
                                                "[Service]\n"
                                                "ExecStart=/usr/bin/first\n"
                                                "ExecStart=\n"
                                                "ExecStart=-/usr/sbin/daemon --long \\\n"
                                                "# a comment inside the line\n"
                                                "   --option\n"
                                                "ExecStart=/usr/bin/second\n"
                                                "[Service]\n"
                                                "Type=oneshot\n");
    EXPECT_EQ(unit.values("Unit", "Description"), std::vector<std::string>{"A daemon"});
    // The two spaces come from joining: the one before the backslash stays, the backslash with its
    // line break becomes another, and the indent of the next line is dropped. The comment between
    // them does not end the continued line. The "-" prefix remains in the raw value.
    EXPECT_EQ(unit.values("Service", "ExecStart"),
              (std::vector<std::string>{"-/usr/sbin/daemon --long  --option", "/usr/bin/second"}));
    EXPECT_EQ(unit.values("Service", "Type"), std::vector<std::string>{"oneshot"});
    // Takes the first value left after the reset and strips its "-" prefix.
    EXPECT_EQ(unit.program(), "/usr/sbin/daemon");
    EXPECT_FALSE(SystemdUnit::parse("[Unit]\nDescription=x\n").program());

    // Prefix characters may be combined in a row and are removed before the first word is read.
    // Quotes keep spaces inside a word, and escapes are decoded: `\s` gives a space and `\x41`
    // gives "A". An unclosed quote, or nothing after the prefixes, gives no program. A bare name
    // such as "tool" is returned as it stands, since deciding whether it is a usable path comes
    // later.
    const struct {
        const char* line;
        std::optional<std::string> program;
    } cases[] = {
        {"/usr/bin/tool --flag", "/usr/bin/tool"},
        {"-/usr/bin/tool", "/usr/bin/tool"},
        {"@/usr/bin/tool tool-name", "/usr/bin/tool"},
        {"+!!:/usr/bin/tool", "/usr/bin/tool"},
        {"  \"/opt/My Tool/run\" x", "/opt/My Tool/run"},
        {"'/opt/a b'", "/opt/a b"},
        {"/opt/a\\sb\\x41", "/opt/a bA"},
        {"tool", "tool"},
        {"\"/opt/unclosed", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemdUnit::commandProgram(c.line), c.program) << c.line;
    // Two spaces in a row separate words just once, but `''` is an empty word of its own and must
    // be kept, or later arguments would shift. `\x21` decodes to "!".
    EXPECT_EQ(SystemdUnit::commandWords("-/usr/bin/flatpak  run \"--command=a b\" org.x.A\\x21 ''"),
              (std::vector<std::string>{"/usr/bin/flatpak", "run", "--command=a b", "org.x.A!", ""}));
}

TEST(LaunchdJob, UnitsAndAutostartEntriesOfFolders) {
    test::TempTree tree;
    tree.writeFile("units/b.service", "[Service]\nExecStart=/opt/b/run\n");
    // A command that is not an absolute path still makes a job, just without a program.
    tree.writeFile("units/A.service", "[Service]\nExecStart=relative --x\n");
    tree.writeFile("units/oneshot.service", "[Unit]\nDescription=no command\n");
    tree.writeFile("units/t@.service", "[Service]\nExecStart=/opt/t/run %i\n");
    tree.writeFile("units/x.timer", "[Timer]\nOnCalendar=daily\n");
    // Nothing stands before the suffix, so there is no name to use as a label and the file makes
    // no job.
    tree.writeFile("units/.service", "[Service]\nExecStart=/opt/none\n");
    // Links make no job, neither an alias of a unit in the same folder nor a unit masked through
    // /dev/null. The alias would otherwise list b.service twice.
    tree.makeSymlink("units/alias.service", tree.path("units/b.service"));
    tree.makeSymlink("units/masked.service", "/dev/null");
    tree.makeDirectory("units/b.service.d");
    // The suffix fits but it is a folder, so the name alone is not enough to make a job.
    tree.makeDirectory("units/folder.service");
    // Given execute permission below, so that the bare `helper` in plain.desktop can be found as a
    // program in `bin`.
    tree.writeFile("bin/helper", "#!/bin/sh\n");
    ::chmod(tree.path("bin/helper").c_str(), 0755);
    tree.writeFile("autostart/plain.desktop",
                   "[Desktop Entry]\nType=Application\nName=P\nExec=helper --tray\n");
    // Nothing exists at this path, yet the job keeps it, so a job left behind by a removed program
    // can still be recognised.
    tree.writeFile("autostart/gone.desktop",
                   "[Desktop Entry]\nType=Application\nName=G\nExec=/opt/gone/bin/g %U\n");
    // `Hidden=true` switches the entry off, and it makes no job even though its command is valid.
    tree.writeFile("autostart/hidden.desktop",
                   "[Desktop Entry]\nType=Application\nName=H\nExec=/opt/h\nHidden=true\n");
    tree.writeFile("autostart/org.example.Calc.desktop",
                   "[Desktop Entry]\nType=Application\nName=Calc\n"
                   "Exec=/usr/bin/flatpak run --branch=stable --command=calc org.example.Calc\n"
                   "X-Flatpak=org.example.Calc\n");
    // "not valid" holds a space and is no application identifier. The entry is still read as an
    // ordinary job running /opt/b, with no associated identifier.
    tree.writeFile("autostart/bad-flatpak.desktop",
                   "[Desktop Entry]\nName=B\nExec=/opt/b\nX-Flatpak=not valid\n");
    tree.writeFile("autostart/broken.desktop", "no group\n");
    // No `gone-app` exists in `bin`, so this job gets no program path and the name is kept in
    // `unfoundProgram` instead.
    tree.writeFile("autostart/bare.desktop",
                   "[Desktop Entry]\nType=Application\nName=B\nExec=gone-app --tray\n");
    tree.writeFile("bin/xdg-open", "#!/bin/sh\n");
    ::chmod(tree.path("bin/xdg-open").c_str(), 0755);
    tree.writeFile("home/report.pdf", "%PDF");
    tree.writeFile("autostart/report.desktop", "[Desktop Entry]\nType=Application\nName=R\nExec=xdg-open " +
                                                   tree.path("home/report.pdf") + "\n");
    tree.writeFile("units/org.example.Sync.service",
                   "[Service]\nExecStart=/usr/bin/flatpak run --command=sync org.example.Sync\n");
    // The command stands outside the `[Desktop Entry]` group, so it is not read and the file makes
    // no job.
    tree.writeFile("autostart/other.desktop", "[Other Group]\nExec=/opt/o\n");

    const std::vector<RawPath> programFolders{RawPath(tree.path("bin"))};
    // Domain and format come from the folder description, not from the files, which is why units
    // here can be daemons while entries are user agents. The folder that does not exist adds
    // nothing and does not stop the others.
    const std::vector<LaunchdJob> jobs =
        LaunchdJob::read({{RawPath(tree.path("units")), Domain::systemDaemon, Format::systemdUnit},
                          {RawPath(tree.path("autostart")), Domain::userAgent, Format::autostartEntry},
                          {RawPath(tree.path("missing")), Domain::systemAgent, Format::systemdUnit}},
                         programFolders);
    auto path = [&](std::string_view relative) { return RawPath(tree.path(relative)); };
    // What the lookup makes of this path can depend on the machine, so the expected value is asked
    // from the same function. If it finds none, the path as written is expected, as for
    // gone.desktop. The unit's program below is taken literally instead.
    const std::optional<RawPath> flatpak =
        DesktopApplicationDiscovery::programPath("/usr/bin/flatpak", std::vector<RawPath>{});
    LaunchdJob calc{path("autostart/org.example.Calc.desktop"),
                    Domain::userAgent,
                    "org.example.Calc",
                    flatpak.value_or(RawPath("/usr/bin/flatpak")),
                    {"org.example.Calc"}};
    // The application started through flatpak is recorded both here and among the associated
    // identifiers, whether it was named by `X-Flatpak` or, as for the unit below, just by the
    // `run` command.
    calc.flatpakApplication = "org.example.Calc";
    LaunchdJob sync{path("units/org.example.Sync.service"),
                    Domain::systemDaemon,
                    "org.example.Sync",
                    RawPath("/usr/bin/flatpak"),
                    {"org.example.Sync"}};
    sync.flatpakApplication = "org.example.Sync";
    LaunchdJob bare{path("autostart/bare.desktop"), Domain::userAgent, "bare", std::nullopt, {}};
    bare.unfoundProgram = "gone-app";
    // Folders come in the order passed to `read`, and names are sorted within each, so "t@" still
    // precedes "bad-flatpak". Labels are file names without the suffix, not the `Name` value:
    // plain.desktop has the name "P" but the label "plain".
    EXPECT_EQ(
        jobs,
        (std::vector<LaunchdJob>{
            {path("units/A.service"), Domain::systemDaemon, "A", std::nullopt, {}},
            {path("units/b.service"), Domain::systemDaemon, "b", RawPath("/opt/b/run"), {}},
            {path("units/oneshot.service"), Domain::systemDaemon, "oneshot", std::nullopt, {}},
            sync,
            {path("units/t@.service"), Domain::systemDaemon, "t@", RawPath("/opt/t/run"), {}},
            {path("autostart/bad-flatpak.desktop"), Domain::userAgent, "bad-flatpak", RawPath("/opt/b"), {}},
            bare,
            {path("autostart/gone.desktop"), Domain::userAgent, "gone", RawPath("/opt/gone/bin/g"), {}},
            calc,
            {path("autostart/plain.desktop"), Domain::userAgent, "plain", path("bin/helper"), {}},
            // A document opened at login: the opener runs, the document is nobody's program.
            {path("autostart/report.desktop"), Domain::userAgent, "report", path("bin/xdg-open"), {}},
        }));
}

TEST(LaunchdJob, TheXdgFoldersOfATemporaryHomeAndOfThisMachine) {
    test::TempTree tree;
    const RawPath home(tree.path("home"));
    // The environment is replaced by a lambda, so variables set on the machine cannot leak in.
    // Just the config folder is redirected; the data folder falls back to .local/share below the
    // home.
    const XdgFolders folders = XdgFolders::forHome(
        home,
        [&](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_CONFIG_HOME")
                return tree.path("config");
            return std::nullopt;
        },
        std::nullopt);
    const LibraryLocations locations = LibraryLocations::forXdg(home, folders);
    // Order matters, as `read` returns jobs in this sequence: the user's folders, then those for
    // system agents, then those for daemons. The system paths lie outside the tree, so the read
    // below also sees whatever this machine has installed.
    const std::vector<LaunchdJob::Folder> expectedFolders{
        {RawPath(tree.path("config/systemd/user")), Domain::userAgent, Format::systemdUnit},
        {RawPath(tree.path("home/.local/share/systemd/user")), Domain::userAgent, Format::systemdUnit},
        {RawPath(tree.path("config/autostart")), Domain::userAgent, Format::autostartEntry},
        {RawPath("/etc/systemd/user"), Domain::systemAgent, Format::systemdUnit},
        {RawPath("/usr/lib/systemd/user"), Domain::systemAgent, Format::systemdUnit},
        {RawPath("/etc/xdg/autostart"), Domain::systemAgent, Format::autostartEntry},
        {RawPath("/etc/systemd/system"), Domain::systemDaemon, Format::systemdUnit},
        {RawPath("/usr/lib/systemd/system"), Domain::systemDaemon, Format::systemdUnit},
    };
    EXPECT_EQ(LaunchdJob::folders(locations), expectedFolders);

    tree.writeFile("config/systemd/user/sync.service", "[Service]\nExecStart=/home/u/bin/sync\n");
    tree.writeFile("home/.local/share/systemd/user/backup.service", "[Service]\nExecStart=/opt/backup\n");
    tree.writeFile("config/autostart/tray.desktop",
                   "[Desktop Entry]\nType=Application\nName=T\nExec=/opt/tray\n");
    tree.writeFile("config/autostart/off.desktop",
                   "[Desktop Entry]\nType=Application\nName=O\nExec=/opt/o\nHidden=true\n");
    tree.writeFile(
        "config/autostart/org.example.Notes.desktop",
        "[Desktop Entry]\nType=Application\nName=N\nExec=/opt/notes\nX-Flatpak=org.example.Notes\n");
    const std::vector<LaunchdJob> jobs = LaunchdJob::read(locations);
    std::vector<LaunchdJob> users, daemons;
    // System agents are left out of both lists, since what the machine holds there is not known to
    // the test.
    for (const LaunchdJob& job : jobs) {
        if (job.domain == Domain::userAgent)
            users.push_back(job);
        if (job.domain == Domain::systemDaemon)
            daemons.push_back(job);
    }
    // "sync" comes before "backup" because the config folder is read before the data folder; names
    // are compared within one folder alone. The hidden entry `off` is missing.
    EXPECT_EQ(labels(users), (std::vector<std::string>{"sync", "backup", "org.example.Notes", "tray"}));
    EXPECT_EQ(users[2].associatedBundleIdentifiers, std::vector<std::string>{"org.example.Notes"});
    // Compares the enum values themselves, so it also relies on Domain declaring its values in
    // this order.
    EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end(), [](const LaunchdJob& a, const LaunchdJob& b) {
        return a.domain < b.domain;
    })) << "user agents, then system agents, then system daemons";

    // The machine's daemons are its regular unit files, as find lists them, each running
    // the first word of its first ExecStart line, as grep finds it.
    std::optional<test::ProgramRun> find =
        test::runProgram({"/usr/bin/find", "/etc/systemd/system", "/usr/lib/systemd/system", "-maxdepth", "1",
                          "-type", "f", "-name", "*.service"});
    // `-type f` leaves out links, and `-maxdepth 1` keeps to the folders themselves, matching
    // which unit files `read` accepts.
    ASSERT_TRUE(find) << "find could not run";
    std::set<std::string> listed;
    for (size_t start = 0; start < find->output.size();) {
        const size_t end = find->output.find('\n', start);
        // If the last line has no line break, `end` is npos; substr then cuts the oversized length
        // at the end of the text, and the next line moves `start` there to finish the loop.
        listed.insert(find->output.substr(start, end - start));
        start = end == std::string::npos ? find->output.size() : end + 1;
    }
    // Sets, because `find` lists files in no particular order.
    std::set<std::string> read;
    for (const LaunchdJob& job : daemons)
        read.insert(job.plistPath.bytes());
    EXPECT_EQ(read, listed);

    // Without file arguments grep would read standard input instead of any unit.
    if (daemons.empty())
        return;
    // `-H` prints the file name even for a single file, and `-m1` stops at the first match in
    // each. The final dot demands a character after "=", so an empty reset line is not taken for
    // the command.
    std::vector<std::string> grep{"/usr/bin/grep", "-H", "-m1", "^ExecStart=."};
    for (const LaunchdJob& job : daemons)
        grep.push_back(job.plistPath.bytes());
    std::optional<test::ProgramRun> lines = test::runProgram(grep);
    ASSERT_TRUE(lines) << "grep could not run";
    std::map<std::string, std::string> firstWords;
    for (size_t start = 0; start < lines->output.size();) {
        const size_t end = lines->output.find('\n', start);
        const std::string line = lines->output.substr(start, end - start);
        start = end == std::string::npos ? lines->output.size() : end + 1;
        // Splits the file name from the command at the marker, whose 11 characters are skipped
        // below. A line ending in `x.service:ExecStart=-/usr/bin/a --b` gives `/usr/bin/a` for
        // that unit: prefixes are erased first, then the text is cut at the first space, or kept
        // whole if there is none.
        const size_t colon = line.find(":ExecStart=");
        if (colon == std::string::npos)
            continue;
        std::string command = line.substr(colon + 11);
        command.erase(0, command.find_first_not_of("-@:+!"));
        firstWords[line.substr(0, colon)] = command.substr(0, command.find(' '));
    }
    for (const LaunchdJob& job : daemons) {
        // A unit that grep found no command in has no entry here and must have no program; the
        // same goes for a first word that is not absolute.
        auto word = firstWords.find(job.plistPath.bytes());
        const bool absolute = word != firstWords.end() && word->second.starts_with('/');
        EXPECT_EQ(job.program, absolute ? std::optional<RawPath>(RawPath(word->second)) : std::nullopt)
            << job.plistPath.displayString();
        // The 8 is the length of ".service", so the expected label is the file name without its
        // suffix.
        EXPECT_EQ(job.label, std::string(job.plistPath.lastComponent().substr(
                                 0, job.plistPath.lastComponent().size() - 8)));
    }
}
