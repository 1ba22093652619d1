/*
 * Checks, from tables of paths and expected sentences, what the cleanup policy refuses to move and
 * what it lets go. A row gives a root, the names below it and the kind of root; check() joins them
 * into a ScopedLocation, calls evaluate() and compares the exact denial text. The table tests use
 * fixed macOS and Linux rules, while the forUser() tests derive the policy from a home, an
 * environment function and, in two of them, real links in a temporary tree. The rest pin the
 * holdsProtected flag, mayHold(), table sizes, name folding and verdict hashing. The tests share
 * nothing but the sentence constants, so their order does not matter.
 */
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace brevanto;

namespace {

using Kind = AuthorizedRoot::Kind;

// One expectation. The object kind comes last and has a default, so a row may stop after the
// verdict. The root is a borrowed pointer: a caller that passes c_str() must keep its string alive
// until check() returns.
struct Row {
    Kind kind;
    const char* root;
    std::vector<std::string> components;
    const char* verdict; // nullptr: allowed
    // What the item is on disk, when the caller knows it. Without it the policy has only names to
    // go by: an application bundle's path is allowed with no kind or with directory, and refused
    // with file or symlink.
    std::optional<NodeKind> objectKind = std::nullopt;
};

// Runs all rows against one policy. The checks are EXPECT and not ASSERT, so one failing row does
// not hide the results of those after it, and the streamed path tells which row failed, since they
// all share the same source line.
void check(const ProtectedPathPolicy& policy, const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        ScopedLocation location{RawPath(row.root), row.components};
        PolicyVerdict verdict = policy.evaluate(location, row.kind, row.objectKind);
        std::string where = location.path().displayString();
        // A refusal is compared as a whole optional: an allowed verdict fails such a row just as a
        // refusal for another reason does. That makes the rows test which rule wins, and not only
        // that something was refused.
        if (row.verdict)
            EXPECT_EQ(verdict.deniedReason, std::optional<std::string>(row.verdict)) << where;
        else
            EXPECT_TRUE(verdict.isAllowed()) << where << ": " << verdict.deniedReason.value_or("");
    }
}

// The sentences are matched word for word, so rewording one in the policy means changing it here
// too. Those that differ between the platforms are kept apart: DarwinTable declares its own texts
// that name macOS, while trash and systemArea are the Linux wordings.
const char* notPlain = "The path is not a plain absolute path.";
const char* own = "It holds Brevanto's own records.";
const char* standard = "It is a standard folder of your account; select items inside it instead.";
const char* holdsStandard = "It holds a standard folder of your account; select items inside it instead.";
const char* snapManaged = "Snap manages this folder; only items inside it can be moved.";
const char* namesStandard = "It names the standard folders of your account.";
const char* credentials = "It holds credentials or keys.";
const char* managedByApp = "It is a library, keychain or backup that must be managed by its own app.";
const char* developer = "It is a folder developer tools rely on; select items inside it instead.";
const char* backups = "It holds device backups, contacts, call history or synced data.";
const char* whole = "Only whole application bundles can be removed from Applications.";
const char* notBundle = "It is not an application bundle (a link or a file).";
const char* inside = "It is inside another application; remove the application instead.";
const char* startup = "The startup disk itself is never changed.";
const char* trash = "The system manages it (Trash or backups).";
const char* systemArea = "It is part of the system or shared by every user.";

} // namespace

