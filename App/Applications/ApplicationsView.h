#pragma once
// The Applications page: on the left a header with the section and scope pickers above
// the application table (or the leftovers table), on the right the detail of the
// selected application (or leftover),
// 36 % of the width within 230 and 340 points. It reads the inventory the first time
// it is shown, offers Refresh in the page's toolbar group and shows the reading and
// measuring progress of the page's model. All its state is the model's.

#include "Applications/ApplicationsModel.h"

#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QStackedWidget;

namespace brevanto {

class ActivitySpinner;
class AppModel;
class ApplicationDetail;
class ApplicationTable;
class DesktopServices;
class EmptyState;
class LeftoverDetail;
class LeftoverTable;
class StyledButton;
class WrappedText;

class ApplicationsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerHorizontalInset = 16;
    static constexpr int headerVerticalInset = 10;
    static constexpr int headerSpacing = 8;
    static constexpr int rowSpacing = 12;
    static constexpr double detailShare = 0.36;
    static constexpr int detailMinimum = 230;
    static constexpr int detailMaximum = 340;

    /// The detail pane's width in a page `width` wide.
    static int detailWidth(int width);
    /// The left column's: what the pane and its divider leave.
    static int leftWidth(int width);

    /// `desktop` shows items in the file manager; without it Show in File Manager does nothing.
    ApplicationsView(AppModel& app, ApplicationsModel& model,
                     std::shared_ptr<DesktopServices> desktop = nullptr, QWidget* parent = nullptr);
    ~ApplicationsView() override;

    /// Puts Refresh into the window toolbar's group for this page; without one it stays
    /// in the page's bar.
    void placeToolbarItems(QWidget* toolbar);
    QString windowSubtitle() const;

    // The parts.
    StyledButton* refreshButton() const { return refresh_; }
    QButtonGroup* sectionPicker() const { return sections_; }
    QComboBox* scopePicker() const { return scope_; }
    ApplicationTable* table() const { return table_; }
    LeftoverTable* leftoverTable() const { return leftovers_; }
    ApplicationDetail* applicationDetail() const { return appDetail_; }
    LeftoverDetail* leftoverDetail() const { return leftoverDetail_; }
    WrappedText* measuringLine() const { return measuring_; }
    WrappedText* subtitleText() const { return subtitle_; }
    QWidget* leftColumn() const { return left_; }
    QWidget* detailPane() const { return detail_; }
    /// What the detail pane shows now: a placeholder or one of the two details.
    QWidget* shownDetail() const;

signals:
    void windowSubtitleChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeContent();
    void refreshState();
    void refreshDetail();
    /// Gives the detail pane the background of the appearance shown now.
    void followAppearance();

    AppModel& app_;
    ApplicationsModel& model_;
    QWidget* left_ = nullptr;
    QWidget* detail_ = nullptr;
    WrappedText* subtitle_ = nullptr;
    StyledButton* refresh_ = nullptr;
    QButtonGroup* sections_ = nullptr;
    QComboBox* scope_ = nullptr;
    ActivitySpinner* spinner_ = nullptr;
    WrappedText* caption_ = nullptr;
    WrappedText* measuring_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* unread_ = nullptr;
    QWidget* readingRow_ = nullptr;
    WrappedText* notRead_ = nullptr;
    LeftoverTable* leftovers_ = nullptr;
    ApplicationTable* table_ = nullptr;
    QStackedWidget* detailStack_ = nullptr;
    EmptyState* noApp_ = nullptr;
    EmptyState* noItem_ = nullptr;
    ApplicationDetail* appDetail_ = nullptr;
    LeftoverDetail* leftoverDetail_ = nullptr;
};

} // namespace brevanto
