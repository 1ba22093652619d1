/*
 * Checks the dpkg reader in layers, from parsing status text to comparing the result with a live
 * system. The early tests hand text or hand-built packages straight to DpkgDatabase. Later ones
 * write a small dpkg folder to a temporary tree, load it and pass the database to
 * DpkgReceiptInventory, which turns packages into receipts. The central rule is which listed paths
 * count as a package's items: shared and standard folders belong to no one, and an item covers
 * what lies below it. The last test asks dpkg-query for the same facts and skips itself where dpkg
 * is not installed.
 */
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/DpkgReceiptInventory.h"
#include "AppInventory/FileProbe.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace brevanto;

namespace {

// Each stanza is a case. The indented "Status:" under dpkg is continuation text and must not
// replace the real field, the second libc6 spells its field name in lower case, and docs has no
// version. "gone" has only its configuration left and "half" is not fully configured, so neither
// counts as installed; "half" also ends the text without a blank line.
const std::string_view status = R"(Package: dpkg
Status: install ok installed
Priority: required
Essential: yes
Architecture: amd64
Version: 1.21.22
Description: package manager
 with a continuation line: Status: deinstall ok config-files

Package: vim
Status: hold ok installed
Priority: optional
Architecture: amd64
Version: 2:9.0.1378-2

Package: libc6
Status: install ok installed
Priority: optional
Architecture: amd64
Multi-Arch: same
Version: 2.36-9

Package: libc6
status: install ok installed
Architecture: i386
Multi-Arch: same
Version: 2.36-9

Package: wine32
Status: install ok installed
Priority: important
Architecture: i386
Version: 8.0

Package: docs
Status: install ok installed
Architecture: all

Package: gone
Status: deinstall ok config-files
Architecture: amd64
Version: 1

Package: half
Status: install ok half-configured
Architecture: amd64
)";

std::vector<std::string> identifiers(const std::vector<DpkgDatabase::Package>& packages) {
    std::vector<std::string> out;
    for (const auto& p : packages)
        out.push_back(p.identifier);
    return out;
}

// The file list is set here even when it is empty, unlike the packages parsed from status text
// alone, whose list stays unset.
DpkgDatabase::Package package(std::string identifier, std::vector<std::string> files) {
    DpkgDatabase::Package p;
    p.identifier = p.name = std::move(identifier);
    p.files = std::move(files);
    return p;
}

std::vector<std::string> texts(const std::vector<RawPath>& paths) {
    std::vector<std::string> out;
    for (const RawPath& p : paths)
        out.push_back(p.bytes());
    return out;
}

} // namespace

TEST(DpkgDatabase, InstalledPackagesOfAStatusFile) {
    const std::vector<DpkgDatabase::Package> packages = DpkgDatabase::installedPackages(status);
    // The architecture joins the identifier in two cases: for Multi-Arch: same packages, as with
    // both libc6 entries, and for an architecture other than dpkg's own, as with wine32. vim is
    // native and docs is "all", so both keep the bare name. vim also shows that "hold" is only the
    // wanted state; the last word, "installed", decides.
    EXPECT_EQ(identifiers(packages),
              (std::vector<std::string>{"dpkg", "vim", "libc6:amd64", "libc6:i386", "wine32:i386", "docs"}));
    // Fatal on purpose: the checks below index up to 5 and would read past the end of a shorter
    // list.
    ASSERT_EQ(packages.size(), 6u);
    EXPECT_TRUE(packages[0].isPartOfSystem);
    EXPECT_FALSE(packages[1].isPartOfSystem);
    EXPECT_TRUE(packages[4].isPartOfSystem); // important
    // The epoch "2:" is part of the version and is kept.
    EXPECT_EQ(packages[1].version, "2:9.0.1378-2");
    // An absent Version field gives no value, which differs from an empty string.
    EXPECT_EQ(packages[5].version, std::nullopt);
    EXPECT_TRUE(packages[2].multiArchSame);
    // Parsing the status text reads no file lists, so the list is unset and not empty.
    EXPECT_FALSE(packages[0].files);
    // Without dpkg's own entry no architecture is known as foreign.
    EXPECT_EQ(identifiers(DpkgDatabase::installedPackages("Package: x\nStatus: install ok installed\n"
                                                          "Architecture: i386\n\n")),
              std::vector<std::string>{"x"});
    EXPECT_TRUE(DpkgDatabase::installedPackages("").empty());
}