// Passes the macOS table explicitly, so these rules are tested although the running table is the
// Linux one. Nothing is read from disk for the rows: the paths are plain text, and the object kind
// is given by the row where it matters.
TEST(ProtectedPathPolicy, DarwinTable) {
    const char* home = "/Users/ann";
    const char* macOS = "It belongs to macOS.";
    const char* library = "macOS or your accounts depend on this part of the Library folder.";
    const char* managed = "macOS manages it (Trash, Spotlight, versions or backups).";
    const char* system = "It is part of macOS or shared by every user.";
    // The one folder of own records lies four levels below the home. It decides the verdict for
    // itself, for what is inside it and for each folder above it up to the home, which is why
    // Library and Library/Application Support are expected to answer with the own-records
    // sentence.
    ProtectedPathPolicy policy({RawPath("/Users/ann/Library/Application Support/Brevanto/Cleanup")},
                               PolicyTable::darwin());
    // Depth decides much here. Library/Caches is refused, its child com.example.app may go, and
    // com.apple.Safari beside it may not. Names are compared folded, so mobileSYNC counts as
    // MobileSync, but "Desktop\xff" folds to "desktop?" and is no standard folder. The .config and
    // .docker folders are allowed although credentials inside them are refused; the Linux table
    // refuses both. Under Applications a bundle may go, directly or inside Utilities, but neither
    // its Contents nor a bundle nested in another.
    check(policy,
          {
              {Kind::home, home, {}, notPlain},
              {Kind::home, home, {"a", ".."}, notPlain},
              {Kind::home, "Users/ann", {"a"}, notPlain},
              {Kind::home, home, {"Documents"}, standard},
              {Kind::home, home, {"Documents", "report.pdf"}, nullptr},
              {Kind::home, home, {"Library"}, own}, // it holds the journal
              {Kind::home, home, {"Library", "Caches"}, library},
              {Kind::home, home, {"Library", "Caches", "com.example.app"}, nullptr},
              {Kind::home, home, {"Library", "Caches", "com.apple.Safari"}, macOS},
              {Kind::home, home, {"Library", "Developer", "Xcode", "DerivedData"}, developer},
              {Kind::home, home, {"Library", "Developer", "Xcode", "DerivedData", "App-abc"}, nullptr},
              {Kind::home, home, {"Library", "Developer"}, library},
              {Kind::home, home, {"Library", "Preferences", "ByHost"}, macOS},
              {Kind::home, home, {"Library", "Preferences", "ByHost", "com.apple.x.plist"}, macOS},
              {Kind::home, home, {"Library", "Preferences", "com.example.plist"}, nullptr},
              {Kind::home, home, {"Library", "Application Support", "MobileSync"}, backups},
              {Kind::home, home, {"Library", "Application Support", "mobileSYNC", "Backup"}, backups},
              {Kind::home, home, {"Library", "Application Support", "Tool"}, nullptr},
              {Kind::home, home, {".config"}, nullptr},
              {Kind::home, home, {".docker"}, nullptr},
              {Kind::home, home, {".config", "gh"}, credentials},
              {Kind::home, home, {".config", "gh", "hosts.yml"}, credentials},
              {Kind::home, home, {".docker", "config.json"}, credentials},
              {Kind::home, home, {".ssh", "id_ed25519"}, credentials},
              {Kind::home, home, {"Pictures", "Trip.photoslibrary"}, managedByApp},
              {Kind::home, home, {"Pictures", "Trip.photoslibrary", "database"}, managedByApp},
              {Kind::home, home, {"Disk", "BACKUPS.BACKUPDB"}, managed},
              {Kind::home, home, {"Desktop\xff"}, nullptr},
              // Own records come before every other test.
              {Kind::home, home, {"Library", "Application Support"}, own},
              {Kind::home, home, {"Library", "Application Support", "Brevanto", "Cleanup"}, own},
              {Kind::home, home, {"Library", "Application Support", "Brevanto", "Cleanup", "a.jsonl"}, own},
              {Kind::applications, "/Applications", {"Tool.app"}, nullptr, NodeKind::directory},
              {Kind::applications, "/Applications", {"Tool.app"}, nullptr},
              {Kind::applications, "/Applications", {"Tool.app"}, notBundle, NodeKind::file},
              {Kind::applications, "/Applications", {"Tool.app"}, notBundle, NodeKind::symlink},
              {Kind::applications, "/Applications", {"Utilities", "Tool.app"}, nullptr},
              {Kind::applications, "/Applications", {"Tool.app", "Contents"}, whole},
              {Kind::applications, "/Applications", {"Utilities"}, whole},
              {Kind::applications, "/Applications", {"A.app", "B.app"}, inside},
              {Kind::fixture, "/private/var/folders/xy/BrevantoFixtures/f", {"x"}, nullptr},
              {Kind::fixture, "/private/var/folders/xy/BrevantoFixtures/f", {".brevanto-fixture"}, managed},
              {Kind::home, "/Volumes/Disk/ann", {"x"}, system},
              {Kind::home, "/Library/ann", {"x"}, system},
              {Kind::home, "/", {"tmp"}, startup},
          });
    // The same Library path with no own records given. It now falls through to the standard-folder
    // rule, which shows that the own-records verdict above came from the constructor's list and
    // hid this one.
    check(ProtectedPathPolicy({}, PolicyTable::darwin()), {{Kind::home, home, {"Library"}, standard}});
}

