#pragma once
// The bar under the navigation bar while a search runs or All Files is shown: what is
// searched (the whole scan or a folder), how many results there are, "Clear Search", and
// one removable token per criterion of the find filter beyond the scope. It keeps
// nothing: every redraw derives it from the explorer, every click is one or two
// assignments through the explorer's setters.

#include "Explorer/ExplorerModel.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace brevanto {

class AppModel;
class WrapLayout;
class WrappedText;

/// One criterion as a capsule; a click on any part of it removes the criterion.
class CriterionToken final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double maximumTextWidth = 200;

    explicit CriterionToken(QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

class SearchCriteriaBar final : public QWidget {
    Q_OBJECT

public:
    /// The criteria a token stands for, in the bar's order.
    enum class Criterion { path, kind, suffix, minimum, maximum, since, until, leftOut };
    struct Token {
        Criterion criterion;
        QString text;
        bool operator==(const Token&) const = default;
    };
    /// The label of the scope segment that stands for the folder on screen.
    static inline const QString currentFolderText = QStringLiteral("This Folder");
    static inline const QString selectedFolderText = QStringLiteral("Selected Folder");
    /// The token of a list that leaves Brevanto's own databases out.
    static inline const QString leftOutText = QStringLiteral("Without Brevanto\u2019s Own Data");

    /// The tokens of `filter`, in order; no kind token while All Files lists files only.
    static std::vector<Token> tokens(const FindFilter& filter, ExplorerModel::Mode mode, ByteUnitStyle style);
    /// `filter` without one criterion.
    static FindFilter removing(FindFilter filter, Criterion criterion);
    /// The folder the scope control offers: the chosen folder when the explorer knows
    /// it, else the folder on screen; none with neither.
    static std::optional<FileNode> scopeNode(const ExplorerModel& explorer);

    explicit SearchCriteriaBar(AppModel& app, QWidget* parent = nullptr);

    QLabel* searchLabel() const { return searchLabel_; }
    QToolButton* entireScanSegment() const { return entire_; }
    QToolButton* folderSegment() const { return folder_; }
    QLabel* allFilesLabel() const { return allFiles_; }
    QWidget* progress() const { return progress_; }
    WrappedText* summary() const { return summary_; }
    QPushButton* clearButton() const { return clear_; }
    QWidget* tokenRow() const { return tokenRow_; }
    std::vector<CriterionToken*> tokenButtons() const;
    /// The scope control's help text.
    QString scopeHelp() const { return scopeHelp_; }

    void refresh();

private:
    void edit(const std::function<void(FindFilter&)>& change);

    AppModel& app_;
    ExplorerModel& explorer_;
    QLabel* searchLabel_;
    QWidget* scope_;
    QToolButton* entire_;
    QToolButton* folder_;
    QLabel* allFiles_;
    QWidget* progress_;
    WrappedText* summary_;
    QPushButton* clear_;
    QWidget* tokenRow_;
    WrapLayout* tokenLayout_;
    std::vector<Token> shownTokens_;
    std::optional<int64_t> scopeID_;
    QString scopeHelp_;
};

} // namespace brevanto
