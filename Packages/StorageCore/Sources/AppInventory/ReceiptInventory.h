#pragma once
// The installer receipts that macOS keeps, asked of its package tool (pkgutil): each
// receipt's identifier, version, install time and the top-level paths it put on disk
// outside the folders every such system has. Four receipts are read at a time, each
// with two runs of the tool; every failure becomes a problem text.

#include "AppInventory/ReceiptReading.h"
#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class ReceiptInventory final : public ReceiptReading {
public:
    using Result = ReceiptReadResult;

    /// What one receipt's property list says.
    struct ReceiptInfo {
        std::string volume; // always begins with "/"
        std::string prefix; // the install location below it; empty when none
        std::optional<std::string> version;
        std::optional<Date> date;

        bool operator==(const ReceiptInfo&) const = default;
    };

    static constexpr int workerCount = 4;
    static constexpr std::size_t identifierLimit = 255; // bytes

    /// Owns the tool's time-out and output limit.
    std::shared_ptr<const SystemCommandRunning> runner;
    /// The most owned paths kept of one receipt.
    std::int64_t itemLimit = 500;

    ReceiptInventory(std::shared_ptr<const SystemCommandRunning> runner, std::int64_t itemLimit)
        : runner(std::move(runner))
        , itemLimit(itemLimit) {}

    /// Lists the receipts, then reads them four at a time; runs the tool at most 1 + 2n
    /// times for n accepted identifiers.
    Result read() const override;

    /// Whether a listed line names a receipt to read: at most 255 bytes of letters, marks
    /// and digits of any script and "+", "-", ".", "_", beginning with a letter or digit
    /// (so that nothing reaches the tool as an option), and not one of the system's own
    /// ("com.apple.").
    static bool isAcceptedIdentifier(std::string_view line);
    static std::optional<ReceiptInfo> receiptInfo(std::string_view propertyList);
    /// The output as text split at every kind of line break, empty lines dropped.
    static std::vector<std::string> lines(std::string_view output);
    /// The top-level paths a receipt owns: each file line joined below its volume and
    /// install location. The folders of the standard table and the volume's own path
    /// with the folders above it are owned by no package.
    static std::vector<RawPath> collapse(const std::vector<std::string>& files, std::string_view volume,
                                         std::string_view prefix);
    /// Whether the path is in the table of folders every system has.
    static bool isStandardDirectory(std::string_view path);

private:
    struct Read {
        std::optional<PackageReceipt> receipt;
        std::vector<std::string> problems;
    };
    Read readReceipt(const std::string& identifier) const;
};

} // namespace brevanto