// Gives no table, so the policy uses its default one; TablesAndVersions checks that this has the
// version of the running table and that the running table is the Linux one.
TEST(ProtectedPathPolicy, LinuxTable) {
    const char* home = "/home/ann";
    const char* system = systemArea;
    // The added folders cover four cases: a direct child of the home, a nested folder, the home
    // itself and a folder outside it. The last two must not spread a refusal over the home, which
    // the allowed rows such as .cache/x would reveal.
    ProtectedPathPolicy policy =
        ProtectedPathPolicy({RawPath("/home/ann/.local/share/Brevanto/Cleanup")})
            .withStandardFolders(RawPath(home),
                                 {RawPath("/home/ann/Bilder"), RawPath("/home/ann/Media/Musik"),
                                  RawPath("/home/ann"), RawPath("/srv/x")});
    // Media is not in the list but holds Media/Musik, so it gets the "holds" sentence, Media/Musik
    // the plain one, and both a.flac inside it and its sibling Filme are allowed. The .config
    // folder holds credentials as well as own records, and the own-records reason wins. The root
    // kind matters too: .Trash-1000 below /media/usb is refused as trash for a fixture, but as a
    // system area for a home. Roots with "." or ".." are refused as not plain and are not resolved
    // first.
    check(policy, {
                      {Kind::home, home, {".cache", "x"}, nullptr},
                      {Kind::home, home, {".cache"}, nullptr},
                      {Kind::home, home, {".local", "share", "Trash"}, trash},
                      {Kind::home, home, {".local", "share", "Trash", "files", "x"}, trash},
                      {Kind::home, home, {"usb", ".Trash-1000", "files"}, trash},
                      {Kind::home, home, {"usb", ".Trash", "1000"}, trash},
                      {Kind::fixture, "/media/usb", {".Trash-1000"}, trash},
                      {Kind::home, "/media/usb", {".Trash-1000"}, system},
                      {Kind::home, home, {".local", "share", "keyrings", "login.keyring"}, credentials},
                      {Kind::home, home, {".local", "share", "keyrings"}, credentials},
                      {Kind::home, home, {".local", "share", "kwalletd"}, credentials},
                      {Kind::home, home, {".local", "share", "kwalletd", "kdewallet.kwl"}, credentials},
                      {Kind::home, home, {".pki", "nssdb"}, credentials},
                      {Kind::home, home, {".ssh"}, credentials},
                      {Kind::home, home, {".local", "share", "applications", "x.desktop"}, nullptr},
                      // Brevanto's own folders and those that hold them, even without own data given.
                      {Kind::home, home, {".local"}, own},
                      {Kind::home, home, {".local", "share"}, own},
                      {Kind::home, home, {".local", "share", "Brevanto", "Index", "index.sqlite"}, own},
                      {Kind::home, home, {".config", "Brevanto"}, own},
                      {Kind::home, home, {".config"}, own},
                      {Kind::home, home, {".config", "gh"}, credentials},
                      {Kind::home, home, {".config", "Code", "Cache"}, nullptr},
                      {Kind::home, home, {"Videos"}, standard},
                      {Kind::home, home, {"Templates"}, standard},
                      {Kind::home, home, {"Documents"}, standard},
                      {Kind::home, home, {"Bilder"}, standard},
                      {Kind::home, home, {"BILDER"}, standard},
                      {Kind::home, home, {"Bilder", "x.jpg"}, nullptr},
                      {Kind::home, home, {"Media"}, holdsStandard},
                      {Kind::home, home, {"Media", "Musik"}, standard},
                      {Kind::home, home, {"Media", "Musik", "a.flac"}, nullptr},
                      {Kind::home, home, {"Media", "Filme"}, nullptr},
                      {Kind::home, home, {"x.keychain-db"}, managedByApp},
                      // Without the user's home known, a home in /var is judged as /var.
                      {Kind::home, "/var/home/ann", {"x"}, system},
                      {Kind::home, "/lib64/x", {"y"}, system},
                      {Kind::home, "/usr/local/ann", {"y"}, system},
                      {Kind::home, "/run/user/1000", {"y"}, system},
                      {Kind::home, "/mnt/data", {"y"}, system},
                      {Kind::home, "/home/ann/../../etc", {"passwd"}, notPlain},
                      {Kind::home, "/home/./ann", {"x"}, notPlain},
                      {Kind::home, "/", {"tmp"}, startup},
                  });
}

