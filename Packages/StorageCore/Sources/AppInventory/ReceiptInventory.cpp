/*
 * Builds the list of installed packages by running pkgutil: once for the identifiers, then twice
 * for each accepted identifier, for its facts and its files. The identifiers are filtered and
 * sorted first, and several threads then read the receipts into one slot per identifier. File
 * lists are joined to the receipt's volume and prefix and collapsed, with the standard folders
 * marked as belonging to no package. A receipt that fails becomes a problem text and does not stop
 * the others.
 */
#include "AppInventory/ReceiptInventory.h"

#include "AppInventory/ReceiptItems.h"
#include "PropertyList/PropertyList.h"
#include "Scanner/TextRepair.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unordered_set>

namespace brevanto {

namespace {

// Lookups are by exact spelling, so an entry with a trailing slash would not match. The set is
// constant once built, so the worker threads can query it without a lock.
const std::unordered_set<std::string_view>& standardDirectories() {
    static const std::unordered_set<std::string_view> table{
        "/",
        "/Applications",
        "/Applications/Utilities",
        "/Library",
        "/Library/Application Support",
        "/Library/LaunchAgents",
        "/Library/LaunchDaemons",
        "/Library/PrivilegedHelperTools",
        "/Library/Frameworks",
        "/Library/Extensions",
        "/Library/SystemExtensions",
        "/Library/Preferences",
        "/Library/Caches",
        "/Library/Logs",
        "/Library/Internet Plug-Ins",
        "/Library/Audio",
        "/Library/Audio/Plug-Ins",
        "/Library/Audio/Plug-Ins/HAL",
        "/Library/Audio/Plug-Ins/Components",
        "/Library/Audio/Plug-Ins/VST",
        "/Library/Audio/Plug-Ins/VST3",
        "/Library/Fonts",
        "/Library/Java",
        "/Library/Java/JavaVirtualMachines",
        "/Library/PreferencePanes",
        "/Library/Printers",
        "/Library/QuickLook",
        "/Library/Spotlight",
        "/Library/Screen Savers",
        "/Library/Security",
        "/Library/Security/SecurityAgentPlugins",
        "/Library/Input Methods",
        "/Library/Services",
        "/Library/Components",
        "/Library/CoreMediaIO",
        "/Library/CoreMediaIO/Plug-Ins",
        "/Library/CoreMediaIO/Plug-Ins/DAL",
        "/Library/Developer",
        "/Library/Documentation",
        "/Library/Filesystems",
        "/Library/Keychains",
        "/Library/Receipts",
        "/Library/StartupItems",
        "/Library/WebServer",
        "/Library/Contextual Menu Items",
        "/Library/ColorSync",
        "/Library/ColorSync/Profiles",
        "/Library/Image Capture",
        "/Library/Modem Scripts",
        "/Library/Scripts",
        "/Library/Sounds",
        "/Library/User Pictures",
        "/Library/Widgets",
        "/Library/Workflows",
        "/usr",
        "/usr/local",
        "/usr/local/bin",
        "/usr/local/lib",
        "/usr/local/include",
        "/usr/local/share",
        "/usr/local/share/man",
        "/usr/local/share/man/man1",
        "/opt",
        "/private",
        "/private/etc",
        "/private/etc/paths.d",
        "/private/var",
        "/private/tmp",
        "/etc",
        "/etc/paths.d",
        "/var",
        "/tmp",
        "/Users",
        "/Users/Shared",
        "/System",
        "/Volumes",
    };
    return table;
}

// Covers a tool that could not be run as well as one that exited with an error. A timeout is not
// looked at here; callers that need a whole list test it themselves.
bool succeeded(const std::expected<SystemCommandOutput, SystemCommandError>& run) {
    return run && run->status == 0;
}

// Identifiers in the order of their canonical (composed) form, byte order for ASCII.
std::string canonicalKey(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc)
        return text;
    std::string key;
    icu::StringByteSink<std::string> sink(&key);
    nfc->normalizeUTF8(0, text, sink, nullptr, status);
    // After a failure the key may hold only part of the text, so the unchanged identifier is the
    // sort key instead.
    return U_SUCCESS(status) ? key : text;
}

} // namespace

bool ReceiptInventory::isStandardDirectory(std::string_view path) {
    return standardDirectories().contains(path);
}