TEST(DpkgDatabase, SystemFoldersInBothSpellings) {
    // Standard folders are matched as whole paths, in both the /usr and the top-level spelling,
    // with multiarch library folders and systemd unit folders among them.
    for (const char* path : {"/", "/usr", "/usr/bin", "/bin", "/usr/lib", "/lib", "/usr/lib/x86_64-linux-gnu",
                             "/lib/aarch64-linux-gnu", "/usr/lib/arm-linux-gnueabihf", "/usr/share",
                             "/usr/share/applications", "/usr/lib/systemd/system", "/lib/systemd/user",
                             "/etc/systemd/system", "/etc/systemd/user", "/etc", "/var/lib", "/opt"})
        EXPECT_TRUE(DpkgDatabase::isSystemFolder(path)) << path;
    // Lying below a standard folder is not enough: /usr/lib counts, /usr/lib/firefox-esr does not.
    // /usr/share/doc is absent from the built-in set too; the next test shows it becoming shared
    // through what packages list.
    for (const char* path : {"/usr/share/doc", "/usr/lib/firefox-esr", "/usr/lib/x86_64-linux-gnu/gtk-3.0",
                             "/sbin", "/usr/bin/vim", "/opt/google", "/var/lib/dpkg", "/usr/local", ""})
        EXPECT_FALSE(DpkgDatabase::isSystemFolder(path)) << path;

    // The other spelling adds or removes the leading /usr, and only for folders that exist in both
    // places, so /usr/share/x has none.
    EXPECT_EQ(DpkgDatabase::otherSpelling("/bin/sh"), "/usr/bin/sh");
    EXPECT_EQ(DpkgDatabase::otherSpelling("/usr/lib64/ld.so"), "/lib64/ld.so");
    EXPECT_EQ(DpkgDatabase::otherSpelling("/usr/sbin"), "/sbin");
    EXPECT_EQ(DpkgDatabase::otherSpelling("/usr/share/x"), std::nullopt);
    // The folder name must match as a whole component: "/binary" merely begins with "/bin", and
    // "/usr/library" with "/usr/lib".
    EXPECT_EQ(DpkgDatabase::otherSpelling("/binary"), std::nullopt);
    EXPECT_EQ(DpkgDatabase::otherSpelling("/usr/library"), std::nullopt);
}