// The rows work in groups: the store itself, the folder that holds it, and a neighbour that must
// stay allowed. The allowed rows guard against a rule that is too wide, for it would pass the
// refusals while blocking cleanup of ordinary caches.
TEST(ProtectedPathPolicy, LinuxCredentialStores) {
    // The well-known stores of Linux tools, browsers, mail clients and wallets; where they
    // lie in a folder beside rebuildable things, that folder is refused whole and the
    // rebuildable things inside it stay offered.
    const char* home = "/home/ann";
    // Built with no own records and no added standard folders, so the refusals below rest on the
    // built-in rules alone.
    const ProtectedPathPolicy policy;
    // A folder on the way to a store is refused and its other children are not: Default/Network is
    // refused for its Cookies, while Default/Network/Reporting may go. "Default" and "Profile 1"
    // both fit the profile position, which spans exactly one name, so Default/Backup/Login Data
    // does not match. Inside a snap the rules start again below its third level:
    // snap/firefox/4173/.mozilla is judged like .mozilla in the home. There .local is refused for
    // credentials, whereas in the real home it is refused for own records. File names alone mean
    // nothing elsewhere: Projects/cookies is allowed.
    check(
        policy,
        {
            {Kind::home, home, {".cargo"}, credentials},
            {Kind::home, home, {".cargo", "credentials.toml"}, credentials},
            {Kind::home, home, {".cargo", "credentials"}, credentials},
            {Kind::home, home, {".cargo", "registry", "cache", "index.crates.io-1"}, nullptr},
            {Kind::home, home, {".cargo", "registry"}, nullptr},
            {Kind::home, home, {".docker"}, credentials},
            {Kind::home, home, {".docker", "config.json"}, credentials},
            {Kind::home, home, {".docker", "buildx"}, nullptr},
            {Kind::home, home, {".mozilla"}, credentials},
            {Kind::home, home, {".mozilla", "firefox", "abc.default-release", "key4.db"}, credentials},
            {Kind::home, home, {".thunderbird", "x.default", "logins.json"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Default"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Profile 1", "Login Data"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Default", "Network", "Cookies"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Default", "Network"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Local State"}, credentials},
            {Kind::home, home, {".config", "google-chrome", "Default", "GPUCache"}, nullptr},
            {Kind::home, home, {".config", "google-chrome", "Default", "Network", "Reporting"}, nullptr},
            {Kind::home,
             home,
             {".config", "BraveSoftware", "Brave-Browser", "Default", "Web Data"},
             credentials},
            {Kind::home, home, {".config", "BraveSoftware"}, credentials},
            {Kind::home, home, {".config", "chromium", "Default", "DawnCache"}, nullptr},
            {Kind::home, home, {".config", "Slack"}, credentials},
            {Kind::home, home, {".config", "Slack", "Cookies"}, credentials},
            {Kind::home, home, {".config", "discord", "Local Storage", "leveldb"}, credentials},
            {Kind::home, home, {".config", "Slack", "Cache"}, nullptr},
            {Kind::home, home, {".config", "Code", "CachedData"}, nullptr},
            {Kind::home, home, {".m2"}, credentials},
            {Kind::home, home, {".m2", "settings.xml"}, credentials},
            {Kind::home, home, {".m2", "repository"}, nullptr},
            {Kind::home, home, {".gradle", "gradle.properties"}, credentials},
            {Kind::home, home, {".gradle", "caches"}, nullptr},
            {Kind::home, home, {".config", "git", "credentials"}, credentials},
            {Kind::home, home, {".config", "git", "ignore"}, nullptr},
            {Kind::home, home, {".config", "rclone", "rclone.conf"}, credentials},
            {Kind::home, home, {".config", "containers", "auth.json"}, credentials},
            {Kind::home, home, {".config", "containers", "storage.conf"}, nullptr},
            {Kind::home, home, {".bitcoin"}, credentials},
            {Kind::home, home, {".bitcoin", "blocks"}, nullptr},
            {Kind::home, home, {".pgpass"}, credentials},
            {Kind::home, home, {".gnome2", "keyrings", "login.keyring"}, credentials},
            {Kind::home, home, {".kde", "share", "apps", "kwallet"}, credentials},
            {Kind::home, home, {".kde", "share", "apps", "okular"}, nullptr},
            {Kind::home, home, {".var", "app", "org.mozilla.firefox", ".mozilla"}, credentials},
            {Kind::home, home, {".var", "app", "org.mozilla.firefox", "cache"}, nullptr},
            {Kind::home, home, {".var", "app", "com.google.Chrome", "config", "google-chrome"}, credentials},
            {Kind::home,
             home,
             {".var", "app", "com.google.Chrome", "config", "google-chrome", "x"},
             credentials},
            // An application's folder is judged by what it holds on disk, not by its name.
            {Kind::home, home, {".var", "app", "org.mozilla.firefox"}, nullptr},
            {Kind::home, home, {".var", "app"}, nullptr},
            // Inside it, the home's rows in the folder's own names.
            {Kind::home,
             home,
             {".var", "app", "org.gnome.Maps", "data", "keyrings", "x.keyring"},
             credentials},
            {Kind::home, home, {".var", "app", "org.gnome.Maps", "data"}, credentials},
            {Kind::home, home, {".var", "app", "org.gnome.Maps", "data", "maps"}, nullptr},
            {Kind::home,
             home,
             {".var", "app", "org.signal.Signal", "config", "Signal", "config.json"},
             credentials},
            {Kind::home, home, {".var", "app", "org.x.Y", ".ssh"}, credentials},
            // Each folder of a snap stands for its home; ~/snap itself is never moved whole.
            {Kind::home, home, {"snap"}, snapManaged},
            {Kind::home, home, {"snap", "firefox"}, nullptr},
            {Kind::home, home, {"snap", "firefox", "common"}, nullptr},
            {Kind::home, home, {"snap", "firefox", "common", ".mozilla"}, credentials},
            {Kind::home,
             home,
             {"snap", "firefox", "common", ".mozilla", "firefox", "x.default", "logins.json"},
             credentials},
            {Kind::home, home, {"snap", "firefox", "common", ".cache", "mozilla"}, nullptr},
            {Kind::home, home, {"snap", "firefox", "4173", ".mozilla"}, credentials},
            {Kind::home, home, {"snap", "chromium", "common", "chromium"}, credentials},
            {Kind::home,
             home,
             {"snap", "chromium", "common", "chromium", "Default", "Login Data"},
             credentials},
            {Kind::home, home, {"snap", "chromium", "common", "chromium", "Default", "GPUCache"}, nullptr},
            {Kind::home,
             home,
             {"snap", "chromium", "2345", ".config", "chromium", "Local State"},
             credentials},
            {Kind::home, home, {"snap", "code", "current", ".ssh", "id_ed25519"}, credentials},
            {Kind::home, home, {"snap", "x", "common", ".local"}, credentials},
            {Kind::home,
             home,
             {"snap", "x", "common", ".local", "share", "keyrings", "a.keyring"},
             credentials},
            {Kind::home, home, {"snap", "signal-desktop", "current", ".config", "Signal"}, credentials},
            {Kind::home, home, {"snap", "x", "common", "notes"}, nullptr},
            // Wallets, messengers, password stores and the key stores of other desktops.
            {Kind::home, home, {".ethereum"}, credentials},
            {Kind::home, home, {".ethereum", "keystore"}, credentials},
            {Kind::home, home, {".ethereum", "keystore", "UTC--2024"}, credentials},
            {Kind::home, home, {".ethereum", "geth", "chaindata"}, nullptr},
            {Kind::home, home, {".config", "Signal"}, credentials},
            {Kind::home, home, {".config", "Signal", "config.json"}, credentials},
            {Kind::home, home, {".password-store"}, credentials},
            {Kind::home, home, {".password-store", "a.gpg"}, credentials},
            {Kind::home, home, {".local", "share", "password-store", "b.gpg"}, credentials},
            {Kind::home, home, {".gnome2"}, credentials},
            {Kind::home, home, {".trinity", "share", "apps", "kwallet"}, credentials},
            {Kind::home, home, {".config", "user-dirs.dirs"}, namesStandard},
            // A profile stands for one folder's name, not for several.
            {Kind::home, home, {".config", "google-chrome", "Default", "Backup", "Login Data"}, nullptr},
            {Kind::home, home, {"Projects", "cookies"}, nullptr},
        });
}

TEST(ProtectedPathPolicy, FoldersRefusedOnlyForWhatTheyHold) {
    // Such a folder is never moved whole, but the items beside what it holds may go; a
    // protected place itself, and what lies inside it, never.
    ProtectedPathPolicy policy =
        ProtectedPathPolicy().withStandardFolders(RawPath("/home/ann"), {RawPath("/home/ann/Media/Films")});
    // All of these paths are refused; what differs is the flag beside the reason. With it a caller
    // can tell a folder whose other contents may still be offered from one that is closed
    // altogether.
    struct Case {
        std::vector<std::string> components;
        // Expected holdsProtected. True for .cargo, which is refused only for the credentials in
        // it, and false for .cargo/credentials.toml, which is such a credential. Media is true
        // because the policy above was given Media/Films, and Media/Films itself is false.
        bool holds;
    } cases[] = {
        {{".config"}, true},
        {{".cargo"}, true},
        {{"snap"}, true},
        {{"Media"}, true},
        {{".ethereum"}, true},
        {{"snap", "chromium", "common", "chromium"}, true},
        {{".config", "google-chrome", "Default"}, true},
        {{".cargo", "credentials.toml"}, false},
        {{"Documents"}, false},
        {{"Media", "Films"}, false},
        {{".ssh"}, false},
        {{"snap", "firefox", "common", ".mozilla"}, false},
        {{".config", "Signal"}, false},
    };
    // The messages use components.back(), so a case needs at least one component: back() on an
    // empty vector is undefined.
    for (const Case& c : cases) {
        // The object kind is left out, so the verdict and its flag follow from the names alone.
        PolicyVerdict verdict =
            policy.evaluate(ScopedLocation{RawPath("/home/ann"), c.components}, Kind::home);
        EXPECT_FALSE(verdict.isAllowed()) << c.components.back();
        EXPECT_EQ(verdict.holdsProtected, c.holds) << c.components.back();
    }
    // Where only a look inside can tell: an application's folder and those on its way.
    for (const std::vector<std::string>& components : std::vector<std::vector<std::string>>{
             {".var"}, {".var", "app", "org.x"}, {"snap", "x"}, {"snap", "x", "common"}})
        EXPECT_TRUE(policy.mayHold(ScopedLocation{RawPath("/home/ann"), components}, Kind::home))
            << components.back();
    // The counterexamples lie just past the folder that stands for a home, or nowhere near one.
    // snap/x/common may hold something protected, but snap/x/common/y is an ordinary name below
    // it. This answer is separate from evaluate(), which allows paths such as snap/firefox/common
    // by name; a caller that moves whole folders needs both.
    for (const std::vector<std::string>& components : std::vector<std::vector<std::string>>{
             {".var", "app", "org.x", "cache"}, {"snap", "x", "common", "y"}, {"Projects"}})
        EXPECT_FALSE(policy.mayHold(ScopedLocation{RawPath("/home/ann"), components}, Kind::home))
            << components.back();
    // The kind of root counts here as well: below a fixture a folder called snap has no special
    // meaning, so no look inside is asked for.
    EXPECT_FALSE(policy.mayHold(ScopedLocation{RawPath("/f"), {"snap"}}, Kind::fixture));

    // A standard folder that holds Brevanto's records is refused for them, and stays whole.
    ProtectedPathPolicy keptInDocuments({RawPath("/home/ann/Documents/Brevanto/index.sqlite")});
    // Both folders give the same reason but not the same flag. Documents is a standard folder in
    // its own right, so the flag stays false even though the records were the reason given. The
    // .local folder is refused only for what it holds, so it is true.
    for (const char* folder : {"Documents", ".local"}) {
        PolicyVerdict verdict =
            keptInDocuments.evaluate(ScopedLocation{RawPath("/home/ann"), {folder}}, Kind::home);
        EXPECT_EQ(verdict.deniedReason, std::optional<std::string>(own)) << folder;
        // The string_view makes this a comparison of characters. Comparing the two char pointers
        // directly would compare addresses.
        EXPECT_EQ(verdict.holdsProtected, std::string_view(folder) == ".local") << folder;
    }
}

// Pins the tables' identity and size. Adding or dropping an entry fails a count here, which makes
// an accidental change visible; the version numbers are separate literals and do not follow the
// counts by themselves.
TEST(ProtectedPathPolicy, TablesAndVersions) {
    EXPECT_EQ(PolicyTable::darwin().version, 2);
    EXPECT_EQ(PolicyTable::linuxTable().version, 6);
    // Compares addresses, so running() must return the Linux table object itself and not an equal
    // copy. This ties the test to a Linux build.
    EXPECT_EQ(&PolicyTable::running(), &PolicyTable::linuxTable());
    // The policy's static version, the running table's version and that of a default policy's
    // table must agree, or a version stored or shown through one of them would not describe the
    // rules in use.
    EXPECT_EQ(ProtectedPathPolicy::version, PolicyTable::running().version);
    EXPECT_EQ(ProtectedPathPolicy().table().version, ProtectedPathPolicy::version);
    // The same name is written out in the fixture rows of DarwinTable, where an item so called is
    // refused. Changing the marker means changing it in both places.
    EXPECT_EQ(ProtectedPathPolicy::fixtureMarker, ".brevanto-fixture");
    const PolicyTable& d = PolicyTable::darwin();
    // The counts carry a u suffix because size() is unsigned; a plain int literal would bring a
    // signed and unsigned comparison into the macro.
    EXPECT_EQ(d.protectedSuffixes.size(), 9u);
    EXPECT_EQ(d.systemPrefixes.size(), 12u);
    EXPECT_EQ(d.protectedNames.size(), 9u);
    EXPECT_EQ(d.standardFolders.size(), 10u);
    EXPECT_EQ(d.credentialFolders.size(), 11u);
    EXPECT_EQ(d.libraryAllowList.size(), 10u);
    EXPECT_EQ(d.libraryDeepAllowList.size(), 6u);
    EXPECT_EQ(d.applicationSupportDenyList.size(), 9u);
    // Every text that names macOS has a Linux sentence that does not.
    for (const auto& row : policyTexts)
        EXPECT_EQ(std::string(row.linuxText).find("macOS"), std::string::npos) << row.darwinText;
}

// Folding is what lets differently written names meet the same rule: letters are lower-cased and
// accented letters split into base letter and combining mark. "Caf\xc3\xa9" and "CAF\xc3\x89" both
// end as "cafe\xcc\x81", so either spelling matches, while plain "cafe" stays a different name.
TEST(ProtectedPathPolicy, Fold) {
    struct Case {
        std::string name;
        std::string folded;
    } cases[] = {
        {"Library", "library"},
        {"BACKUPS.BACKUPDB", "backups.backupdb"},
        {"Caf\xc3\xa9", "cafe\xcc\x81"},   // é decomposed, the accent kept apart
        {"CAF\xc3\x89", "cafe\xcc\x81"},   // É lower-cased too
        {"\xc3\x84pfel", "a\xcc\x88pfel"}, // Ä
        {"D\xe9sktop", "d?sktop"},         // Latin-1 bytes are not UTF-8
        {std::string("A\xff\x80Z"), "a??z"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProtectedPathPolicy::fold(c.name), c.folded) << c.name;
}

// No environment function is passed here, unlike in the other forUser() tests, so the outcome may
// depend on the machine. The test therefore asserts only two things: Documents is refused, and an
// item in .cache is still allowed.
TEST(ProtectedPathPolicy, ForUserReadsTheDesktopsFolders) {
    // Only adds refusals: whatever the machine's own user-dirs.dirs says, these hold.
    ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(RawPath("/home/nobody-here"), {});
    EXPECT_FALSE(
        policy.evaluate(ScopedLocation{RawPath("/home/nobody-here"), {"Documents"}}, Kind::home).isAllowed());
    EXPECT_TRUE(policy.evaluate(ScopedLocation{RawPath("/home/nobody-here"), {".cache", "x"}}, Kind::home)
                    .isAllowed());
}

// The first forUser() test with a controlled environment. An XDG folder that was moved must be
// protected in its new place while the default place stays protected too, since older data may
// still lie there.
TEST(ProtectedPathPolicy, ForUserProtectsTheXdgFoldersWhereTheEnvironmentPutsThem) {
    // With XDG_DATA_HOME at /home/ann/a/b, a/b/Trash/info is refused as trash, and /home/ann/a as
    // own records, because a/b would hold the records folder and that reason comes first. A value
    // outside the home, such as /srv/ann/share, must not be mistaken for a folder of the same name
    // inside it, so /home/ann/share/Trash/info is allowed. A relative value such as "data" is not
    // applied to the home, and the default places still hold.
    struct Case {
        const char* dataHome; // XDG_DATA_HOME; nullptr: unset
        const char* configHome;
        const char* path;
        const char* verdict; // nullptr: allowed
        // The default suits the ordinary cases; those at the end set it to a home below /var.
        // There the home's own files are allowed, while /var/lib/x and the neighbouring home
        // /var/home/x remain system areas.
        const char* home = "/home/ann";
    } cases[] = {
        // The default folders.
        {nullptr, nullptr, "/home/ann/.local/share/Trash", trash},
        {nullptr, nullptr, "/home/ann/.local/share/Trash/info", trash},
        {nullptr, nullptr, "/home/ann/.local/share/Trash/files/x", trash},
        {nullptr, nullptr, "/home/ann/.local/share/keyrings", credentials},
        {nullptr, nullptr, "/home/ann/.local/share/kwalletd", credentials},
        {nullptr, nullptr, "/home/ann/.local/share/kwalletd/kdewallet.kwl", credentials},
        {nullptr, nullptr, "/home/ann/.local/share/Brevanto/History/history.sqlite", own},
        {nullptr, nullptr, "/home/ann/.config/Brevanto/Brevanto.conf", own},
        {nullptr, nullptr, "/home/ann/.local/share/recently-used.xbel", nullptr},
        {nullptr, nullptr, "/home/ann/.config/app.conf", nullptr},
        {nullptr, nullptr, "/home/ann/data/Trash/info", nullptr},
        // Moved: there, and the default places still.
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/Trash", trash},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/Trash/info", trash},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/Trash/files/x", trash},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/keyrings", credentials},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/keyrings/login.keyring", credentials},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/kwalletd", credentials},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/Brevanto/History/history.sqlite", own},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/Brevanto", own},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data", own},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/cfg/Brevanto/Brevanto.conf", own},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/cfg", own},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/data/notes.txt", nullptr},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/cfg/app.conf", nullptr},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/.local/share/Trash/info", trash},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/.local/share/kwalletd", credentials},
        {"/home/ann/data", "/home/ann/cfg", "/home/ann/.config/Brevanto/Brevanto.conf", own},
        {"/home/ann/a/b", nullptr, "/home/ann/a/b/Trash/info", trash},
        {"/home/ann/a/b", nullptr, "/home/ann/a", own},
        // Outside the home, or not absolute: nothing below the home is taken for them.
        {"/srv/ann/share", "/srv/ann/config", "/home/ann/share/Trash/info", nullptr},
        {"data", "cfg", "/home/ann/data/Trash/info", nullptr},
        {"data", "cfg", "/home/ann/.local/share/Trash/info", trash},
        // A home below /var, as image-based systems keep it: the system areas stay
        // outside it.
        {nullptr, nullptr, "/var/home/u/notes.txt", nullptr, "/var/home/u"},
        {nullptr, nullptr, "/var/home/u/.local/share/Trash/info", trash, "/var/home/u"},
        {"/var/home/u/data", nullptr, "/var/home/u/data/kwalletd", credentials, "/var/home/u"},
        {nullptr, nullptr, "/var/lib/x", systemArea, "/var/home/u"},
        {nullptr, nullptr, "/var/home/x", systemArea, "/var/home/u"},
    };
    for (const auto& c : cases) {
        // The cases differ only in data, so a failure would otherwise not tell which one it was.
        // The conditionals are needed because adding a null char pointer to a std::string is
        // undefined; an unset variable therefore prints like an empty one.
        SCOPED_TRACE(std::string(c.path) + " with XDG_DATA_HOME=" + (c.dataHome ? c.dataHome : "") +
                     " XDG_CONFIG_HOME=" + (c.configHome ? c.configHome : ""));
        // Stands in for the process environment, so the result does not depend on the machine's
        // variables. Any name but the two handled here, HOME included, reads as unset.
        auto environment = [&](std::string_view name) -> std::optional<std::string> {
            const char* value = name == "XDG_DATA_HOME"     ? c.dataHome
                                : name == "XDG_CONFIG_HOME" ? c.configHome
                                                            : nullptr;
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
        const RawPath home(c.home);
        // The own-records list is empty, so the cases that expect the own-records sentence prove
        // that the policy finds those folders through the XDG locations.
        const ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(home, {}, environment);
        // Judged below the home when it lies there, as the cleanup scope does, else
        // below its own folder.
        const RawPath path(c.path);
        // For /home/ann/data/Trash/info the root is /home/ann with three names below it. For
        // /var/lib/x and the home /var/home/u it is /var/lib with the single name x. The fallback
        // to "/" serves a path that has no parent.
        const RawPath root = home.isPrefix(path) ? home : path.parent().value_or(RawPath("/"));
        auto below = root.relativeComponents(path);
        // ASSERT and not EXPECT, because the next line dereferences the optional. A failure ends
        // the whole test, including the cases not yet run.
        ASSERT_TRUE(below);
        // Copies the names into strings of their own, as ScopedLocation takes a vector of
        // std::string.
        const ScopedLocation location{root, std::vector<std::string>(below->begin(), below->end())};
        PolicyVerdict verdict = policy.evaluate(location, Kind::home);
        if (c.verdict)
            EXPECT_EQ(verdict.deniedReason, std::optional<std::string>(c.verdict));
        else
            EXPECT_TRUE(verdict.isAllowed()) << verdict.deniedReason.value_or("");
    }
}

