#include "Scanner/UnlinkedFileInspector.h"

#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MemoryFileSystems.h"
#include "Scanner/TextRepair.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <unistd.h>

namespace brevanto {

namespace {

constexpr std::string_view partialText = "Some open-file output was not recognized. Results are partial.";

// A decimal with an optional sign and nothing else; absent when it does not read or fit.
template <typename T>
std::optional<T> decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Read the magnitude one size up, so that the most negative value fits too.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    using Limits = std::numeric_limits<T>;
    if (!negative)
        return magnitude <= static_cast<std::uint64_t>(Limits::max())
                   ? std::optional<T>(static_cast<T>(magnitude))
                   : std::nullopt;
    if (magnitude > static_cast<std::uint64_t>(Limits::max()) + 1)
        return std::nullopt;
    return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
}

class FieldScanner {
public:
    void field(std::string_view field) {
        if (field.empty())
            return;
        if (field.front() == '\n') {
            finish();
            field.remove_prefix(1);
            if (field.empty())
                return;
        }
        char letter = field.front();
        std::string value = repairedUTF8(field.substr(1));
        switch (letter) {
        case 'p': {
            finish();
            command_.clear();
            std::optional<std::int32_t> pid = decimal<std::int32_t>(value);
            if (pid && *pid > 0) {
                pid_ = *pid;
            } else {
                pid_.reset();
                unrecognised_ = true;
            }
            break;
        }
        case 'c':
            command_ = std::move(value);
            break;
        case 'f':
            finish();
            open_ = {{'f', std::move(value)}};
            break;
        case 'k':
        case 'n':
        case 's':
        case 't':
            if (open_.empty())
                unrecognised_ = true;
            else
                open_[letter] = std::move(value);
            break;
        default:
            unrecognised_ = true;
        }
    }

    void finish() {
        if (!open_.empty() && pid_ && fieldIs('t', "REG") && fieldIs('k', "0")) {
            UnlinkedFile file{*pid_, command_, open_['f'], std::nullopt, std::nullopt};
            if (auto s = open_.find('s'); s != open_.end())
                if (std::optional<std::int64_t> size = decimal<std::int64_t>(s->second); size && *size >= 0)
                    file.logicalBytes = size;
            if (auto n = open_.find('n'); n != open_.end())
                file.name = n->second;
            files_.push_back(std::move(file));
        }
        open_.clear();
    }

    void markUnrecognised() { unrecognised_ = true; }
    bool unrecognised() const { return unrecognised_; }
    std::vector<UnlinkedFile> takeFiles() { return std::move(files_); }

private:
    bool fieldIs(char letter, std::string_view expected) const {
        auto it = open_.find(letter);
        return it != open_.end() && it->second == expected;
    }

    std::optional<std::int32_t> pid_;
    std::string command_;
    std::map<char, std::string> open_; // empty: no file is open
    std::vector<UnlinkedFile> files_;
    bool unrecognised_ = false;
};

} // namespace

std::shared_ptr<const SystemCommandRunning> UnlinkedFileInspector::standardRunner() {
    return std::make_shared<SystemCommandRunner>(std::chrono::seconds(12), 2097152);
}

UnlinkedFileReport UnlinkedFileInspector::inspect() const {
    return inspect(MountTable::current(FirmlinkMap::empty()));
}

std::vector<std::string> UnlinkedFileInspector::arguments(const MountTable& mounts) {
    std::vector<std::string> arguments{"-nP", "-a", "-u", std::to_string(::getuid()), "+L1", "-F0pcftksn"};
    // Exempted: lsof neither stats these mounts nor the files it finds open on them.
    const std::vector<MountEntry>& entries = mounts.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (mounts.isVisible(i) && fileSystemTypeFacts(entries[i].filesystemType).mayHang() &&
            entries[i].mountPath.bytes().find('\0') == std::string::npos) {
            arguments.push_back("-e");
            arguments.push_back(entries[i].mountPath.bytes());
        }
    return arguments;
}

UnlinkedFileReport UnlinkedFileInspector::inspect(const MountTable& mounts) const {
    std::expected<SystemCommandOutput, SystemCommandError> output =
        runner->run(SystemTool::lsof, arguments(mounts));
    if (!output)
        return UnlinkedFileReport{
            {}, "Open-file inspection failed: " + output.error().message(), Date::now(), false};
    UnlinkedFileReport report = parse(*output);
    std::erase_if(report.files,
                  [&](const UnlinkedFile& file) { return file.name && isMemoryOnly(*file.name, mounts); });
    return report;
}

UnlinkedFileReport UnlinkedFileInspector::parse(const SystemCommandOutput& output) {
    UnlinkedFileReport report;
    report.observedAt = Date::now();
    if (output.timedOut) {
        report.problem = "Open-file inspection timed out.";
        report.finished = false;
        return report;
    }
    if (output.truncated) {
        report.problem = "Open-file output exceeded its limit.";
        report.finished = false;
        return report;
    }

    FieldScanner scanner;
    std::string_view rest = output.output;
    for (std::size_t nul = rest.find('\0'); nul != std::string_view::npos; nul = rest.find('\0')) {
        scanner.field(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    if (rest.find_first_not_of('\n') == std::string_view::npos)
        scanner.finish();
    else
        scanner.markUnrecognised(); // a field cut off before its NUL: that file is lost

    report.files = scanner.takeFiles();
    if (output.status != 0)
        report.problem = "lsof returned status " + std::to_string(output.status) +
                         ". No matches or incomplete access are possible; absence is not verified.";
    else if (scanner.unrecognised())
        report.problem = std::string(partialText);
    std::stable_sort(report.files.begin(), report.files.end(),
                     [](const UnlinkedFile& a, const UnlinkedFile& b) {
                         return a.logicalBytes.value_or(-1) > b.logicalBytes.value_or(-1);
                     });
    return report;
}

bool UnlinkedFileInspector::isMemoryOnly(std::string_view name, const MountTable& mounts) {
    if (name.starts_with("/memfd:") || name.starts_with("/SYSV"))
        return true;
    const MountEntry* mount = mounts.mount(RawPath(name));
    return mount && isMemoryOnlyFileSystem(mount->filesystemType);
}

} // namespace brevanto
