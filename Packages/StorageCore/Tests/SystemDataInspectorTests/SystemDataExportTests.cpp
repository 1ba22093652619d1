// The redactor and the report export: which texts lose the home folder and account
// names, the written form of the document, the golden documents of both exports read
// back by python3's json.tool, and a report whose every text would leak the account.

#include "ExportFixture.h"
#include "StorageAccounting/SystemDataReconciliation.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/RecoveryExport.h"
#include "SystemDataInspector/SystemDataExport.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace brevanto {
namespace {

using SystemDataExport::Account;
using SystemDataExport::Redactor;
using SystemDataSummaryBuilder::Platform;

// MARK: - The redactor

struct RedactionCase {
    // Text handed to Redactor::value, and also the label that names the case when a check fails.
    const char* input;
    // Exact result wanted. Where it equals the input, the case states that the redactor has to
    // leave that text alone.
    const char* expected;
};

/// Values from the machine: paths, names, what a tool printed.
void expectRedactions(const Redactor& redactor, std::initializer_list<RedactionCase> cases) {
    for (const RedactionCase& c : cases) {
        // The checks below sit on the same lines for the whole table, so without this trace a
        // failure would not tell which input caused it.
        SCOPED_TRACE(c.input);
        const std::string once = redactor.value(c.input);
        EXPECT_EQ(once, c.expected);
        // Redaction has to be idempotent. "/Users/alice2/x" gets a placeholder for its account
        // folder, and a second pass must not take that placeholder for one more account name.
        EXPECT_EQ(redactor.value(once), once) << "a second pass changed the value";
    }
}

// With an empty account there is no login to search for, so these results rest on paths alone: the
// home becomes a tilde, and the first folder below /Users becomes the placeholder unless it is
// Shared. Where a name ends matters: in "/Users/alice(1)" the "(1" is taken as part of another
// account's name, and the closing parenthesis ends it and stays.
TEST(ExportRedactor, MacOSHomeAndAccountsAsTheUsersFolderHasThem) {
    // The second argument switches redaction on, and the empty third one carries neither a login
    // nor a resolved home.
    const Redactor redactor("/Users/alice", true, {}, Platform::darwin);
    expectRedactions(redactor,
                     {
                         {"/Users/alice", "~"},
                         {"/Users/alice/Library/Caches", "~/Library/Caches"},
                         {"/Users/alice x", "~ x"},
                         {"\"/Users/alice\"", "\"~\""},
                         {"'/Users/alice'", "'~'"},
                         {"/Users/alice,", "~,"},
                         {"/Users/alice;", "~;"},
                         {"/Users/alice:", "~:"},
                         {"(/Users/alice)", "(~)"},
                         {"/Users/alice\tnext", "~\tnext"},
                         {"/Users/alice\nnext", "~\nnext"},
                         // Followed by anything else it is another name.
                         {"/Users/alice.old/x", "/Users/<user>/x"},
                         {"/Users/alice2/x", "/Users/<user>/x"},
                         {"/Users/alice(1)", "/Users/<user>)"},
                         {"Moved /Users/alice/a and /Users/alice/b.", "Moved ~/a and ~/b."},
                         {"/Users/bob/Desktop", "/Users/<user>/Desktop"},
                         {"/Users/Shared/x", "/Users/Shared/x"},
                         {"/Users/", "/Users/"},
                         {"/Users//x", "/Users//x"},
                         {"/System/Volumes/Data/Users/bob/x", "/System/Volumes/Data/Users/<user>/x"},
                         {"/Users/<user>/x", "/Users/<user>/x"},
                         {"", ""},
                         // Linux folders are not macOS users' folders.
                         {"/home/bob/x", "/home/bob/x"},
                     });
}

TEST(ExportRedactor, OffItChangesNothingAndWithoutAHomeOnlyAccountsChange) {
    // A login and a resolved home are both given, so an unchanged "runtime-alice" proves that the
    // switch is off, not that there was no name to look for.
    const Redactor off("/Users/alice", false, {"alice", "/private/alice"}, Platform::darwin);
    for (const char* text : {"/Users/alice/x", "/Users/bob", "runtime-alice", ""})
        EXPECT_EQ(off.text(text), text);
    // Neither value may count as a home. The root is a prefix of each absolute path, so matching
    // it would turn "/tmp/x" into something below a tilde. Account folders below /Users are still
    // replaced, since that rule does not depend on the home.
    for (const char* home : {"", "/"}) {
        SCOPED_TRACE(home);
        expectRedactions(Redactor(home, true, {}, Platform::darwin),
                         {{"/Users/alice/x", "/Users/<user>/x"}, {"/tmp/x", "/tmp/x"}, {"/", "/"}});
    }
}

// Here the login is known, so it is replaced as a word in places that no folder rule covers, such
// as "runtime-alice" or "alice@laptop". The match respects case and whole words: "malice",
// "alice2" and "Alice" stay. "/home/alice.bak/x" must give another account's folder, not a tilde
// followed by ".bak".
TEST(ExportRedactor, LinuxHomeUsersFoldersMediaAndTheLoginName) {
    // The account holds the login first and the resolved home second; the latter is absent here
    // because the home has one spelling.
    const Redactor redactor("/home/alice", true, {"alice", std::nullopt}, Platform::linux_);
    expectRedactions(redactor, {
                                   {"/home/alice/x", "~/x"},
                                   {"/home/alice", "~"},
                                   {"/home/bob/x", "/home/<user>/x"},
                                   {"/home/alice.bak/x", "/home/<user>/x"},
                                   {"/media/alice/USB", "/media/<user>/USB"},
                                   {"/media/bob/USB", "/media/<user>/USB"},
                                   {"/run/media/alice/USB", "/run/media/<user>/USB"},
                                   {"/run/user/1000/runtime-alice", "/run/user/1000/runtime-<user>"},
                                   {"alice@laptop:/srv", "<user>@laptop:/srv"},
                                   {"/tmp/alice.log", "/tmp/<user>.log"},
                                   {"/tmp/w-alice_1", "/tmp/w-<user>_1"},
                                   {"Held by alice (812)", "Held by <user> (812)"},
                                   {"malice and alice2 and Alice", "malice and alice2 and Alice"},
                                   {"/home/Shared/x", "/home/Shared/x"},
                                   {"/Users/alice/x", "/Users/<user>/x"},
                               });
}

TEST(ExportRedactor, LinuxHomesOutsideHomeAndBehindLinks) {
    // The folder that holds this home, /srv/users, is taken for a folder of homes, so bob beside
    // alice is an account too although the path is not below /home.
    expectRedactions(Redactor("/srv/users/alice", true, {"alice", std::nullopt}, Platform::linux_),
                     {{"/srv/users/alice/x", "~/x"}, {"/srv/users/bob/x", "/srv/users/<user>/x"}});
    // The home's parent is the root: it never makes every top folder an account.
    expectRedactions(Redactor("/alice", true, {}, Platform::linux_),
                     {{"/alice/x", "~/x"}, {"/etc/fstab", "/etc/fstab"}, {"/bob/x", "/bob/x"}});
    // The resolved home is matched whole, never cut by the shorter spelling.
    const Redactor linked("/home/alice", true, {"alice", "/data/home/alice"}, Platform::linux_);
    // Were the short spelling matched inside the long one, "/data/home/alice/x" would come out as
    // "/data~/x". The resolved home's parent counts as a folder of homes as well, which is why bob
    // below /data/home is replaced.
    expectRedactions(linked, {{"/data/home/alice/x", "~/x"},
                              {"/home/alice/x", "~/x"},
                              {"/data/home/bob/x", "/data/home/<user>/x"}});
    // A temporary home whose last component is no account name.
    expectRedactions(Redactor("/tmp/t.Xk2/home-w73", true, {"root", std::nullopt}, Platform::linux_),
                     {{"/tmp/t.Xk2/home-w73/.cache", "~/.cache"}, {"/root/x", "/<user>/x"}});
}

// A login counts as a word by the characters on both sides of it. An underscore, a plus sign or an
// apostrophe ends it, while a letter, a combining mark or a digit of another script joins it to a
// longer word.
TEST(ExportRedactor, TheLoginIsAWordBetweenAnyNonWordCharacters) {
    const Redactor redactor("/home/alice", true, {"alice", std::nullopt}, Platform::linux_);
    // The neighbours have to be decoded as UTF-8 characters. A curly quote (E2 80 9C) and an
    // accented e (C3 A9) both put bytes above 7F next to the login, yet the first is a boundary
    // and the second is a letter, so a test on single bytes could not tell them apart.
    expectRedactions(redactor, {
                                   {"\u201Calice\u201D", "\u201C<user>\u201D"},
                                   {"\u2018alice\u2019", "\u2018<user>\u2019"},
                                   {"\u00ABalice\u00BB", "\u00AB<user>\u00BB"},
                                   {"[alice]", "[<user>]"},
                                   {"{alice}", "{<user>}"},
                                   {"<alice>", "<<user>>"},
                                   {"alice\u00A0x", "<user>\u00A0x"},
                                   {"x\u2009alice", "x\u2009<user>"},
                                   {"alice's", "<user>'s"},
                                   {"alice!", "<user>!"},
                                   {"alice+1", "<user>+1"},
                                   {"w-alice_1", "w-<user>_1"},
                                   {"alice", "<user>"},
                                   // Letters, marks and digits of any script are part of a word.
                                   {"\u00E9alice", "\u00E9alice"},
                                   {"alice\u0301", "alice\u0301"},
                                   {"alice\u0663", "alice\u0663"},
                                   {"\u5B57alice", "\u5B57alice"},
                               });
}

/// A sentence of the system around one value from the machine.
std::string carrying(std::string_view before, std::string_view value, std::string_view after) {
    // Sentence::value puts marks around the machine's part, which is how Redactor::text can tell
    // it from the words of the sentence. The expected texts hold no marks because text() takes
    // them off.
    return std::string(before) + Sentence::value(value) + std::string(after);
}

// The login is an ordinary word here, so replacing it throughout would spoil the program's own
// sentences. Redactor::text may replace it inside marked values only, whereas Redactor::value
// treats its whole argument as coming from the machine.
TEST(ExportRedactor, ACommonWordAsTheLoginLeavesTheSystemsWordsAlone) {
    struct Case {
        const char* login;
        const char* home;
        // Pairs of input and expected output for Redactor::text. Unmarked "lsof: root denied"
        // stays as it is, but the unmarked path "/root/.cache/x" still becomes "~/.cache/x": the
        // home is matched everywhere, the bare login only inside marks.
        std::vector<std::pair<std::string, std::string>> texts;
        // Cases for Redactor::value, where the same words are replaced without marks: "root" alone
        // gives the placeholder.
        std::vector<RedactionCase> values;
    };
    // The login "user" is the hardest of the three, because the placeholder contains it as a word.
    // A placeholder that is already there must stay as it is and not be wrapped a second time. In
    // the "data" group, "/srv/www" stays because /srv itself is not a folder of homes.
    const Case cases[] = {
        {"root",
         "/root",
         {{"The scan did not start at this volume's root, so no residual is computed.",
           "The scan did not start at this volume's root, so no residual is computed."},
          {carrying("Measured from the root of ", "/srv/x-root/y", "."),
           "Measured from the root of /srv/x-<user>/y."},
          {carrying("The active Docker context \u201C", "root",
                    "\u201D is not a verified local context; remote contexts are never inspected."),
           "The active Docker context \u201C<user>\u201D is not a verified local context; remote contexts "
           "are never inspected."},
          {carrying("Deleted (no links), held open by ", "root-helper", " (PID 4, 1 descriptor)."),
           "Deleted (no links), held open by <user>-helper (PID 4, 1 descriptor)."},
          {carrying("Quit ", "root", " when convenient. Brevanto never ends processes on its own."),
           "Quit <user> when convenient. Brevanto never ends processes on its own."},
          {carrying("In use on ", "root",
                    " but not in any file the scan measured: reported 5 bytes minus "
                    "measured live files."),
           "In use on <user> but not in any file the scan measured: reported 5 bytes minus measured live "
           "files."},
          {"lsof: root denied", "lsof: root denied"},
          {"/root/.cache/x", "~/.cache/x"}},
         {{"root", "<user>"}, {"/var/lib/root-data", "/var/lib/<user>-data"}, {"/root", "~"}}},
        {"user",
         "/home/user",
         {{"Folders of other accounts or of the system that this account may not read.",
           "Folders of other accounts or of the system that this account may not read."},
          {"Memory the system moved to disk, used by every user.",
           "Memory the system moved to disk, used by every user."},
          {carrying("Owned with other apps or shared: ", "user-tools", ". Desktop entry."),
           "Owned with other apps or shared: <user>-tools. Desktop entry."},
          {carrying("Available (", "user build 3", ")"), "Available (<user> build 3)"},
          {"\u201C<user>\u201D", "\u201C<user>\u201D"}},
         {{"user", "<user>"},
          {"<user>", "<user>"},
          {"/home/user/x", "~/x"},
          {"/tmp/user.log", "/tmp/<user>.log"}}},
        {"data",
         "/srv/data",
         {{"App data", "App data"},
          {"Data apps keep to work: databases, settings and downloaded data.",
           "Data apps keep to work: databases, settings and downloaded data."},
          {carrying("Host disk image ", "/var/data/disk.img", " measures 3 GB."),
           "Host disk image /var/<user>/disk.img measures 3 GB."},
          {"/srv/data/x and /srv/www", "~/x and /srv/www"}},
         {{"data", "<user>"}, {"docker:volume:data", "docker:volume:<user>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        const Redactor redactor(c.home, true, {c.login, std::nullopt}, Platform::linux_);
        for (const auto& [text, expected] : c.texts) {
            SCOPED_TRACE(text);
            // The first pass also removes the marks, so the second one sees plain text. It must
            // leave both the placeholders and the sentence's own use of the login word untouched.
            const std::string once = redactor.text(text);
            EXPECT_EQ(once, expected);
            EXPECT_EQ(redactor.text(once), once) << "a second pass changed the text";
        }
        // expectRedactions takes an initializer list, which cannot be made from a vector, so the
        // values go in one at a time.
        for (const RedactionCase& v : c.values)
            expectRedactions(redactor, {v});
    }
}

// The end of a value is set by its closing mark and by nothing the value contains. If a bracket,
// quote or full stop ended it, the rest of a tool's output would pass as the program's own words
// and keep the login.
TEST(ExportRedactor, NoPunctuationInAValueEndsIt) {
    // What a tool printed and what processes are called, whatever they hold: each value a
    // sentence carries is redacted whole, and the sentence's own words stay.
    const Redactor redactor("/home/jenkins", true, {"jenkins", std::nullopt}, Platform::linux_);
    // The login stands ten times in this text, each time beside different punctuation, including
    // the closing parenthesis that the sentence around it uses as well.
    const std::string version =
        "Docker version 20.10 build [jenkins] (jenkins) \u00A0jenkins \u201Cjenkins\u201D jenkins.) "
        "'jenkins' \"jenkins\" {jenkins}; jenkins: <jenkins>";
    // All ten logins are replaced and the punctuation is kept, so the last one, already in angle
    // brackets, ends up with two pairs of them.
    const std::string versionRedacted =
        "Docker version 20.10 build [<user>] (<user>) \u00A0<user> \u201C<user>\u201D <user>.) "
        "'<user>' \"<user>\" {<user>}; <user>: <<user>>";
    // The second pair carries two values in one sentence, so the marks have to close and open
    // again around the words between them. In the last pair the value holds U+2069 and U+2068,
    // whose UTF-8 bytes are E2 81 A9 and E2 81 A8. They come out as visible backslash escapes, and
    // the logins after them are still replaced.
    const std::pair<std::string, std::string> cases[] = {
        {carrying("Available (", version, ")"), "Available (" + versionRedacted + ")"},
        {"Deleted (no links), held open by " + Sentence::value("a.b") + " (PID 6819, 1 descriptor), " +
             Sentence::value("jenkins") + " (PID 6821, 1 descriptor).",
         "Deleted (no links), held open by a.b (PID 6819, 1 descriptor), <user> (PID 6821, 1 descriptor)."},
        {carrying("The active Docker context \u201C", "x\u201D jenkins \u201Cjenkins",
                  "\u201D is not a verified local context; remote contexts are never inspected."),
         "The active Docker context \u201Cx\u201D <user> \u201C<user>\u201D is not a verified local "
         "context; remote contexts are never inspected."},
        {carrying("Quit ", "jenkins.) (jenkins", " when convenient."),
         "Quit <user>.) (<user> when convenient."},
        {carrying(" Last path: ", "/tmp/jenkins).d/jenkins.log", "."),
         " Last path: /tmp/<user>).d/<user>.log."},
        // A value with the marks' own characters in it cannot end itself: they are escaped.
        {carrying("Held by ", "a\u2069 jenkins \u2068jenkins", ", PID 4."),
         "Held by a\\xE2\\x81\\xA9 <user> \\xE2\\x81\\xA8<user>, PID 4."},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(redactor.text(text), expected);
        // Switched off, text() still has work to do: it removes the marks and so must equal
        // Sentence::plain. It returns its input unchanged only for texts without marks or anything
        // else plain() alters.
        EXPECT_EQ(Redactor("/home/jenkins", false, {"jenkins", std::nullopt}, Platform::linux_).text(text),
                  Sentence::plain(text));
    }
    // The system's words are its own even when the login is one of them.
    for (const char* login : {"held", "open", "by", "PID", "descriptor", "Quit", "Available", "a"}) {
        SCOPED_TRACE(login);
        // For the login "held" the word occurs twice, once in the sentence and once as the marked
        // value, and just the second may change. The home is /home/x, which the sentence does not
        // contain, so no path rule takes part.
        const Redactor common("/home/x", true, {login, std::nullopt}, Platform::linux_);
        EXPECT_EQ(common.text("Deleted (no links), held open by " + Sentence::value(login) +
                              " (PID 6821, 1 descriptor). Quit it. Available"),
                  "Deleted (no links), held open by <user> (PID 6821, 1 descriptor). Quit it. Available");
    }
}

// isFolderOfHomes decides whether the folders beside the home are read as accounts. A wrong yes
// for /var/lib would turn "/var/lib/docker" into an account's folder and make the report useless
// there; a wrong no for /srv/users would leave other people's names in it.
TEST(ExportRedactor, AHomesParentIsAFolderOfHomesOnlyOutsideTheSystemsFolders) {
    struct Case {
        // Parent folder of a home, with or without a slash at the end.
        const char* folder;
        // True where the home's neighbours are to be replaced as account names.
        bool ofHomes;
    };
    // The false for /home loses nothing: accounts there have their own rule, as "/home/bob/x"
    // shows below for a home in /tmp. /srv is refused but /srv/users/ accepted, while /tmp and
    // /opt are refused with what lies below them. "/variable" is accepted because /var has to
    // match as a whole path component, not as a prefix of letters. A slash at the end changes
    // nothing, as /var/lib shows.
    for (const Case& c : {Case{"/home", false}, Case{"/srv/users/", true}, Case{"/data/home", true},
                          Case{"/export/home/", true}, Case{"/tmp", false}, Case{"/tmp/guests", false},
                          Case{"/var/lib", false}, Case{"/var/lib/", false}, Case{"/var/tmp", false},
                          Case{"/srv", false}, Case{"/mnt", false}, Case{"/", false}, Case{"", false},
                          Case{"/usr/local", false}, Case{"/variable", true}, Case{"/opt/homes", false}}) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Redactor::isFolderOfHomes(c.folder), c.ofHomes);
    }
    // A guest's home in /tmp, a service's in /var/lib, a home at /srv/u: the others of
    // their folder are the system's, not accounts.
    expectRedactions(Redactor("/tmp/guest-x", true, {"guest-x", std::nullopt}, Platform::linux_),
                     {{"/tmp/guest-x/.cache", "~/.cache"},
                      {"/tmp/systemd-private-1", "/tmp/systemd-private-1"},
                      {"/tmp/guest-x-old/y", "/tmp/<user>-old/y"},
                      {"/home/bob/x", "/home/<user>/x"}});
    // The service's own folder becomes a tilde, but docker and apt beside it are software, and
    // their names have to survive for the paths to mean anything.
    expectRedactions(Redactor("/var/lib/svc", true, {"svc", std::nullopt}, Platform::linux_),
                     {{"/var/lib/svc/data", "~/data"},
                      {"/var/lib/docker/overlay2", "/var/lib/docker/overlay2"},
                      {"/var/lib/apt/lists", "/var/lib/apt/lists"}});
    // /srv is the parent here, so "www" must not be taken for an account just because a home
    // stands next to it.
    expectRedactions(Redactor("/srv/u", true, {"u", std::nullopt}, Platform::linux_),
                     {{"/srv/u/.cache", "~/.cache"}, {"/srv/www/index.html", "/srv/www/index.html"}});
}

// Identifiers and titles reach the redactor without marks, so other signs have to separate the
// program's words from the machine's. The login is "user" to make a mix-up visible.
TEST(ExportRedactor, IdentifiersAndTitlesKeepTheSystemsPart) {
    const Redactor redactor("/home/user", true, {"user", std::nullopt}, Platform::linux_);
    // The kind before the colon stays, and what follows is treated as the machine's value: a path
    // loses its home here, and a bare login is replaced in the next check.
    EXPECT_EQ(redactor.identifier("loc:/home/user/.cache"), "loc:~/.cache");
    EXPECT_EQ(redactor.identifier("unlinked-process:user"), "unlinked-process:<user>");
    EXPECT_EQ(redactor.identifier("group:userContent"), "group:userContent");
    EXPECT_EQ(redactor.identifier("unidentified:restricted"), "unidentified:restricted");
    EXPECT_EQ(redactor.identifier("swap"), "swap");
    // Both items set just an id and a title, and both titles contain the login as a word. The
    // group's title is the program's own wording and stays; the process's title holds a name from
    // the machine and is redacted.
    SystemDataItem group;
    group.id = "group:caches";
    group.title = "Caches of every user";
    EXPECT_EQ(SystemDataExport::redactedTitle(group, redactor), "Caches of every user");
    SystemDataItem process;
    process.id = "unlinked-process:12";
    process.title = "user (PID 12)";
    EXPECT_EQ(SystemDataExport::redactedTitle(process, redactor), "<user> (PID 12)");
}

// Account::current finds the login of the running process and follows links in the home it is
// given. The home is passed in, so the test needs no knowledge of the real one.
TEST(ExportRedactor, TheAccountOfThisProcess) {
    test::TempTree tree;
    const std::string real = tree.makeDirectory("real-home");
    const std::string link = tree.makeSymlink("linked-home", real);
    const Account account = Account::current(RawPath(link));
    // The home was given through the link, so the folder behind it is reported as a second
    // spelling. A redactor needs both, since tools may print either.
    EXPECT_EQ(account.resolvedHome, real);
    // The name depends on who runs the tests, so nothing more than its presence can be checked.
    EXPECT_FALSE(account.loginName.empty());
    // A home that is already in resolved form has no second spelling, and the member stays absent
    // instead of repeating the path.
    EXPECT_EQ(Account::current(RawPath(real)).resolvedHome, std::nullopt);
}

// MARK: - The report export's written form

SystemDataReport minimalReport() {
    SystemDataReport report;
    // The id and the date are fixed so that the written form can be compared exactly.
    report.id = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d").value();
    report.createdAt = Date::fromIso8601("2026-12-29T10:00:00Z").value();
    return report;
}

Json exported(const SystemDataReport& report, bool redact = false) {
    // No platform is passed to the export itself here, so its default applies; tests that depend
    // on the platform's rules use exportedFor instead.
    auto bytes = SystemDataExport::json(report, Redactor("/home/alice", redact, {}, Platform::linux_));
    // A function that returns a value cannot use ASSERT, so a failed export is recorded here and a
    // null document is returned, which keeps the error from being dereferenced.
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
    return bytes ? Json::parse(*bytes) : Json();
}

// Two kinds of emptiness are told apart: an empty list is written as an empty array, so a reader
// can walk it without a check, while an absent single value leaves its key out altogether.
TEST(ReportExport, AnEmptyReportWritesItsListsAndLeavesAbsentMembersOut) {
    const Json j = exported(minimalReport());
    // The id was parsed from small letters and is written in capitals, so a comparison with this
    // member has to allow for case.
    EXPECT_EQ(j["reportID"], "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(j["createdAt"], "2026-12-29T10:00:00Z");
    EXPECT_EQ(j["schemaVersion"], 1);
    for (const char* list : {"ledgers", "volumes", "groups", "coverageGaps", "snapshots", "problems"})
        EXPECT_EQ(j[list], Json::array()) << list;
    for (const char* absent :
         {"scanID", "scanStartedAt", "scanFinishedAt", "identifiedSystemDataBytes", "appleSystemData",
          "containerOverheadBytes", "swap", "capacity", "extentAnalysis", "coverageComparison",
          "scannedPurgeableBytes", "scannedPurgeableFiles", "unlinkedFiles", "discovery", "opportunities"})
        EXPECT_FALSE(j.contains(absent)) << absent;
}

Json exportedFor(const SystemDataReport& report, Platform platform) {
    // The platform goes both to the redactor and to the export, so the rules of either system can
    // be checked on any host. Redaction is off to keep the figures and texts as they are.
    auto bytes = SystemDataExport::json(report, Redactor("/home/alice", false, {}, platform), platform);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
    return bytes ? Json::parse(*bytes) : Json();
}

// A fraction needs a size above zero to divide by. With 25 bytes reported, a size of 0 would give
// infinity, which JSON cannot hold, and a size of -4 would give -6.25.
TEST(ReportExport, LedgerFractionsOnlyOfAPositiveSize) {
    struct Case {
        const char* name;
        Platform platform;
        // The divisor of the three fractions.
        std::optional<std::int64_t> size;
        std::optional<std::int64_t> free;
        std::optional<std::int64_t> available;
        // The fractions that must be written; those not listed must be missing, so the test
        // notices a surplus member as well as a lost one.
        std::vector<const char*> present;
    };
    const Case cases[] = {
        {"no size", Platform::darwin, std::nullopt, 10, 8, {}},
        {"a size of 0", Platform::darwin, 0, 10, 8, {}},
        {"a negative size", Platform::linux_, -4, 10, 8, {}},
        {"a size without free bytes",
         Platform::darwin,
         100,
         std::nullopt,
         std::nullopt,
         {"reportedFraction"}},
        {"a size with free bytes",
         Platform::darwin,
         100,
         10,
         std::nullopt,
         {"reportedFraction", "independentFreeFraction"}},
        // On Linux free is what a user can write: without that figure there is none.
        {"Linux: free bytes without the available ones",
         Platform::linux_,
         100,
         10,
         std::nullopt,
         {"reportedFraction"}},
        {"Linux: both",
         Platform::linux_,
         100,
         10,
         8,
         {"reportedFraction", "independentFreeFraction", "independentAvailableFraction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemDataReport report = minimalReport();
        PhysicalLedger ledger;
        // Against the size of 100 in the later cases this gives the reported fraction of 0.25
        // checked below.
        ledger.reportedBytes = 25;
        ledger.volumeSizeBytes = c.size;
        ledger.independentFreeBytes = c.free;
        ledger.independentAvailableBytes = c.available;
        report.ledgers = {ledger};
        const Json l = exportedFor(report, c.platform)["ledgers"][0];
        for (const char* key :
             {"reportedFraction", "independentFreeFraction", "independentAvailableFraction"})
            EXPECT_EQ(l.contains(key), std::ranges::find_if(c.present,
                                                            [&](const char* k) {
                                                                // Going through string_view compares the characters;
                                                                // two const char pointers would be compared by
                                                                // address.
                                                                return std::string_view(k) == key;
                                                            }) != c.present.end())
                << key;
        // The first three cases write no fraction at all, so there is nothing to read from them.
        if (l.contains("reportedFraction")) {
            EXPECT_DOUBLE_EQ(l["reportedFraction"].get<double>(), 0.25);
        }
    }
}

// Unlike the rest of the report, this object keeps its keys when a figure is missing and writes
// null. A reader can then tell an unknown figure from a true 0.
TEST(ReportExport, CapacityMembersAreAlwaysWrittenWithNullForAnAbsentFigure) {
    SystemDataReport report = minimalReport();
    CapacityEstimate capacity;
    // The purgeable estimate is the space available for important use minus the free space. With
    // 300 and 500 the difference is -200, and the estimate is held at 0.
    capacity.freeBytes = 500;
    capacity.availableForImportantUsage = 300;
    capacity.availableBytes = 400;
    report.capacity = capacity;
    Json c = exportedFor(report, Platform::darwin)["capacity"];
    EXPECT_EQ(c["estimatedPurgeableBytes"], 0);
    EXPECT_TRUE(c["availableForOpportunisticUsage"].is_null());
    // The five are the free, available, important and opportunistic figures and the purgeable
    // estimate.
    EXPECT_EQ(c.size(), 5u);

    // Without the free figure there is nothing to subtract, so the estimate has to be null and not
    // 0, while the other figures are still written.
    report.capacity->freeBytes.reset();
    c = exportedFor(report, Platform::darwin)["capacity"];
    EXPECT_TRUE(c["freeBytes"].is_null());
    EXPECT_TRUE(c["estimatedPurgeableBytes"].is_null());
    EXPECT_EQ(c["availableBytes"], 400);
    EXPECT_EQ(c["availableForImportantUsage"], 300);

    // Now 300 minus 100 leaves a positive estimate of 200.
    report.capacity->freeBytes = 100;
    EXPECT_EQ(exportedFor(report, Platform::darwin)["capacity"]["estimatedPurgeableBytes"], 200);

    // On Linux the reserve is a sixth member, null without both figures.
    report.capacity->availableBytes.reset();
    // The free figure is still 100 in the report, yet freeBytes is null: on Linux that member
    // carries the available figure, which was just removed.
    c = exportedFor(report, Platform::linux_)["capacity"];
    EXPECT_EQ(c.size(), 6u);
    EXPECT_TRUE(c["freeBytes"].is_null());
    EXPECT_TRUE(c["reservedBytes"].is_null());
}

TEST(ReportExport, OnLinuxEveryFreeFigureIsWhatAUserCanWriteWithTheReserveApart) {
    // A volume of 1000 GB with 280 GB of free blocks, 40 GB of them kept for the
    // administrator (statvfs's f_bfree and f_bavail), read by the pass itself.
    constexpr std::int64_t size = 1'000'000'000'000, blocksFree = 280'000'000'000,
                           available = 240'000'000'000, reserve = blocksFree - available;
    // The same volume is entered three times, as this reading, as the ledger made from it and as
    // the capacity, so that the three parts of the document can be checked for agreement.
    VolumeUsageMeasurement reading;
    reading.mountPath = RawPath("/");
    reading.sizeBytes = size;
    reading.freeBytes = blocksFree;
    reading.availableBytes = available;
    // Used space is counted from the free blocks and not from the available ones: 1000 minus 280
    // is 720 GB. The reserve therefore stands apart, and 720 used, 240 available and 40 reserved
    // add up to the size.
    reading.usedBytes = size - blocksFree;
    APFSVolume volume;
    volume.deviceIdentifier = "nvme0n1p2";
    volume.name = "/";
    volume.capacityInUse = reading.usedBytes;
    SystemDataReport report = minimalReport();
    // The ledger comes from the real reconciliation and is not filled in by hand, because its
    // notes are checked too and must quote the same share as the exported fraction.
    report.ledgers = {SystemDataReconciliation::ledger(volume, true, report.createdAt, reading, std::nullopt,
                                                       false, false, std::nullopt)};
    report.volumeUsage = {reading};
    CapacityEstimate capacity;
    capacity.freeBytes = blocksFree;
    capacity.availableBytes = available;
    report.capacity = capacity;

    const Json j = exportedFor(report, Platform::linux_);
    const Json& ledger = j["ledgers"][0];
    // 240 GB, not the 280 GB that the ledger was given: on Linux the export writes the available
    // figure as the free one and moves the other 40 GB to the reserve.
    EXPECT_EQ(ledger["independentFreeBytes"], available);
    EXPECT_EQ(ledger["independentAvailableBytes"], available);
    EXPECT_EQ(ledger["independentReservedBytes"], reserve);
    // 240 of 1000 GB; counting the reserve as free would give 0.28.
    EXPECT_DOUBLE_EQ(ledger["independentFreeFraction"].get<double>(), 0.24);
    // The ledger's own note says the same share is free.
    const std::vector<std::string> notes = ledger["notes"].get<std::vector<std::string>>();
    // The two shares are 240 and 40 of 1000 GB. The search is for a part of the note, so its other
    // wording may change without breaking this test.
    EXPECT_TRUE(std::ranges::any_of(notes, [](const std::string& note) {
        return note.find(" 24.00% free, 4.00% reserved for the system.") != std::string::npos;
    })) << ledger["notes"].dump();
    EXPECT_EQ(j["volumes"][0]["freeBytes"], available);
    EXPECT_EQ(j["volumes"][0]["reservedBytes"], reserve);
    EXPECT_EQ(j["volumes"][0]["usedBytes"], size - blocksFree);
    EXPECT_EQ(j["capacity"]["freeBytes"], available);
    EXPECT_EQ(j["capacity"]["availableBytes"], available);
    EXPECT_EQ(j["capacity"]["reservedBytes"], reserve);

    // macOS keeps its free figures as the file system gives them, with no reserve member.
    const Json darwin = exportedFor(report, Platform::darwin);
    // The same report gives 280 GB here, which shows that the Linux figures are made while
    // exporting and that the report keeps what was measured.
    EXPECT_EQ(darwin["ledgers"][0]["independentFreeBytes"], blocksFree);
    EXPECT_FALSE(darwin["ledgers"][0].contains("independentReservedBytes"));
    EXPECT_EQ(darwin["volumes"][0]["freeBytes"], blocksFree);
    EXPECT_FALSE(darwin["volumes"][0].contains("reservedBytes"));
    EXPECT_FALSE(darwin["capacity"].contains("reservedBytes"));
}

// An item with little more than an id shows the defaults: no path member, empty lists for children
// and evidence, and the names for an unknown category and disposition.
TEST(ReportExport, ItemsWithoutPathOrChildrenAndRangesAsTwoIntegers) {
    SystemDataReport report = minimalReport();
    SystemDataItem group;
    group.id = "group:logs";
    // Written as an array of lower and upper bound, not as an object with named members.
    group.allocatedRange = Int64Range{10, 20};
    report.groups = {group};
    const Json item = exported(report)["groups"][0];
    EXPECT_FALSE(item.contains("path"));
    EXPECT_EQ(item["children"], Json::array());
    EXPECT_EQ(item["allocatedRange"], Json::array({10, 20}));
    EXPECT_EQ(item["evidence"], Json::array());
    EXPECT_EQ(item["category"], "unidentified");
    EXPECT_EQ(item["disposition"], "unknown");
}

// The member keeps its name; its value names this platform's parts: the system's own
// files are "system" on Linux, as its storage bar calls them, never "macOS".
TEST(ReportExport, TheStorageBarCategoryIsThisPlatformsOwn) {
    SystemDataReport report = minimalReport();
    SystemDataItem system;
    system.id = "counted:system";
    system.appleCategory = AppleCategoryHint::macOS;
    SystemDataItem logs;
    logs.id = "group:logs";
    logs.appleCategory = AppleCategoryHint::systemData;
    // The child is copied into the list here, and the parent into the report below, so each has to
    // be complete before that line.
    logs.children = {system};
    report.groups = {logs};
    const Json item = exported(report)["groups"][0];
    EXPECT_EQ(item["appleCategory"], "systemData");
#ifdef __linux__
    // exported() passes no platform, so the expected word follows the system the test is built
    // for.
    EXPECT_EQ(item["children"][0]["appleCategory"], "system");
#else
    EXPECT_EQ(item["children"][0]["appleCategory"], "macOS");
#endif
    EXPECT_EQ(item["children"][0]["id"], "counted:system");
}

// Guards against an export that cuts off or flattens deep trees: the tree is as deep as the limit
// for decoding allows, and the deepest item has to come back.
TEST(ReportExport, ADeepTreeIsWrittenWhole) {
    SystemDataReport report = minimalReport();
    SystemDataItem root;
    root.id = "0";
    // Points to the deepest item so far. Only that item's list grows, and it is empty before the
    // push, so no item already built is moved and the pointer stays valid.
    SystemDataItem* at = &root;
    // The root counts as the first level, so the loop adds one item fewer than the limit. With a
    // limit of 4 the ids would run from 0 to 3.
    for (int depth = 1; depth < SystemDataItem::maximumDecodingDepth; ++depth) {
        at->children.push_back(SystemDataItem{});
        at = &at->children.back();
        at->id = std::to_string(depth);
    }
    report.groups = {root};
    const Json j = exported(report);
    const Json* node = &j["groups"][0];
    int depth = 0;
    // Follows the first child down to an item with an empty list. Leaf items must therefore write
    // their empty children member, or the lookup would not find it.
    while (!(*node)["children"].empty()) {
        node = &(*node)["children"][0];
        ++depth;
    }
    EXPECT_EQ(depth, SystemDataItem::maximumDecodingDepth - 1);
    // Each id is the depth at which its item was built, so this shows that the last item reached
    // is the right one and not just that the count fits.
    EXPECT_EQ((*node)["id"], std::to_string(depth));
}

// The export must return an error and no document. Writing null or leaving the member out would
// hide a broken measurement from the reader.
TEST(ReportExport, AValueWithoutAJsonFormFailsTheWholeDocument) {
    for (double seconds : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SystemDataReport report = minimalReport();
        // The summary is optional and has to exist before its member can be set.
        report.extentAnalysis = ExtentAnalysisSummary{};
        report.extentAnalysis->elapsedSeconds = seconds;
        EXPECT_FALSE(SystemDataExport::json(report, Redactor("", false)).has_value());
    }
    SystemDataReport report = minimalReport();
    // About 31.7 million years after 1970, far beyond the four-digit years that the date format
    // can write.
    report.createdAt = Date::fromSecondsSince1970(1e15);
    EXPECT_FALSE(SystemDataExport::json(report, Redactor("", false)).has_value());
}

TEST(ReportExport, ATextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    SystemDataReport report = minimalReport();
    // E9 is an accented e in Latin-1, but in UTF-8 it starts a three-byte character that never
    // comes, so it is replaced by U+FFFD, whose bytes are EF BF BD. One bad file name thus does
    // not make the export fail. The escape stands last in the literal because a hex escape
    // swallows any hex digits after it.
    report.problems = {std::string("cannot read /tmp/caf\xe9")};
    EXPECT_EQ(exported(report)["problems"][0], "cannot read /tmp/caf\xef\xbf\xbd");
}

// MARK: - Golden documents

std::optional<std::string> programOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    // Without a PATH the two usual folders are searched.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + std::string(name);
        // Empty entries of the PATH are passed over, and the first match wins, as it does in a
        // shell.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps line ends as they are, since the golden files are compared byte for byte.
    // A file that cannot be opened gives an empty string, so a missing golden document shows up as
    // a failed comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Guards the exact bytes of both exports. A deliberate change of the format needs new golden
// files, written by running with BREVANTO_UPDATE_GOLDEN set.
TEST(ExportDocuments, BothExportsOfOneReportMatchTheirGoldenDocuments) {
    const test::ExportFixture f = test::exportFixture();
    const Redactor redactor("/home/alice", true, {"alice", std::nullopt}, Platform::linux_);
    const auto report = SystemDataExport::json(f.report, redactor);
    const auto findings =
        RecoveryExport::json(RecoveryExport::build(f.report, f.providers, f.temporary, redactor));
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(findings.has_value());
    const std::string folder = BREVANTO_EXPORT_GOLDEN_DIR;
    // The pairs point to the strings held by the two results, which have to outlive the loop.
    const std::pair<const char*, const std::string*> documents[] = {{"system-data-report.json", &*report},
                                                                    {"recovery-findings.json", &*findings}};
    test::TempTree tree;
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name);
        // With the variable set, the comparison below reads back what was just written, so such a
        // run says nothing about the earlier golden files; the changed files have to be looked at
        // by hand.
        if (std::getenv("BREVANTO_UPDATE_GOLDEN"))
            std::ofstream(folder + "/" + name, std::ios::binary) << *bytes;
        EXPECT_EQ(*bytes, readFile(folder + "/" + name));
        // Slashes are to be written plainly. JSON also allows them with a backslash, and a parser
        // would not notice the difference, so the raw text is searched.
        EXPECT_EQ(bytes->find("\\/"), std::string::npos);
        EXPECT_EQ(bytes->find("alice"), std::string::npos);

        const std::string written = tree.writeFile(name, *bytes);
        const std::optional<std::string> python = programOnPath("python3");
        // The check by a second parser is left out where python3 is missing; the golden comparison
        // has already been made by then.
        if (!python)
            continue;
        const auto run = test::runProgram({*python, "-m", "json.tool", written});
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->exitStatus, 0);
        // The tool lays the document out anew, so the parsed values are compared and not the
        // bytes.
        EXPECT_EQ(Json::parse(run->output), Json::parse(*bytes));
    }
    // Keys in byte order: a capital letter before a small one.
    EXPECT_LT(report->find("\"scanStartedAt\""), report->find("\"scannedPurgeableBytes\""));
    EXPECT_NE(report->find("\"capacity\": {"), std::string::npos);
    EXPECT_NE(report->find("\"availableForOpportunisticUsage\": null"), std::string::npos);
    // The findings leave absent members out, while the report writes null inside its capacity. The
    // search covers texts too, so the fixture must not contain this word in one.
    EXPECT_EQ(findings->find("null"), std::string::npos);
}

// MARK: - Leaks

/// Every string of a document with where it stands.
void strings(const Json& j, const std::string& at, std::map<std::string, std::string>& out) {
    if (j.is_string()) {
        // The key is the path of the string, such as /groups/0/title, which tells in a failure
        // trace where a name got through.
        out[at] = j.get<std::string>();
    } else if (j.is_object()) {
        // Member names are used for the path but are not collected as texts; the caller covers
        // them by searching the raw document as well.
        for (const auto& [key, value] : j.items())
            strings(value, at + "/" + key, out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            strings(j[i], at + "/" + std::to_string(i), out);
    }
}

TEST(ExportDocuments, ARedactedDocumentNamesNeitherTheLoginNorTheHome) {
    // The account as the machine's values hold it (paths, what a tool quotes), so that it
    // reaches every value the documents hold, and every value their sentences carry.
    const std::string tell =
        "/home/alice/doc /home/bob/x /media/alice/x /run/user/1/runtime-alice \u201Calice\u201D";
    // The function ignores the text it is offered and returns the tell-tale one, so that each text
    // the fixture passes through it would give the account away.
    const test::ExportFixture f = test::exportFixture([&](std::string_view) { return tell; });
    const Account account{"alice", std::nullopt};
    const Redactor on("/home/alice", true, account, Platform::linux_);
    // Same home and same account, so the switch is the one difference between the two runs.
    const Redactor off("/home/alice", false, account, Platform::linux_);
    // The run without redaction is the control: it proves that the names do reach the documents,
    // without which the checks for their absence would mean nothing.
    for (const bool redact : {true, false}) {
        SCOPED_TRACE(redact ? "redacted" : "as it stands");
        const Redactor& r = redact ? on : off;
        const auto report = SystemDataExport::json(f.report, r);
        const auto findings =
            RecoveryExport::json(RecoveryExport::build(f.report, f.providers, f.temporary, r));
        ASSERT_TRUE(report && findings);
        for (const std::string* document : {&*report, &*findings}) {
            std::map<std::string, std::string> texts;
            strings(Json::parse(*document), "", texts);
            std::size_t tells = 0;
            for (const auto& [at, text] : texts) {
                SCOPED_TRACE(at);
                // The marks around the values never reach a document.
                EXPECT_EQ(text.find(Sentence::valueStart), std::string::npos);
                EXPECT_EQ(text.find(Sentence::valueEnd), std::string::npos);
                if (redact) {
                    EXPECT_EQ(text.find("alice"), std::string::npos);
                    EXPECT_EQ(text.find("/home/alice"), std::string::npos);
                    EXPECT_EQ(text.find("bob"), std::string::npos);
                } else {
                    EXPECT_EQ(text.find("<user>"), std::string::npos);
                    if (text.find("alice") != std::string::npos) {
                        // A text with the login in it has to hold the whole tell-tale value, so
                        // without redaction the export neither shortens nor alters it.
                        EXPECT_NE(text.find(tell), std::string::npos) << text;
                    }
                }
                // Counts the texts that carried the value, in its plain or its redacted form.
                tells += text.find("alice") != std::string::npos || text.find("<user>") != std::string::npos;
            }
            // The tell-tale text reached the document in many places, redacted or not.
            EXPECT_GT(tells, 10u);
            if (redact) {
                // The raw document is searched once more because the collected texts leave out the
                // member names.
                EXPECT_EQ(document->find("alice"), std::string::npos);
                // The redacted value has to be present as a whole, which rules out that the names
                // are missing merely because the export dropped the texts.
                EXPECT_NE(document->find("~/doc /home/<user>/x /media/<user>/x /run/user/1/runtime-<user> "
                                         "\u201C<user>\u201D"),
                          std::string::npos);
            }
        }
    }
}

// Uses the overloads that take a home and look up the account themselves, so finding the login and
// resolving the link are tested together with the redaction.
TEST(ExportDocuments, TheRunningAccountAndAHomeBehindALinkLeaveBothDocuments) {
    test::TempTree tree;
    // The unusual folder name cannot appear in a document by chance, so finding it would mean that
    // the resolved home got through.
    const std::string real = tree.makeDirectory("real/home-w73");
    const std::string home = tree.makeSymlink("link-home", real);
    const std::string login = SystemDataExport::Account::current(RawPath(home)).loginName;
    ASSERT_FALSE(login.empty());
    // Holds the home in both spellings, through the link and resolved, and the login as part of a
    // word with a hyphen.
    const std::string tell = home + "/a " + real + "/b /run/user/1/runtime-" + login;
    const test::ExportFixture f = test::exportFixture([&](std::string_view) { return tell; });
    const auto report = SystemDataExport::json(f.report, RawPath(home), true);
    const auto findings =
        RecoveryExport::json(RecoveryExport::build(f.report, f.providers, f.temporary, RawPath(home), true));
    ASSERT_TRUE(report && findings);
    for (const std::string* document : {&*report, &*findings}) {
        EXPECT_EQ(document->find(tree.root()), std::string::npos);
        EXPECT_EQ(document->find("home-w73"), std::string::npos);
        // The login is searched for together with its prefix, since the name of whoever runs the
        // tests, for example root, may also be an ordinary word of the document.
        EXPECT_EQ(document->find("runtime-" + login), std::string::npos);
        // Both spellings end as the same tilde, so a reader cannot tell that the home is behind a
        // link.
        EXPECT_NE(document->find("~/a ~/b /run/user/1/runtime-<user>"), std::string::npos);
    }
    const auto plainReport = SystemDataExport::json(f.report, RawPath(home), false);
    ASSERT_TRUE(plainReport.has_value());
    // The control for this test: without redaction the value stands in the report unchanged, so
    // its absence above is the redactor's doing.
    EXPECT_NE(plainReport->find(tell), std::string::npos);
}

} // namespace
} // namespace brevanto
