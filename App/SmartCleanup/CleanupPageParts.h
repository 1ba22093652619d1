#pragma once
// The parts of the Cleanup page: the tick box of every selectable line, a rule's finding
// rows, the rule rows of the two groups, the items the user added, and the summary card
// that sends the ticked selection to review. Each part reads the page's model and
// redraws on its signals; a click only calls the model, which then redraws them.

#include "Design/Accessibility.h"
#include "Model/DesktopServices.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/PolicyModels.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class AnimatedValue;
class Card;
class ElidedLine;
class PlainButton;
class RowButton;
class SmartCleanupModel;
class StatRow;
class StyledButton;
class SymbolImage;
class WrappedText;

namespace CleanupPageTexts {
/// "Unknown" without a size; else the size, after "≥ " when it is only a lower bound.
QString size(std::optional<std::int64_t> bytes, bool lowerBound, ByteUnitStyle style);
/// "1 item", "0 items", "3 items".
QString items(std::int64_t count);
/// The rule's summary, " · " and its number of findings.
QString ruleSubtitle(const CleanupRule& rule, std::int64_t findings);
/// "and N more (included when the rule is ticked)".
QString more(std::int64_t count);
/// A path's last component as a name to show, "\x" escapes for bytes that are no text.
QString name(const RawPath& path);
} // namespace CleanupPageTexts

/// The chevron of a row that opens and closes, turned a quarter clockwise (`turn` 1)
/// when open; `turn` is read each time it paints. It takes no clicks: its row does.
class DisclosureChevron final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    DisclosureChevron(std::function<double()> turn, QWidget* parent = nullptr);
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<double()> turn_;
};

/// A square tick box: on, off, or mixed (absent) when some but not all of a group is
/// ticked. It reports clicks and never changes its state itself.
class CheckBox final : public QAbstractButton, public AccessibleElement {
    Q_OBJECT

public:
    explicit CheckBox(std::optional<bool> state, QWidget* parent = nullptr);

    /// How the box is drawn for `state`: mixed when there is none.
    static Qt::CheckState checkState(std::optional<bool> state);
    /// "On", "Off", "Mixed".
    static QString valueText(std::optional<bool> state);

    std::optional<bool> state() const { return state_; }
    void setState(std::optional<bool> state);

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void addAccessibleState(QAccessible::State& state) const override;
    QString accessibleValueText() const override { return valueText(state_); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<bool> state_;
};

/// One finding of a rule: its tick, its kind's symbol, its name over its path, when it
/// last changed and its size; its context menu shows it in the file manager.
class FindingRow final : public QWidget {
    Q_OBJECT

public:
    FindingRow(SmartCleanupModel& smart, AppModel& app, CleanupFinding finding,
               std::shared_ptr<DesktopServices> desktop, QWidget* parent = nullptr);

    const CleanupFinding& finding() const { return finding_; }
    CheckBox& checkBox() const { return *box_; }
    /// "Show in File Manager".
    QAction& revealAction() const { return *reveal_; }
    QString nameText() const;
    QString pathText() const;
    QString sizeText() const;
    /// The relative date of the last change; empty without one.
    QString dateText() const;

private:
    void refresh();

    SmartCleanupModel& smart_;
    AppModel& app_;
    CleanupFinding finding_;
    CheckBox* box_;
    ElidedLine* name_;
    ElidedLine* path_;
    WrappedText* date_ = nullptr;
    WrappedText* size_;
    QAction* reveal_;
};

/// One rule that found something: a tick box for all its findings, then a button that
/// opens its details (its impact, its notes and its first findings).
class RuleRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int shownFindings = 200;

    RuleRow(SmartCleanupModel& smart, AppModel& app, CleanupRuleResult result,
            std::shared_ptr<DesktopServices> desktop, QWidget* parent = nullptr);

    const CleanupRuleResult& result() const { return result_; }
    /// Takes the rule's newer result; an open row lists its findings again.
    void setResult(CleanupRuleResult result);