TEST(DpkgDatabase, ItemsAndOwners) {
    const DpkgDatabase database(
        {
            package("vim", {"/.", "/usr", "/usr/bin", "/usr/bin/vim.basic", "/usr/share", "/usr/share/doc",
                            "/usr/share/doc/vim", "/usr/share/doc/vim/copyright", "/usr/share/tool",
                            "/usr/share/tool/vim"}),
            package("bash", {"/.", "/bin", "/bin/bash", "/usr", "/usr/share", "/usr/share/doc",
                             "/usr/share/doc/bash", "/usr/share/doc/bash/README", "/usr/share/tool",
                             "/usr/share/tool/bash", "/usr/share/empty"}),
            package("chrome", {"/opt", "/opt/google", "/opt/google/chrome", "/opt/google/chrome/chrome",
                               "/usr/share/empty", "/usr/share/applications/chrome.desktop"}),
            package("unread", {}),
        },
        {});
    // Shared folders (listed by two packages, with something inside) are no one's; an
    // empty folder two list stays an item of both.
    EXPECT_TRUE(database.isStandardFolder("/usr/share/doc"));
    EXPECT_TRUE(database.isStandardFolder("/usr/share/tool"));
    // Two packages list this path with nothing below it, and no folder test was passed in, so the
    // lists alone cannot tell it from a file.
    EXPECT_FALSE(database.isStandardFolder("/usr/share/empty"));
    EXPECT_FALSE(database.isStandardFolder("/usr/share/doc/vim"));

    std::map<std::string, std::vector<std::string>> items;
    for (const auto& p : database.packages())
        items[p.identifier] = texts(database.items(p));
    EXPECT_EQ(items["vim"],
              (std::vector<std::string>{"/usr/bin/vim.basic", "/usr/share/doc/vim", "/usr/share/tool/vim"}));
    // Items come back in path order, not list order: bash lists /usr/share/tool/bash before
    // /usr/share/empty, yet the latter comes first here.
    EXPECT_EQ(items["bash"], (std::vector<std::string>{"/bin/bash", "/usr/share/doc/bash", "/usr/share/empty",
                                                       "/usr/share/tool/bash"}));
    // /opt is a standard folder, so the climb stops one level below it, at /opt/google, which
    // covers both chrome paths inside.
    EXPECT_EQ(items["chrome"],
              (std::vector<std::string>{"/opt/google", "/usr/share/applications/chrome.desktop",
                                        "/usr/share/empty"}));
    EXPECT_TRUE(items["unread"].empty());
    // Told that the empty folder is a folder, it is shared and no one's.
    const DpkgDatabase told({package("a", {"/usr/share/empty", "/usr/share/empty-file"}),
                             package("b", {"/usr/share/empty", "/usr/share/empty-file"})},
                            {}, [](std::string_view path) { return path == "/usr/share/empty"; });
    // The predicate calls only /usr/share/empty a folder. /usr/share/empty-file is listed by both
    // packages as well but stays an item, since sharing strips ownership from folders and not from
    // files.
    EXPECT_EQ(texts(told.items(told.packages()[0])), std::vector<std::string>{"/usr/share/empty-file"});

    // Rows without a package leave the item empty, as it is compared only when an owner is found.
    const struct {
        const char* path;
        std::optional<std::string> package;
        std::string item;
    } owners[] = {
        {"/usr/bin/vim.basic", "vim", "/usr/bin/vim.basic"},
        {"/usr/bin/bash", "bash", "/usr/bin/bash"}, // the merged spelling of /bin/bash
        {"/opt/google/chrome/chrome", "chrome", "/opt/google"},
        {"/usr/share/empty", "bash", "/usr/share/empty"}, // the first in identifier order
        {"/usr/share/doc", std::nullopt, ""},             // shared: no one's
        {"/usr/bin/other", std::nullopt, ""},
    };
    for (const auto& o : owners) {
        // The owner's item covers the path asked for, so /opt/google/chrome/chrome leads to
        // /opt/google. It is given in the spelling of the question: /usr/bin/bash comes back as
        // asked, although bash's own item reads /bin/bash.
        std::optional<PackageOwner> owner = database.owner(RawPath(o.path));
        EXPECT_EQ(owner ? std::optional(owner->package) : std::nullopt, o.package) << o.path;
        if (owner) {
            EXPECT_EQ(owner->item, RawPath(o.item)) << o.path;
        }
    }
}