// One folder can be reached by several spellings, and matching text alone would miss all but one.
// The policy has to refuse the path through the link and the path to its target alike.
TEST(ProtectedPathPolicy, ForUserFollowsLinksToWhereTheXdgFoldersReallyAre) {
    // The engine keeps its Trash in the data folder with links resolved, and the paths
    // it judges lie below the home as given: both spellings are refused.
    test::TempTree tree;
    // Two links are laid out: home/data leads to home/real-data, and linked-home beside the home
    // leads to the home itself. With linked-home as the user's home, the data folder given as
    // home/data is not below it as text, only once links are resolved.
    tree.makeDirectory("home/real-data");
    tree.makeSymlink("home/data", tree.path("home/real-data"));
    tree.makeSymlink("linked-home", tree.path("home"));
    // The path is relative to the home of the same case. The first three fields are std::string
    // because the tree's location is known only at run time. With home/data as data folder,
    // real-data/Trash/info is refused though the environment never names real-data, and
    // real-data/notes.txt stays allowed.
    struct Case {
        std::string home;
        std::string dataHome;
        std::string path;
        const char* verdict;
    } cases[] = {
        {tree.path("home"), tree.path("home/data"), "data/Trash/info", trash},
        {tree.path("home"), tree.path("home/data"), "real-data/Trash/info", trash},
        {tree.path("home"), tree.path("home/data"), "real-data/kwalletd", credentials},
        {tree.path("home"), tree.path("home/data"), "real-data", own},
        {tree.path("home"), tree.path("home/data"), "real-data/notes.txt", nullptr},
        {tree.path("linked-home"), tree.path("home/data"), "real-data/Trash/info", trash},
        {tree.path("linked-home"), tree.path("home/data"), "data/Brevanto/Cleanup", own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home + " " + c.path);
        // Sets only the data folder; the configuration folder reads as unset.
        auto environment = [&](std::string_view name) -> std::optional<std::string> {
            return name == "XDG_DATA_HOME" ? std::optional<std::string>(c.dataHome) : std::nullopt;
        };
        const ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(RawPath(c.home), {}, environment);
        // The relative path is wrapped in a RawPath only to split it into names: "data/Trash/info"
        // gives data, Trash and info. It is not itself judged by the policy.
        const RawPath relative(c.path);
        std::vector<std::string> components;
        for (std::string_view name : relative.components())
            components.emplace_back(name);
        // One row per case goes through check(). The root pointer comes from c.home, which
        // outlives the call.
        check(policy, {{Kind::home, c.home.c_str(), components, c.verdict}});
    }
}

