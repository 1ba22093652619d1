#include "CleanupEngine/PolicyTables.h"

#include <initializer_list>

namespace brevanto {

std::string_view PolicyTable::text(PolicyReason reason) const {
    for (const auto& row : policyTexts)
        if (row.reason == reason)
            return linuxTexts ? row.linuxText : row.darwinText;
    return policyTexts[0].darwinText;
}

namespace {

PolicyTable darwinTable() {
    PolicyTable t;
    t.version = 2;
    t.systemPrefixes = {{"System"},  {"usr"},     {"bin"}, {"sbin"},  {"etc"}, {"var"},
                        {"private"}, {"Library"}, {"dev"}, {"cores"}, {"opt"}, {"Volumes"}};
    t.applicationsRoot = {"Applications"};
    t.protectedNames = {".trash",
                        ".trashes",
                        ".spotlight-v100",
                        ".fseventsd",
                        ".documentrevisions-v100",
                        ".temporaryitems",
                        ".mobilebackups",
                        "backups.backupdb",
                        ".brevanto-fixture"};
    t.protectedSuffixes = {".photoslibrary", ".photolibrary", ".migratedphotolibrary",
                           ".aplibrary",     ".musiclibrary", ".tvlibrary",
                           ".keychain",      ".keychain-db",  ".backupbundle"};
    t.standardFolders = {"desktop",  "documents", "downloads", "movies",       "music",
                         "pictures", "public",    "library",   "applications", "sites"};
    t.credentialFolders = {".ssh",   ".gnupg",           ".aws",   ".azure",  ".kube",    ".password-store",
                           ".netrc", ".git-credentials", ".npmrc", ".pypirc", ".keychain"};
    t.configCredentialTools = {"gh", "gcloud"};
    t.libraryAllowList = {
        "application support", "caches", "containers", "application scripts", "saved application state",
        "httpstorages",        "webkit", "logs",       "preferences",         "launchagents"};
    t.libraryDeepAllowList = {
        {"developer", "xcode", "deriveddata"},         {"developer", "xcode", "ios devicesupport"},
        {"developer", "xcode", "macos devicesupport"}, {"developer", "xcode", "watchos devicesupport"},
        {"developer", "coresimulator", "caches"},      {"developer", "xcode", "documentationcache"},
    };
    t.applicationSupportDenyList = {"mobilesync", "addressbook",  "callhistorydb", "callhistorytransactions",
                                    "knowledge",  "fileprovider", "clouddocs",     "icloud",
                                    "brevanto"};
    return t;
}

// The credentials a chromium-based browser keeps in `root`: the key of its saved
// passwords and cookies, and each profile's logins, cookies and form data. Its caches
// beside them are the cleanup rules'.
void addChromiumCredentials(std::vector<NamePath>& rows, const NamePath& root) {
    auto below = [&root](std::initializer_list<std::string> names) {
        NamePath row = root;
        row.insert(row.end(), names);
        return row;
    };
    const std::string profile(anyName);
    for (NamePath row : {below({"local state"}), below({profile, "login data"}),
                         below({profile, "login data for account"}), below({profile, "cookies"}),
                         below({profile, "network", "cookies"}), below({profile, "extension cookies"}),
                         below({profile, "web data"}), below({profile, "account web data"})})
        rows.push_back(std::move(row));
}

// The session tokens an Electron application keeps in `root`, beside its caches.
void addElectronCredentials(std::vector<NamePath>& rows, const NamePath& root) {
    for (const char* name : {"cookies", "local storage"}) {
        NamePath row = root;
        row.emplace_back(name);
        rows.push_back(std::move(row));
    }
    NamePath network = root;
    network.insert(network.end(), {"network", "cookies"});
    rows.push_back(std::move(network));
}

// The macOS table, plus what a Linux desktop keeps in the home folder: the Trash of the
// freedesktop.org specification (the home Trash and the ".Trash-<uid>" folders of other
// volumes), the key stores of the desktops and the certificate store, the credentials of
// well-known command-line tools, mail clients, messengers, browsers and wallets (also in
// the folders of Flatpak applications and snaps), the file that names the standard
// folders, Brevanto's own XDG folders and the extra standard folders, each at its default
// place (a user's moved XDG folders, and places reached through a link, are added by
// `ProtectedPathPolicy::forUser`). The system areas are the Linux ones.
PolicyTable linuxPolicyTable() {
    PolicyTable t = darwinTable();
    t.version = 6;
    t.linuxTexts = true;
    t.systemPrefixes = {{"usr"},  {"bin"}, {"sbin"}, {"lib*"}, {"etc"},  {"var"},   {"boot"}, {"opt"},
                        {"proc"}, {"sys"}, {"dev"},  {"run"},  {"snap"}, {"media"}, {"mnt"}};
    t.protectedNamePrefixes = {".trash-"};
    t.protectedRuns = {{".local", "share", "trash"}};
    t.standardFolders.insert({"videos", "templates"});
    // The NSS certificate and key store; mail and browser profiles with their logins and
    // keys; wallets and cloud keys; database, cloud, registry and mail passwords.
    t.credentialFolders.insert({".pki", ".mozilla", ".thunderbird", ".electrum", ".oci"});
    t.credentialFolders.insert({".pgpass", ".my.cnf", ".vault-token", ".s3cfg", ".boto", ".terraformrc"});
    t.credentialFolders.insert({".yarnrc.yml", ".authinfo", ".authinfo.gpg", ".fetchmailrc", ".msmtprc"});
    t.credentialFolders.insert({".smbcredentials", ".dbus-keyrings"});
    t.configCredentialTools.insert(t.configCredentialTools.end(),
                                   {"hub", "glab-cli", "rclone", "doctl", "op", "hcloud", "sops"});
    t.credentialPaths = {
        // The key stores of the desktops, old and new, and the password stores of `pass`
        // and `gopass` where they keep them.
        {".local", "share", "keyrings"},
        {".local", "share", "kwalletd"},
        {".local", "share", "python_keyring"},
        {".local", "share", "password-store"},
        {".local", "share", "gopass"},
        {".gnome2", "keyrings"},
        {".kde", "share", "apps", "kwallet"},
        {".kde4", "share", "apps", "kwallet"},
        {".trinity", "share", "apps", "kwallet"},
        // An Ethereum wallet's keys; Signal's key to its message database and the database.
        {".ethereum", "keystore"},
        {".config", "signal"},
    };
    t.credentialFiles = {
        {".cargo", "credentials.toml"},
        {".cargo", "credentials"},
        {".docker", "config.json"},
        {".m2", "settings.xml"},
        {".m2", "settings-security.xml"},
        {".gradle", "gradle.properties"},
        {".gem", "credentials"},
        {".terraform.d", "credentials.tfrc.json"},
        {".bitcoin", "wallet.dat"},
        {".bitcoin", "wallets"},
        {".config", "git", "credentials"},
        {".config", "containers", "auth.json"},
        {".config", "pypoetry", "auth.toml"},
    };
    for (const NamePath& browser :
         std::initializer_list<NamePath>{{".config", "google-chrome"},
                                         {".config", "google-chrome-beta"},
                                         {".config", "google-chrome-unstable"},
                                         {".config", "chromium"},
                                         {".config", "bravesoftware", "brave-browser"},
                                         {".config", "microsoft-edge"},
                                         {".config", "vivaldi"},
                                         {".config", "opera"}})
        addChromiumCredentials(t.credentialFiles, browser);
    for (const char* application : {"code", "cursor", "discord", "slack"})
        addElectronCredentials(t.credentialFiles, {".config", application});
    t.ownRecordPaths = {{".local", "share", "brevanto"}, {".config", "brevanto"}};
    // Without it the desktop no longer knows where the user's standard folders are.
    t.standardFolderFiles = {{".config", "user-dirs.dirs"}};
    // A Flatpak application keeps its configuration and data in "config" and "data", and
    // what it keeps in the home (".mozilla") as the home does; Chrome and Chromium there
    // are refused whole. A snap's revisions and "common" each stand for its home; the
    // Chromium snap keeps its browser folder in "common" itself.
    t.appHomes = {
        {{".var", "app", std::string(anyName)},
         {{{"config"}, {".config"}}, {{"data"}, {".local", "share"}}},
         {{".config", "google-chrome"}, {".config", "chromium"}}},
        {{"snap", std::string(anyName), std::string(anyName)}, {{{"chromium"}, {".config", "chromium"}}}, {}},
    };
    t.managedFolders = {{"snap"}};
    using Base = XdgPlace::Base;
    t.xdgPlaces = {
        {Base::data, {"trash"}, PolicyReason::managedBySystem},
        {Base::data, {"keyrings"}, PolicyReason::credentials},
        {Base::data, {"kwalletd"}, PolicyReason::credentials},
        {Base::data, {"brevanto"}, PolicyReason::ownRecords},
        {Base::config, {"brevanto"}, PolicyReason::ownRecords},
        {Base::config, {"user-dirs.dirs"}, PolicyReason::namesStandardFolders},
    };
    return t;
}

} // namespace

const PolicyTable& PolicyTable::darwin() {
    static const PolicyTable table = darwinTable();
    return table;
}

const PolicyTable& PolicyTable::linuxTable() {
    static const PolicyTable table = linuxPolicyTable();
    return table;
}

const PolicyTable& PolicyTable::running() {
    return linuxTable();
}

} // namespace brevanto
