#pragma once
// The Duplicates page's state and its rows: the verified groups of identical files of
// the shown scan, the copy kept in each group, the copies ticked for review, the
// comparison under way and the status line. A comparison reads the scan's candidates
// (files sharing their size) batch by batch on a thread of its own, looks each batch's
// paths up in one call of the index, and hashes them there; nothing is read on the GUI
// thread, and the result is taken only for the scan that was compared. Another scan
// shown, or this model going, stops it. The ticked copies go to the cleanup model's
// review, which plans and moves them; the page itself changes no file.
//
// Rows: each group's heading, then its copies in path order.

#include "CleanupEngine/DuplicateVerification.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QString>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace brevanto {

class AppModel;
class CleanupModelInterface;
class StorageIndexInterface;
struct ScanTarget;

class DuplicatesModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using Copy = DuplicateVerification::Copy;
    using Group = DuplicateVerification::Group;

    enum class CompareFailure { cancelled, failed };

    /// The candidates a comparison leaves out by their paths alone, never reading them.
    struct LeftOut {
        std::int64_t belowFolders = 0; // below hidden or app-managed folders
        std::int64_t named = 0;        // hidden or app-managed files themselves
        std::int64_t bytes = 0;        // their logical bytes
        std::int64_t files() const { return belowFolders + named; }
        bool operator==(const LeftOut&) const = default;
    };
    /// What a comparison found, and what it left out.
    struct Comparison {
        std::vector<Group> groups;
        LeftOut leftOut;
        bool operator==(const Comparison&) const = default;
    };
    using Compared = std::expected<Comparison, CompareFailure>;

    /// How far a comparison is: the candidate files checked and their logical bytes, of
    /// how many are compared, which is known once the candidates have been counted: the
    /// candidates less those left out so far.
    struct Progress {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        std::optional<std::int64_t> totalFiles; // every candidate
        std::optional<std::int64_t> totalBytes;
        LeftOut leftOut;
        bool operator==(const Progress&) const = default;
    };
    /// Told of the progress, on the comparison's thread.
    using ProgressReport = std::function<void(const Progress&)>;
    /// At most this often, besides once each batch is through.
    static constexpr double progressIntervalSeconds = 0.1;

    /// Candidates read per batch; a batch never splits files of one size.
    static constexpr std::int64_t batchTarget = 2048;

    enum class RowKind { heading, copy };
    static constexpr int kindRole = Qt::UserRole + 1;
    /// A copy row's date (the file's modification time, date only); empty without one.
    static constexpr int dateRole = Qt::UserRole + 2;
    static constexpr int keptRole = Qt::UserRole + 3;
    static constexpr int selectedRole = Qt::UserRole + 4;

    static inline const QString title = QStringLiteral("Duplicates");
    static inline const QString introduction = QStringLiteral(
        "Compare local files in this scan. Verification reads file contents only when you start it.");
    static inline const QString checking = QStringLiteral("Checking local files\u2026");
    static inline const QString stopped = QStringLiteral("Verification stopped.");
    static inline const QString failed = QStringLiteral("Could not compare files. Try scanning again.");
    static inline const QString reviewTitle = QStringLiteral("Review duplicate copies");
    static inline const QString reviewGuidance =
        QStringLiteral("Brevanto verifies the retained copy again before each move.");

    /// `app` and `cleanup` outlive the model.
    DuplicatesModel(AppModel& app, CleanupModelInterface& cleanup, QObject* parent = nullptr);
    /// Stops the comparison under way.
    ~DuplicatesModel() override;

    // MARK: State

    const std::vector<Group>& groups() const { return groups_; }
    /// The copy kept in `group`: the one chosen, else its first.
    const Copy& keptCopy(const Group& group) const;
    const std::unordered_set<FileIdentity>& selected() const { return selected_; }
    bool isSelected(const FileIdentity& copy) const { return selected_.contains(copy); }
    /// A comparison is under way.
    bool isWorking() const { return work_ != nullptr; }
    const std::optional<QString>& message() const { return message_; }
    /// The line under the title: the message, or the introduction.
    QString statusText() const { return message_.value_or(introduction); }
    /// The progress of the comparison under way; absent when none runs.
    const std::optional<Progress>& progress() const { return progress_; }
    /// "1,204 of 8,311 files · 2.1 GB of 14.6 GB checked", of the files compared; empty
    /// until the candidates are counted.
    QString progressText() const;
    /// How far the comparison is, 0 to 1: the mean of the shares of files and of bytes
    /// checked, since many small files cost as much time as a few large ones; absent until
    /// the candidates are counted.
    std::optional<double> progressFraction() const;
    /// A scan is shown and none runs.
    bool canVerify() const;
    bool canReview() const;
    /// The allocated bytes of the ticked copies.
    std::int64_t selectedBytes() const;

    /// "No scan", the volume's name, or the folder's last component.
    static QString subtitle(const std::optional<ScanTarget>& selection);
    /// "3 copies · 300 KB each".
    QString heading(const Group& group) const;
    /// "2 selected · up to 600 KB after emptying Trash".
    QString footer() const;
    /// "N verified groups in this scan. …", with how many files were left out and why.
    static QString verifiedMessage(std::size_t groups, const LeftOut& leftOut);
    static QString verifiedMessage(std::size_t groups);

    // MARK: Commands

    /// Compares the shown scan's files anew, from an empty list; the groups shown before
    /// come back when it is stopped or fails.
    void verify();
    /// Stops the comparison under way.
    void cancel();
    /// Ticks or unticks a copy for review; the kept copy of its group stays unticked.
    void setSelected(const FileIdentity& copy, bool selected);
    /// Keeps `copy` in the group `groupID`, unticking it.
    void keep(const std::vector<std::uint8_t>& groupID, const FileIdentity& copy);
    /// Hands the ticked copies, each with the copy its group keeps, to the cleanup review.
    QFuture<void> review();

    /// The verified groups of the scan's candidates below `root`, largest files first;
    /// blocking. The paths of each batch are looked up in one call of `index`, whose
    /// answer this waits for, so it must not run on the thread that finishes it.
    static Compared compare(StorageIndexInterface& index, std::int64_t scanID, const RawPath& root,
                            const ScanCancellation& cancellation, const ProgressReport& report = {});

    // MARK: Rows

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    RowKind kind(int row) const;
    /// The group of a row, and its copy on a copy row; null past the rows.
    const Group* group(int row) const;
    const Copy* copy(int row) const;