// Extends link following from the XDG folders to standard folders and credential stores. A target
// may have any name, so no rule about names could catch it; the policy has to learn it from the
// link.
TEST(ProtectedPathPolicy, ForUserFollowsLinksOfStandardFoldersAndCredentials) {
    // A standard folder or a credential store reached through a link: the folder the link
    // leads to and every folder that holds it are refused, whatever their names.
    test::TempTree tree;
    // Kept as a std::string because the rows below borrow its characters through c_str().
    const std::string home = tree.makeDirectory("home");
    tree.makeDirectory("home/Real/Vids");
    // An absolute link target, whereas the Pictures link is relative and counts from the folder
    // the link lies in. Both forms must lead to the same kind of refusal.
    tree.makeSymlink("home/Videos", tree.path("home/Real/Vids"));
    tree.makeDirectory("home/Media/Pictures Archive");
    tree.makeSymlink("home/Pictures", "Media/Pictures Archive"); // relative, not in user-dirs.dirs
    // The two stores differ in kind. The .ssh folder is refused with all its contents, so
    // dotfiles/ssh/id_ed25519 is too. The .cargo folder is refused for the credentials in it, so
    // dev/cargo/registry may go. Both properties must carry over to the link's target.
    tree.makeDirectory("home/dotfiles/ssh");
    tree.makeSymlink("home/.ssh", tree.path("home/dotfiles/ssh"));
    tree.makeDirectory("home/dev/cargo/registry");
    tree.makeSymlink("home/.cargo", "dev/cargo");
    tree.makeDirectory("home/Music");
    // The text holds a literal $HOME and quotes, as this file is written by desktops. It must lie
    // in the folder that XDG_CONFIG_HOME names below, or it would not be read from there. Pictures
    // is left out, so its link has to be found without it.
    tree.writeFile("home/.config/user-dirs.dirs",
                   "XDG_VIDEOS_DIR=\"$HOME/Videos\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
    auto environment = [&](std::string_view name) -> std::optional<std::string> {
        return name == "XDG_CONFIG_HOME" ? std::optional<std::string>(tree.path("home/.config"))
                                         : std::nullopt;
    };
    const ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(RawPath(home), {}, environment);
    // The target and the folders above it up to the home are refused, their neighbours are not:
    // Real/Vids and Real are, Real/Other is not. For the standard folders the contents stay free,
    // as with clip.mp4. Several of these paths, dev/cargo/credentials.toml among them, are never
    // created in the tree, so the verdict must come from the path and not from finding the file.
    check(policy, {
                      {Kind::home, home.c_str(), {"Videos"}, standard},
                      {Kind::home, home.c_str(), {"Real", "Vids"}, standard},
                      {Kind::home, home.c_str(), {"Real"}, holdsStandard},
                      {Kind::home, home.c_str(), {"Real", "Vids", "clip.mp4"}, nullptr},
                      {Kind::home, home.c_str(), {"Real", "Other"}, nullptr},
                      {Kind::home, home.c_str(), {"Media", "Pictures Archive"}, standard},
                      {Kind::home, home.c_str(), {"Media"}, holdsStandard},
                      {Kind::home, home.c_str(), {"Media", "Pictures Archive", "a.jpg"}, nullptr},
                      {Kind::home, home.c_str(), {"Music"}, standard},
                      {Kind::home, home.c_str(), {"dotfiles", "ssh", "id_ed25519"}, credentials},
                      {Kind::home, home.c_str(), {"dotfiles", "ssh"}, credentials},
                      {Kind::home, home.c_str(), {"dotfiles"}, credentials},
                      {Kind::home, home.c_str(), {"dev", "cargo", "credentials.toml"}, credentials},
                      {Kind::home, home.c_str(), {"dev", "cargo"}, credentials},
                      {Kind::home, home.c_str(), {"dev"}, credentials},
                      {Kind::home, home.c_str(), {"dev", "cargo", "registry"}, nullptr},
                      {Kind::home, home.c_str(), {"dev", "other"}, nullptr},
                  });
}

// Equal verdicts must hash alike, or an unordered_set could keep both.
TEST(PolicyVerdict, EqualityAndHashing) {
    std::unordered_set<PolicyVerdict> set{PolicyVerdict::allowed(), PolicyVerdict::denied("a"),
                                          PolicyVerdict::denied("b"), PolicyVerdict::denied("a")};
    // Four verdicts go in and "a" comes twice, so three remain: allowed, denied "a" and denied
    // "b". A hash or comparison that ignored the reason text in equality would give two.
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(PolicyVerdict::allowed().isAllowed());
    EXPECT_FALSE(PolicyVerdict::denied("a").isAllowed());
}
