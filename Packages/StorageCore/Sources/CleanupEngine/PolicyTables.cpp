#include "CleanupEngine/PolicyTables.h"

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

// The macOS table, plus what a Linux desktop keeps in the home folder: the Trash of the
// freedesktop.org specification (the home Trash and the ".Trash-<uid>" folders of other
// volumes), the GNOME key rings, the KDE wallet and the certificate store, Brevanto's own
// XDG folders and the extra standard folders, each at its default place (a user's moved
// XDG folders are added by `ProtectedPathPolicy::forUser`). The system areas are the
// Linux ones.
PolicyTable linuxPolicyTable() {
    PolicyTable t = darwinTable();
    t.version = 4;
    t.linuxTexts = true;
    t.systemPrefixes = {{"usr"},  {"bin"}, {"sbin"}, {"lib*"}, {"etc"},  {"var"},   {"boot"}, {"opt"},
                        {"proc"}, {"sys"}, {"dev"},  {"run"},  {"snap"}, {"media"}, {"mnt"}};
    t.protectedNamePrefixes = {".trash-"};
    t.protectedRuns = {{".local", "share", "trash"}};
    t.standardFolders.insert({"videos", "templates"});
    t.credentialFolders.insert(".pki");
    t.credentialPaths = {{".local", "share", "keyrings"}, {".local", "share", "kwalletd"}};
    t.ownRecordPaths = {{".local", "share", "brevanto"}, {".config", "brevanto"}};
    using Base = XdgPlace::Base;
    t.xdgPlaces = {
        {Base::data, {"trash"}, PolicyReason::managedBySystem},
        {Base::data, {"keyrings"}, PolicyReason::credentials},
        {Base::data, {"kwalletd"}, PolicyReason::credentials},
        {Base::data, {"brevanto"}, PolicyReason::ownRecords},
        {Base::config, {"brevanto"}, PolicyReason::ownRecords},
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
