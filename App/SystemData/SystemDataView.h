#pragma once
// The System Data page: a strip with the mode picker ("Explained", "All locations") and
// a small spinner while an inspection runs, and below it the page of the chosen mode,
// made afresh at every switch so that its own state (open rows, sheets) starts closed.
//
// The page starts inspections by itself: when it is shown, and whenever the page on
// screen, the end of the attempt to open the index or the scan on screen changes, it asks
// the application model for one System Data refresh, provided the page is System Data
// and the attempt has ended. Switching modes starts none.

#include "Model/Page.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;

namespace brevanto {

class ActivitySpinner;
class AppModel;
class SystemDataModel;

class SystemDataView final : public QWidget {
    Q_OBJECT

public:
    // Lengths of the mode strip.
    static constexpr int pickerWidth = 240;
    static constexpr int stripSpacing = 12;
    static constexpr int stripHorizontalInset = 16;
    static constexpr int stripVerticalInset = 8;
    static constexpr double pickerRadius = 7;

    /// What decides that a refresh is due: a change of any field starts one.
    struct RefreshKey {
        Page page = Page::overview;
        bool indexReady = false;
        std::optional<std::int64_t> scanID;

        static RefreshKey of(const AppModel& model);
        bool operator==(const RefreshKey&) const = default;
    };

    /// `model` is the application model's System Data page model.
    SystemDataView(AppModel& app, SystemDataModel& model, QWidget* parent = nullptr);

    /// The picker's two buttons, in order ("systemData.mode").
    QButtonGroup* modePicker() const { return modes_; }
    ActivitySpinner* spinner() const { return spinner_; }
    /// The page of the current mode.
    QWidget* modePage() const { return page_; }

private:
    /// Runs a refresh when the key differs from the last one seen.
    void followKey();
    /// Asks for a refresh when the page is System Data and the index attempt has ended.
    void runRefresh();
    void showMode();
    void showLoading();
    QWidget* makeModePage();

    AppModel& app_;
    SystemDataModel& model_;
    RefreshKey key_;
    QButtonGroup* modes_ = nullptr;
    ActivitySpinner* spinner_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
};

} // namespace brevanto