bool ReceiptInventory::isAcceptedIdentifier(std::string_view line) {
    // The limit counts bytes, not characters. The dot that ends the prefix matters:
    // "com.applesauce.tool" is accepted, "com.apple.pkg.Core" is not.
    if (line.empty() || line.size() > identifierLimit || line.starts_with("com.apple."))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    const auto length = static_cast<int32_t>(line.size());
    for (int32_t i = 0; i < length;) {
        const bool first = i == 0;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, which rejects the whole line.
        if (c < 0)
            return false;
        const uint32_t category = U_GET_GC_MASK(c);
        if (category & (U_GC_L_MASK | U_GC_N_MASK))
            continue;
        if (first)
            return false; // a mark, or "-" that would make an option of the identifier
        // After the first character, combining marks and + - . _ are allowed too, so
        // "org.example.tool_2" passes, while a space, a slash or a control character rejects the
        // line.
        if (!(category & U_GC_M_MASK) && c != '+' && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

std::optional<ReceiptInventory::ReceiptInfo> ReceiptInventory::receiptInfo(std::string_view propertyList) {
    std::optional<PropertyList> parsed = PropertyList::parse(propertyList);
    if (!parsed || !parsed->dictionary())
        return std::nullopt;
    // The identifier must be there as text for the property list to count as a receipt, but its
    // value is not compared with the one asked for.
    const PropertyList* identifier = parsed->find("pkgid");
    if (!identifier || !identifier->text())
        return std::nullopt;
    ReceiptInfo info;
    const PropertyList* volume = parsed->find("volume");
    // A missing volume means the startup volume. A relative one rejects the receipt, since every
    // file path is built on it and has to be absolute.
    info.volume = volume && volume->text() ? *volume->text() : "/";
    if (!info.volume.starts_with('/'))
        return std::nullopt;
    if (const PropertyList* location = parsed->find("install-location"); location && location->text())
        info.prefix = *location->text();
    // The time may be stored as a whole or a real number of seconds; a value of another type is
    // ignored and does not reject the receipt.
    if (const PropertyList* time = parsed->find("install-time")) {
        if (const std::int64_t* whole = time->integer())
            info.date = Date::fromSecondsSince1970(static_cast<double>(*whole));
        else if (const double* real = time->real())
            info.date = Date::fromSecondsSince1970(*real);
    }
    if (const PropertyList* version = parsed->find("pkg-version"); version && version->text())
        info.version = *version->text();
    return info;
}

std::vector<std::string> ReceiptInventory::lines(std::string_view output) {
    // Repairing comes first so that the byte tests below run on well-formed text. There 0xC2 and
    // 0xE2 only ever start a character, so a match cannot begin in the middle of one.
    const std::string text = repairedUTF8(output);
    std::vector<std::string> result;
    std::string current;
    auto end = [&] {
        // Empty lines are dropped, which also lets "\r\n" count as one break: "a\r\n\nb" gives "a"
        // and "b".
        if (!current.empty())
            result.push_back(std::move(current));
        // A moved-from string has no guaranteed content, so it is cleared before the next line is
        // gathered.
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            end();
            continue;
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            end(); // U+0085, next line
            ++i;
            continue;
        }
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            end(); // U+2028 and U+2029, the line and paragraph separators
            i += 2;
            continue;
        }
        current += text[i];
    }
    end();
    return result;
}

std::vector<RawPath> ReceiptInventory::collapse(const std::vector<std::string>& files,
                                                std::string_view volume, std::string_view prefix) {
    // A receipt on another volume names that volume's mount path in every file. The
    // volume itself, like the folders above it, belongs to no package, and neither do
    // the standard folders of that volume ("/Volumes/Data/Applications").
    std::unordered_set<std::string> volumeFolders{"/"};
    std::string folder;
    const RawPath volumePath(volume);
    // For "/Volumes/Data" this adds "/Volumes" and "/Volumes/Data" to the set and leaves the
    // latter in `folder`.
    for (std::string_view component : volumePath.components()) {
        folder += '/';
        folder += component;
        volumeFolders.insert(folder);
    }
    const std::string mount = folder; // empty for the startup volume
    const ReceiptItems::StandardFolder isStandard = [&](std::string_view path) {
        if (isStandardDirectory(path) || volumeFolders.contains(std::string(path)))
            return true;
        // The slash test keeps the match on a component boundary: with the mount "/Volumes/Data",
        // "/Volumes/Data/Library" is tested as "/Library", while "/Volumes/Database" is not taken
        // as lying on the volume.
        return !mount.empty() && path.starts_with(mount) && path.size() > mount.size() &&
               path[mount.size()] == '/' && isStandardDirectory(path.substr(mount.size()));
    };
    std::vector<std::string> joined;
    joined.reserve(files.size());
    // The parts are joined without tidying, so slashes may repeat: volume "/", an empty prefix and
    // "Applications/X.app" give "///Applications/X.app".
    for (const std::string& file : files)
        joined.push_back(std::string(volume) + "/" + std::string(prefix) + "/" + file);
    return ReceiptItems::collapse(joined, isStandard);
}

ReceiptInventory::Read ReceiptInventory::readReceipt(const std::string& identifier) const {
    Read read;
    // The facts are read first because the file paths mean nothing without their volume and
    // prefix. Without them the receipt is given up and the second command is not run.
    auto info = runner->run(SystemTool::pkgutil, {"--pkg-info-plist", identifier});
    std::optional<ReceiptInfo> facts = succeeded(info) ? receiptInfo(info->output) : std::nullopt;
    if (!facts) {
        read.problems.push_back("Receipt " + identifier + " could not be read.");
        return read;
    }
    auto files = runner->run(SystemTool::pkgutil, {"--files", identifier});
    // A list cut off by the timeout is discarded with its receipt, whereas one that was merely too
    // long is kept below, with a problem that says so.
    if (!succeeded(files) || files->timedOut) {
        read.problems.push_back("The file list of " + identifier + " could not be read.");
        return read;
    }
    if (files->truncated)
        read.problems.push_back("The file list of " + identifier + " was too long and is incomplete.");
    std::vector<RawPath> items = collapse(lines(files->output), facts->volume, facts->prefix);
    ReceiptItems::keepFirst(items, itemLimit);
    read.receipt = PackageReceipt{identifier, facts->version, facts->date, std::move(items)};
    return read;
}

ReceiptInventory::Result ReceiptInventory::read() const {
    Result result;
    auto listed = runner->run(SystemTool::pkgutil, {"--pkgs"});
    if (!succeeded(listed) || listed->timedOut) {
        result.problems.push_back("The package receipt list could not be read.");
        return result;
    }
    std::vector<std::pair<std::string, std::string>> keyed; // canonical key, identifier
    for (std::string& line : lines(listed->output))
        if (isAcceptedIdentifier(line))
            keyed.emplace_back(canonicalKey(line), std::move(line));
    // Identifiers with equal keys, such as a composed and a decomposed spelling of the same text,
    // stay in the order pkgutil listed them.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const size_t n = keyed.size();
    std::mutex mutex;
    std::vector<Read> slots(n); // guarded by mutex
    {
        std::vector<std::jthread> workers;
        // Each worker takes every workerCount-th position from its own start, so no position is
        // read twice: with 4 workers and 10 identifiers, worker 1 reads 1, 5 and 9. `k` is
        // captured by value because the loop goes on changing it. With no identifiers, one worker
        // starts and ends at once.
        for (size_t k = 0; k < std::min<size_t>(std::max<size_t>(n, 1), workerCount); ++k)
            workers.emplace_back([&, k] {
                for (size_t position = k; position < n; position += workerCount) {
                    // The commands run outside the lock, which is held only to store the result;
                    // otherwise the workers would wait for each other's tools. The runner is
                    // therefore called from several threads at once.
                    Read read = readReceipt(keyed[position].second);
                    std::lock_guard lock(mutex);
                    slots[position] = std::move(read);
                }
            });
    } // the workers join here
    std::lock_guard lock(mutex);
    // Merging by slot keeps receipts and problems in identifier order, whichever worker finished
    // first. A slot may add both, as when a file list was incomplete.
    for (Read& slot : slots) {
        if (slot.receipt)
            result.receipts.push_back(std::move(*slot.receipt));
        for (std::string& problem : slot.problems)
            result.problems.push_back(std::move(problem));
    }
    return result;
}

} // namespace brevanto