    bool isExpanded() const { return details_ != nullptr; }
    void setExpanded(bool expanded);

    CheckBox& checkBox() const { return *box_; }
    RowButton& disclosure() const { return *disclosure_; }
    QString sizeText() const;
    QString subtitleText() const;
    /// The notes one per line; empty without notes.
    QString warningToolTip() const;
    /// The finding rows while expanded.
    std::vector<FindingRow*> findingRows() const;
    /// "and N more …" while expanded and there are more findings than rows.
    std::optional<QString> moreText() const;
    double chevronTurn() const;

private:
    void refresh();
    void buildDetails();

    SmartCleanupModel& smart_;
    AppModel& app_;
    CleanupRuleResult result_;
    std::shared_ptr<DesktopServices> desktop_;
    QVBoxLayout* column_;
    CheckBox* box_;
    RowButton* disclosure_;
    WrappedText* title_;
    WrappedText* subtitle_;
    SymbolImage* warning_;
    WrappedText* size_;
    QWidget* chevron_;
    AnimatedValue* turn_;
    QWidget* details_ = nullptr;
    WrappedText* more_ = nullptr;
};

/// One of the two groups ("Safe to clear", "Worth a look"): its title with its total,
/// what it holds, and a row for every rule of it that found something.
class GroupSection final : public QWidget {
    Q_OBJECT

public:
    GroupSection(SmartCleanupModel& smart, AppModel& app, CleanupRule::Group group,
                 std::shared_ptr<DesktopServices> desktop, QWidget* parent = nullptr);

    static QString title(CleanupRule::Group group);
    static QString explanation(CleanupRule::Group group);

    /// The total; empty while the group lists nothing.
    QString totalText() const;
    /// "Looking…" or "Nothing found." while the group lists nothing; else empty.
    QString statusText() const;
    /// The notes of the rules that found nothing, one a line; empty without any.
    QString unlistedText() const;
    std::vector<RuleRow*> rows() const;

private:
    void refresh();

    SmartCleanupModel& smart_;
    AppModel& app_;
    CleanupRule::Group group_;
    std::shared_ptr<DesktopServices> desktop_;
    WrappedText* total_;
    WrappedText* status_;
    Card* list_;
    WrappedText* unlisted_;
    /// By rule, so that an open row stays open while its rule still finds something.
    std::map<std::string, RuleRow*> rows_;
};

/// The items the user added from the explorer, each with its tick and a button that
/// drops it from the list.
class StagedSection final : public QWidget {
    Q_OBJECT

public:
    StagedSection(SmartCleanupModel& smart, AppModel& app, QWidget* parent = nullptr);

    struct Row {
        RawPath path;
        CheckBox* box = nullptr;
        ElidedLine* name = nullptr;
        ElidedLine* pathLine = nullptr;
        WrappedText* size = nullptr;
        PlainButton* remove = nullptr;
    };
    const std::vector<Row>& rows() const { return rows_; }

private:
    void rebuild();
    void refresh();

    SmartCleanupModel& smart_;
    AppModel& app_;
    Card* list_;
    std::vector<Row> rows_;
};

/// The side column's card: the weight and count of the ticked selection, the button
/// that opens its review, and the free space now.
class SummaryCard final : public QWidget {
    Q_OBJECT

public:
    SummaryCard(SmartCleanupModel& smart, AppModel& app, QWidget* parent = nullptr);

    QString selectedText() const;
    QString countText() const;
    StyledButton& reviewButton() const { return *review_; }
    StatRow& freeNow() const { return *freeNow_; }
    StatRow& toTrash() const { return *toTrash_; }

private:
    void refresh();

    SmartCleanupModel& smart_;
    AppModel& app_;
    WrappedText* selected_;
    WrappedText* count_;
    StyledButton* review_;
    StatRow* freeNow_;
    StatRow* toTrash_;
};

} // namespace brevanto