TEST(DpkgDatabase, AFolderListedAloneIsNoItem) {
    // base-files lists the folders every system has, each alone: that says they are
    // there, not that a home or a job file in them is its own.
    const std::set<std::string> folders{"/home", "/tmp",     "/root",
                                        "/proc", "/srv/www", "/usr/share/doc/base-files"};
    // The predicate answers from the set above. /usr/share/doc/base-files is in it as well, but
    // README below it makes it an item, whereas /home, /tmp, /root and /proc have nothing listed
    // inside.
    const DpkgDatabase database(
        {package("base-files", {"/.", "/etc", "/etc/issue", "/home", "/tmp", "/root", "/proc", "/srv",
                                "/srv/www", "/usr", "/usr/share", "/usr/share/doc",
                                "/usr/share/doc/base-files", "/usr/share/doc/base-files/README"}),
         package("web", {"/srv", "/srv/www", "/usr/share/doc", "/usr/share/doc/web",
                         "/usr/share/doc/web/copyright"})},
        {}, [&](std::string_view path) { return folders.contains(std::string(path)); });
    EXPECT_EQ(texts(database.items(database.packages()[0])),
              (std::vector<std::string>{"/etc/issue", "/usr/share/doc/base-files"}));
    // A folder two list alone is no one's either.
    EXPECT_EQ(texts(database.items(database.packages()[1])), std::vector<std::string>{"/usr/share/doc/web"});
    // What a package lists, in either spelling, whatever it owns.
    EXPECT_TRUE(database.lists(RawPath("/home")));
    // Listing is a question about the exact path. It does not climb to a parent, so a file under
    // /home is not listed just because /home is.
    EXPECT_TRUE(database.lists(RawPath("/usr/share/doc/base-files/README")));
    EXPECT_FALSE(database.lists(RawPath("/home/u/.config/autostart/gone.desktop")));
    // The package uses the /lib spelling and the question the /usr/lib one. The folder holding the
    // unit is still not listed, because the package names only the file.
    const DpkgDatabase units({package("systemd", {"/lib/systemd/system/modprobe@.service"})}, {});
    EXPECT_TRUE(units.lists(RawPath("/usr/lib/systemd/system/modprobe@.service")));
    EXPECT_FALSE(units.lists(RawPath("/usr/lib/systemd/system")));
}

TEST(DpkgDatabase, LoadsAFolderOfFiles) {
    test::TempTree tree;
    EXPECT_EQ(DpkgDatabase::load(RawPath(tree.path("dpkg"))), nullptr); // no status file: no dpkg

    tree.writeFile("dpkg/status", status);
    // The list file is named after the identifier for the two libc6 packages, but wine32.list has
    // the bare name although the identifier is wine32:i386. docs gets no list file, which causes
    // the problem expected further down.
    tree.writeFile("dpkg/info/vim.list", "/.\n/usr\n/usr/bin\n/usr/bin/vim.basic\n");
    tree.writeFile("dpkg/info/libc6:amd64.list", "/usr/lib/x86_64-linux-gnu/libc.so.6\n");
    tree.writeFile("dpkg/info/libc6:i386.list", "/usr/lib/i386-linux-gnu/libc.so.6\n");
    tree.writeFile("dpkg/info/wine32.list", "/opt/wine\n/opt/wine/bin\n"); // foreign, not side by side
    tree.writeFile("dpkg/info/dpkg.list", "/usr/bin/dpkg\n");
    // The two values are the access and modification times. The modification time of the list file
    // is what vim's receipt must report as its install date.
    struct utimbuf times {
        1600000000, 1600000000
    };
    ASSERT_EQ(::utime(tree.path("dpkg/info/vim.list").c_str(), &times), 0);

    std::shared_ptr<const DpkgDatabase> database = DpkgDatabase::load(RawPath(tree.path("dpkg")));
    ASSERT_TRUE(database);
    // The absent list of docs is not a problem of loading; it surfaces when the receipts are read.
    EXPECT_TRUE(database->problems().empty());
    // Loading sorts by identifier, which differs from the order of the status text. The indexes
    // used below rely on it.
    EXPECT_EQ(identifiers(database->packages()),
              (std::vector<std::string>{"docs", "dpkg", "libc6:amd64", "libc6:i386", "vim", "wine32:i386"}));

    const ReceiptReadResult read = DpkgReceiptInventory(database).read();
    EXPECT_EQ(read.problems, std::vector<std::string>{"The file list of docs could not be read."});
    // Six packages less docs, whose list could not be read, leave dpkg, the two libc6, vim and
    // wine32:i386, which puts vim at index 3 and wine32 at 4.
    ASSERT_EQ(read.receipts.size(), 5u);
    const PackageReceipt& vim = read.receipts[3];
    EXPECT_EQ(
        vim,
        (PackageReceipt{
            "vim", "2:9.0.1378-2", Date::fromSecondsSince1970(1600000000), {RawPath("/usr/bin/vim.basic")}}));
    EXPECT_EQ(read.receipts[4].items, std::vector<RawPath>{RawPath("/opt/wine")});
    // With 0 as the second argument the receipt is still there at the same index, but its items
    // are empty.
    EXPECT_EQ(DpkgReceiptInventory(database, 0).read().receipts[3].items, std::vector<RawPath>{});

    // A status file that cannot be read (here a folder in its place).
    tree.makeDirectory("unreadable/status");
    std::shared_ptr<const DpkgDatabase> unreadable = DpkgDatabase::load(RawPath(tree.path("unreadable")));
    // An unreadable status differs from an absent one: load returns a database, not null, so that
    // reading it can report the failure instead of passing for a system without dpkg.
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(DpkgReceiptInventory(unreadable).read(),
              (ReceiptReadResult{{}, {"The package receipt list could not be read."}}));
}

