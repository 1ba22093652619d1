#pragma once
// The strip across the top of the page area: the five main sections as capsule tabs,
// the secondary pages in a "More" menu, and the Settings button. The bar owns no data:
// it follows the page on screen and the number of items on the Cleanup list, and every
// click only changes the page or opens Settings.
//
// The tabs come in two strips: the full one, every tab with its title, and the compact
// one, where only the selected tab keeps its title. The full strip is shown exactly
// when its natural width fits in the width the row leaves it; otherwise the compact one
// is (also when even that does not fit).

#include "Design/Accessibility.h"
#include "Design/Motion.h"
#include "Model/Page.h"
#include "Shell/MainSection.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace brevanto {

class AppModel;

namespace WorkspaceBarRules {

/// The Cleanup tab's badge: the staged count with the locale's digit grouping; none
/// while nothing is staged.
std::optional<QString> badgeText(std::int64_t staged);
/// What assistive technologies read as the Cleanup tab's value: "1234 added to
/// Cleanup"; empty while nothing is staged.
QString accessibleValue(std::int64_t staged);

/// The label of the More menu: the secondary page on screen, or "More".
struct MoreLabel {
    QString title;
    std::string symbol;
    /// A secondary page is shown: the label takes the accent colour.
    bool current = false;
    bool operator==(const MoreLabel&) const = default;
};
MoreLabel moreLabel(Page page);

} // namespace WorkspaceBarRules

/// One capsule tab of a strip.
class WorkspaceTab final : public QAbstractButton, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double fontPixels = 12.5;
    static constexpr double height = 28;
    static constexpr double horizontalPadding = 12;
    static constexpr double spacing = 6;
    static constexpr double radius = 14;
    static constexpr double badgePadding = 5;
    static constexpr double badgeMinimumHeight = 16;

    WorkspaceTab(MainSection section, bool compact, QWidget* parent = nullptr);

    MainSection section() const { return section_; }
    void setState(bool selected, std::int64_t staged);
    bool isSelected() const { return selected_; }
    /// The title is drawn: always in the full strip, only when selected in the compact one.
    bool showsTitle() const { return !compact_ || selected_; }
    const std::optional<QString>& badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    void addAccessibleState(QAccessible::State& state) const override;
    QString accessibleValueText() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    QFont titleFont() const;
    QFont badgeFont() const;
    QSizeF badgeSize() const;

    MainSection section_;
    bool compact_;
    bool selected_ = false;
    std::int64_t staged_ = 0;
    std::optional<QString> badge_;
    bool hovered_ = false;
};

/// A row of one tab per section on a card capsule, behind the selected tab an `ink`
/// capsule that slides to the new tab when the page changes.
class WorkspaceTabStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 3;
    static constexpr int spacing = 2;

    WorkspaceTabStrip(AppModel& model, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    const std::array<WorkspaceTab*, 5>& tabs() const { return tabs_; }
    WorkspaceTab* tab(MainSection section) const;
    /// Where the highlight is drawn now; none while no section is shown.
    std::optional<QRectF> highlightRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh(bool pageChanged);
    WorkspaceTab* selectedTab() const;

    AppModel& model_;
    bool compact_;
    std::array<WorkspaceTab*, 5> tabs_{};
    /// The tab the highlight is at, or moves to.
    WorkspaceTab* highlighted_ = nullptr;
    /// The highlight moves from `from_` to the selected tab as `slide_` goes to 1.
    std::optional<QRectF> from_;
    AnimatedValue slide_;
};

/// The "More" menu's button: the label of `WorkspaceBarRules::moreLabel`, drawn without
/// bezel; a click opens the menu of secondary pages.
class WorkspaceMoreButton final : public QAbstractButton, public AccessibleElement {
    Q_OBJECT

public:
    explicit WorkspaceMoreButton(QWidget* parent = nullptr);

    void setLabel(WorkspaceBarRules::MoreLabel label);
    const WorkspaceBarRules::MoreLabel& label() const { return label_; }
    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;

    WorkspaceBarRules::MoreLabel label_;
    QMenu* menu_;
};

/// Go › Workspaces (`AppModel::showWorkspaces`) is the bar holding the keyboard focus:
/// setting it puts the focus on the selected tab, where the arrow keys move between the
/// bar's controls and Return or Space chooses one; clearing it (the command again, or
/// Escape) gives the focus back to where it was. The flag follows the focus as it comes
/// into the bar and leaves it by any other way.
class WorkspaceBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 6;
    static constexpr int spacing = 8;
    static constexpr int settingsEdge = 28;

    WorkspaceBar(AppModel& model, std::function<void()> openSettings, QWidget* parent = nullptr);
    ~WorkspaceBar() override;

    WorkspaceTabStrip* fullStrip() const { return full_; }
    WorkspaceTabStrip* compactStrip() const { return compact_; }
    /// The strip on screen.
    WorkspaceTabStrip* shownStrip() const;
    WorkspaceMoreButton* moreButton() const { return more_; }
    QAbstractButton* settingsButton() const { return settings_; }
    /// The controls the keyboard moves between, in order: the shown strip's tabs, More
    /// and Settings.
    std::vector<QAbstractButton*> keyboardOrder() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshMore();
    void followWorkspacesFlag();
    /// The control that shows `page`: its tab in the shown strip, or More.
    QAbstractButton* controlOf(Page page) const;
    void focusShownPage();
    void focusMoved(QWidget* old, QWidget* now);

    AppModel& model_;
    std::function<void()> openSettings_;
    WorkspaceTabStrip* full_;
    WorkspaceTabStrip* compact_;
    WorkspaceMoreButton* more_;
    QAbstractButton* settings_;
    /// Where the focus was before the command brought it here.
    QPointer<QWidget> focusBefore_;
    /// The application's focus changes, let go of before the bar is taken apart: the
    /// widgets it holds hand the focus on while they are deleted.
    QMetaObject::Connection focusWatch_;
};

} // namespace brevanto