signals:
    void groupsChanged();
    /// The kept or ticked copies changed.
    void choicesChanged();
    void workChanged();
    void messageChanged();
    void progressChanged();
    /// Whether "Verify Copies" or "Review Selection…" can be pressed changed.
    void commandsChanged();

private:
    struct Row {
        std::size_t group;
        std::optional<std::size_t> copy;
    };

    void finishCompare(const std::shared_ptr<ScanCancellation>& token, std::int64_t scanID, Compared result);
    void sessionChanged();
    void setGroups(std::vector<Group> groups);
    void clearChoices();
    void setMessage(std::optional<QString> message);
    void setWork(std::shared_ptr<ScanCancellation> work);
    void setProgress(std::optional<Progress> progress);
    void choicesChangedInRows();

    /// The groups and choices shown before a comparison, for when it does not end.
    struct Shown {
        std::vector<Group> groups;
        std::map<std::vector<std::uint8_t>, FileIdentity> keep;
        std::unordered_set<FileIdentity> selected;
    };

    AppModel& app_;
    CleanupModelInterface& cleanup_;
    std::optional<Shown> before_;
    std::vector<Group> groups_;
    std::vector<Row> rows_;
    std::map<std::vector<std::uint8_t>, FileIdentity> keep_;
    std::unordered_set<FileIdentity> selected_;
    std::shared_ptr<ScanCancellation> work_; // the comparison under way, absent when none
    std::optional<QString> message_;
    std::optional<Progress> progress_;
    std::optional<std::int64_t> shownScan_;
};

} // namespace brevanto