TEST(DpkgDatabase, LinuxReadsNoOtherReceipts) {
    // Without a database there is no reader at all, so a caller must be ready for null.
    EXPECT_EQ(ReceiptReading::live(nullptr), nullptr);
    auto database = std::make_shared<const DpkgDatabase>(
        std::vector<DpkgDatabase::Package>{package("a", {"/opt/a"})}, std::vector<std::string>{});
    std::shared_ptr<const ReceiptReading> live = ReceiptReading::live(database);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->read().receipts.size(), 1u);
}

// This system's database beside dpkg-query's answers.
TEST(DpkgDatabase, ThisSystemAsDpkgQuerySeesIt) {
    if (!FileProbe::exists(RawPath("/var/lib/dpkg/status")) ||
        !FileProbe::exists(RawPath("/usr/bin/dpkg-query")))
        GTEST_SKIP() << "this system has no dpkg";
    std::shared_ptr<const DpkgDatabase> database = DpkgDatabase::live();
    ASSERT_TRUE(database);
    const ReceiptReadResult read = DpkgReceiptInventory(database).read();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();

    // The abbreviated status is the wanted state followed by the actual one, "hi" for a held
    // package that is installed and "rc" for a removed one with its configuration left.
    std::optional<test::ProgramRun> listed =
        test::runProgram({"/usr/bin/dpkg-query", "-W", "-f=${binary:Package} ${db:Status-Abbrev}\n"});
    ASSERT_TRUE(listed);
    std::vector<std::string> installed;
    for (size_t start = 0; start < listed->output.size();) {
        // When the output ends without a newline, end is npos: substr then takes the rest, and
        // start is set to the size to end the loop. The two loops further down split their output
        // likewise.
        const size_t end = listed->output.find('\n', start);
        const std::string line = listed->output.substr(start, end - start);
        start = end == std::string::npos ? listed->output.size() : end + 1;
        const size_t space = line.find(' ');
        // The second character after the space is the actual state. In "vim hi" the space is at 3
        // and index 5 holds "i", so vim is kept; the size check guards that index.
        if (space != std::string::npos && line.size() > space + 2 && line[space + 2] == 'i')
            installed.push_back(line.substr(0, space));
    }
    std::sort(installed.begin(), installed.end());
    std::vector<std::string> receipts;
    for (const PackageReceipt& receipt : read.receipts)
        receipts.push_back(receipt.packageIdentifier);
    // Fatal because the checks below pair receipts, installed names and file lists by index.
    ASSERT_EQ(receipts, installed);

    // Versions and install dates as dpkg-query gives them (the date is when the package's
    // file list was last written).
    std::optional<test::ProgramRun> facts = test::runProgram(
        {"/usr/bin/dpkg-query", "-W", "-f=${binary:Package}\t${Version}\t${db-fsys:Last-Modified}\n"});
    ASSERT_TRUE(facts);
    std::map<std::string, std::pair<std::string, std::string>> queried;
    for (size_t start = 0; start < facts->output.size();) {
        const size_t end = facts->output.find('\n', start);
        const std::string line = facts->output.substr(start, end - start);
        start = end == std::string::npos ? facts->output.size() : end + 1;
        // Without a tab, tab + 1 wraps round to 0 and the second search finds nothing either, so
        // the line is skipped.
        const size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
        if (second != std::string::npos)
            queried[line.substr(0, tab)] = {line.substr(tab + 1, second - tab - 1), line.substr(second + 1)};
    }
    for (const PackageReceipt& receipt : read.receipts) {
        SCOPED_TRACE(receipt.packageIdentifier);
        ASSERT_TRUE(queried.contains(receipt.packageIdentifier));
        const auto& [version, modified] = queried[receipt.packageIdentifier];
        // A receipt without a version matches an empty one from dpkg-query.
        EXPECT_EQ(receipt.version.value_or(""), version);
        if (!modified.empty()) {
            ASSERT_TRUE(receipt.installDate.has_value());
            EXPECT_EQ(static_cast<std::int64_t>(receipt.installDate->secondsSince1970), std::stoll(modified));
        }
    }

    // Each listed file lies in an item of its own package, and no item is a folder that
    // five packages list.
    std::vector<std::string> arguments{"/usr/bin/dpkg-query", "-L"};
    arguments.insert(arguments.end(), installed.begin(), installed.end());
    std::optional<test::ProgramRun> files = test::runProgram(arguments);
    ASSERT_TRUE(files);
    // dpkg-query separates the packages with an empty line, so the lists start with one entry and
    // each empty line opens the next. Lines that do not begin with a slash, such as notes on
    // diversions, are not paths and are dropped.
    std::vector<std::vector<std::string>> lists(1);
    for (size_t start = 0; start < files->output.size();) {
        const size_t end = files->output.find('\n', start);
        const std::string line = files->output.substr(start, end - start);
        start = end == std::string::npos ? files->output.size() : end + 1;
        if (line.empty())
            lists.emplace_back();
        else if (line.starts_with('/'))
            lists.back().push_back(line);
    }
    ASSERT_EQ(lists.size(), installed.size());
    std::map<std::string, int> listedBy;
    // The set removes repeats within one list, so the count is of packages and not of lines.
    for (const auto& list : lists)
        for (const std::string& path : std::set<std::string>(list.begin(), list.end()))
            ++listedBy[path];
    size_t checked = 0;
    for (size_t i = 0; i < installed.size(); ++i) {
        std::set<std::string> items;
        const std::set<std::string> own(lists[i].begin(), lists[i].end());
        for (const RawPath& item : read.receipts[i].items) {
            EXPECT_LT(listedBy[item.bytes()], 5) << item.bytes() << " of " << installed[i];
            items.insert(item.bytes());
            // A folder is an item only for what the package put inside it.
            struct stat st {};
            // lstat does not follow links, so an item that is a link to a folder is not held to
            // the folder rule.
            if (::lstat(item.bytes().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                // The slash in the search key skips siblings: "/opt/a-b" sorts between "/opt/a"
                // and "/opt/a/c", so the entry right after the folder itself need not be inside
                // it.
                auto inside = own.upper_bound(item.bytes() + "/");
                EXPECT_TRUE(inside != own.end() && inside->starts_with(item.bytes() + "/"))
                    << item.bytes() << " of " << installed[i] << " is a folder it lists alone";
            }
        }
        for (const std::string& path : lists[i]) {
            struct stat st {};
            // stat follows links here, unlike the lstat above, so a link to a folder is passed
            // over.
            if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
                continue; // folders (or links to them) and files that are gone
            ++checked;
            bool inItem = false;
            // Tries the whole path, then each parent: /opt/google/chrome, /opt/google, /opt. The
            // slash at position 0 ends the loop before an empty string is tried.
            for (size_t end = path.size(); end != std::string::npos && end > 0 && !inItem;
                 end = path.rfind('/', end - 1))
                inItem = items.contains(path.substr(0, end));
            EXPECT_TRUE(inItem) << path << " of " << installed[i];
        }
    }
    // Guards against a pass in which no file was compared at all.
    EXPECT_GT(checked, 0u);
}
