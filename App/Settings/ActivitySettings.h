#pragma once
// The Activity tab: background change tracking with its interval and folders, where the
// history lies and clearing it, the low-space alert, the tray icon and opening at login.
// Every control writes straight into the tracking or history model and shows what the
// model then holds.

#include "Model/TrackingModelInterface.h"
#include "Settings/Confirmation.h"
#include "Settings/SettingsForm.h"
#include "Settings/SettingsServices.h"

#include <QPointer>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brevanto {

class AppModel;

class ActivitySettings final : public SettingsForm {
    Q_OBJECT

public:
    ActivitySettings(AppModel& model, SettingsServices services, QWidget* parent = nullptr);

    /// The folder a chooser gave, as the file system names it: refused (with the text
    /// to show) unless it is a folder itself, not a link to one.
    static std::expected<RawPath, QString> chosenFolder(const QString& chosen);

    /// The clear-history confirmation while it is open (the tab's `confirmClear`).
    Confirmation* confirmation() const { return confirmation_; }

    QCheckBox* tracking() const { return tracking_; }
    QComboBox* interval() const { return interval_; }
    /// The "Remove" button of each folder row, in the rows' order.
    std::vector<QPushButton*> removeButtons() const;
    QPushButton* addFolder() const { return addFolder_; }
    WrappedText* folderRefusal() const { return refusal_; }
    QWidget* locationRow() const { return locationRow_; }
    QLabel* location() const { return location_; }
    QPushButton* clearHistory() const { return clear_; }
    QCheckBox* lowSpaceAlerts() const { return lowSpace_; }
    WrappedText* notificationCaption() const { return notifications_; }
    QCheckBox* showInTray() const { return tray_; }
    WrappedText* noTrayCaption() const { return noTray_; }
    QCheckBox* openAtLogin() const { return login_; }
    WrappedText* approvalCaption() const { return approval_; }
    WrappedText* loginProblem() const { return problem_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showFolders();
    void chooseFolder();

    AppModel& model_;
    TrackingModelInterface& trackingModel_;
    SettingsServices services_;
    std::vector<RawPath> shownFolders_;
    QCheckBox* tracking_;
    QComboBox* interval_;
    QVBoxLayout* folderRows_;
    QPushButton* addFolder_;
    WrappedText* refusal_;
    QWidget* locationRow_;
    QLabel* location_;
    QPushButton* clear_;
    QCheckBox* lowSpace_;
    WrappedText* notifications_;
    QCheckBox* tray_;
    WrappedText* noTray_;
    QCheckBox* login_;
    WrappedText* approval_;
    WrappedText* problem_;
    QPointer<Confirmation> confirmation_;
};

} // namespace brevanto
