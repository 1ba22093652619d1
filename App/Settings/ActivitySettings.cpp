/*
 * Builds the settings form for change tracking, scan history and alerts, and keeps it in step with
 * the tracking and history models. The constructor creates the widgets, then connects them, and
 * ends with refresh(), which needs them all to exist. From then on control runs in a loop: a
 * user's click calls a setter on a model, and refresh() reads the state back into the widgets. It
 * also runs when a model signals a change or the tab is shown. The folder rows are not updated in
 * place: showFolders() rebuilds them when the list differs from the one last shown.
 */
#include "Settings/ActivitySettings.h"

#include "Design/StatRow.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "Settings/Confirmation.h"
#include "Settings/ElidedPathLabel.h"
#include "Settings/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

namespace brevanto {
namespace {

using Interval = TrackingModelInterface::Interval;
using LoginStatus = TrackingModelInterface::LaunchAtLoginStatus;
// The order here is the order in the combo box. Each value travels as the item's data, so a row's
// index need not match the enum's number.
constexpr Interval intervals[] = {Interval::sixHours, Interval::twelveHours, Interval::daily};

// The stretch takes up the spare width, so the button stays on the leading side instead of growing
// with the form. The row has no parent yet; the addLayout() that receives it takes ownership.
QHBoxLayout* leadingButton(QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    return row;
}

} // namespace

ActivitySettings::ActivitySettings(AppModel& model, SettingsServices services, QWidget* parent)
    : SettingsForm(parent)
    , model_(model)
    , trackingModel_(model.tracking())
    , services_(std::move(services)) {
    QVBoxLayout* trackingRows = addSection(QStringLiteral("Tracking"), SettingsTexts::trackingFooter.shown());
    tracking_ = new QCheckBox(QStringLiteral("Track changes in the background"));
    tracking_->setObjectName(QStringLiteral("settings.tracking"));
    trackingRows->addWidget(tracking_);
    interval_ = new QComboBox;
    for (Interval interval : intervals)
        interval_->addItem(TrackingModelInterface::label(interval), static_cast<int>(interval));
    trackingRows->addWidget(valueRow(QStringLiteral("Rescan changed folders"), interval_));
    folderRows_ = new QVBoxLayout;
    folderRows_->setSpacing(4);
    trackingRows->addLayout(folderRows_);
    addFolder_ = new QPushButton(QStringLiteral("Add Folder\u2026"));
    trackingRows->addLayout(leadingButton(addFolder_));
    // Empty and hidden until chooseFolder() has a refusal to show.
    refusal_ = caption({}, TextColor::role(PlatformColor::red));
    refusal_->hide();
    trackingRows->addWidget(refusal_);

    QVBoxLayout* historyRows = addSection(
        QStringLiteral("History"),
        QStringLiteral(
            "Each finished scan keeps a summary of folders over a size threshold, never file contents."));
    historyRows->addWidget(new StatRow(QStringLiteral("Shown"), QStringLiteral("Up to 1 year")));
    historyRows->addWidget(new StatRow(QStringLiteral("Kept"), SettingsTexts::historyKept.shown()));
    location_ = selectableValue({});
    locationRow_ = valueRow(QStringLiteral("Location"), location_);
    historyRows->addWidget(locationRow_);
    clear_ = destructiveButton(QStringLiteral("Clear Activity History\u2026"));
    historyRows->addLayout(leadingButton(clear_));

    QVBoxLayout* alertRows = addSection(SettingsTexts::alertsHeader.shown());
    lowSpace_ = new QCheckBox(QStringLiteral("Notify me when the startup disk is low on space"));
    alertRows->addWidget(lowSpace_);
    alertRows->addWidget(
        caption(QStringLiteral("Checked hourly while tracking is on; below 10 GB, at most once a day."),
                TextColor::secondary()));
    notifications_ = caption(SettingsTexts::notificationsOff.shown(), TextColor::role(PlatformColor::orange));
    alertRows->addWidget(notifications_);
    tray_ = new QCheckBox(SettingsTexts::showInTray.shown());
    alertRows->addWidget(tray_);
    noTray_ = caption(SettingsTexts::noTray.shown(), TextColor::secondary());
    alertRows->addWidget(noTray_);
    login_ = new QCheckBox(QStringLiteral("Open at login"));
    alertRows->addWidget(login_);
    approval_ = caption(SettingsTexts::loginApproval.shown(), TextColor::role(PlatformColor::orange));
    alertRows->addWidget(approval_);
    problem_ = caption({}, TextColor::role(PlatformColor::red));
    alertRows->addWidget(problem_);
    finish();

    // clicked() comes from the user and not from setChecked(), so refresh() can set the box
    // without calling the model again. The same holds for the other check boxes and for
    // activated() of the combo box.
    connect(tracking_, &QCheckBox::clicked, this, [this](bool on) {
        trackingModel_.setEnabled(on);
        refresh();
    });
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        trackingModel_.setInterval(static_cast<Interval>(interval_->itemData(index).toInt()));
        refresh();
    });
    connect(addFolder_, &QPushButton::clicked, this, &ActivitySettings::chooseFolder);
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The QPointer turns null once the box has deleted itself, so a press while it is still
        // there opens no second one.
        if (confirmation_)
            return;
        // The answer comes later, so the callback holds a guarded pointer: if the history model is
        // gone by then, confirming does nothing.
        QPointer<HistoryModel> history(&model_.history());
        confirmation_ =
            Confirmation::open(this, QStringLiteral("Clear all scan comparisons and free-space samples?"),
                               QStringLiteral("This only removes Brevanto\u2019s own records. Files and "
                                              "cleanup receipts are not affected."),
                               QStringLiteral("Clear History"),
                               [history] {
                                   if (history)
                                       history->clear();
                               },
                               {});
    });
    connect(lowSpace_, &QCheckBox::clicked, this, [this](bool on) {
        trackingModel_.setLowSpaceAlerts(on);
        refresh();
    });
    connect(tray_, &QCheckBox::clicked, this, [this](bool on) {
        trackingModel_.setShowMenuBarExtra(on);
        refresh();
    });
    connect(login_, &QCheckBox::clicked, this, [this](bool on) {
        trackingModel_.setLaunchAtLogin(on);
        // The toggle shows what the desktop holds now, whatever was asked.
        refresh();
    });
    connect(&trackingModel_, &TrackingModelInterface::changed, this, &ActivitySettings::refresh);
    connect(&model_.history(), &HistoryModel::storeChanged, this, &ActivitySettings::refresh);
    refresh();
}

// Walks the layout instead of keeping a list of its own, so the result matches the rows
// showFolders() built last. Items without a widget, and rows without a button, are passed over.
std::vector<QPushButton*> ActivitySettings::removeButtons() const {
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < folderRows_->count(); ++i)
        if (QWidget* row = folderRows_->itemAt(i)->widget())
            if (auto* button = row->findChild<QPushButton*>())
                buttons.push_back(button);
    return buttons;
}

std::expected<RawPath, QString> ActivitySettings::chosenFolder(const QString& chosen) {
    // encodeName() turns the text into the bytes used for file names, and the explicit size below
    // keeps the copy from ending at a null byte.
    QByteArray bytes = QFile::encodeName(chosen);
    RawPath path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    QString shown = QString::fromStdString(path.displayString());
    auto name = path.cString();
    struct stat status {};
    // The tests run left to right: the name must exist before it is dereferenced for lstat(), and
    // the mode means something only after lstat() succeeded. lstat() does not follow links, so a
    // link to a folder reports itself as a link and S_ISDIR refuses it.
    if (!path.isAbsolute() || !name || ::lstat(*name, &status) != 0 || !S_ISDIR(status.st_mode))
        return std::unexpected(
            QStringLiteral("\u201C%1\u201D is not a folder, so it cannot be tracked.").arg(shown));
    return path;
}

void ActivitySettings::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    // Reads everything again, since answers such as trayAvailable() may have changed while the tab
    // was hidden.
    refresh();
}

void ActivitySettings::chooseFolder() {
    if (!services_.panels)
        return;
    auto request = OpenPanelRequest::make(QStringLiteral("Track"), {}, true, false, false);
    whenReady(services_.panels->choose(request), this, [this](std::optional<QStringList> chosen) {
        // A cancelled chooser leaves the tab as it was, including a refusal still on show.
        if (!chosen || chosen->isEmpty())
            return;
        auto folder = chosenFolder(chosen->front());
        // An accepted folder also hides the refusal left by an earlier attempt.
        refusal_->setVisible(!folder);
        if (!folder) {
            refusal_->setText(folder.error());
            return;
        }
        trackingModel_.addFolder(*folder);
        refresh();
    });
}

void ActivitySettings::refresh() {
    bool enabled = trackingModel_.isEnabled();
    tracking_->setChecked(enabled);
    // findData() gives -1 for an interval that is not in the list, which leaves the combo box with
    // nothing selected.
    interval_->setCurrentIndex(interval_->findData(static_cast<int>(trackingModel_.interval())));
    interval_->setEnabled(enabled);
    showFolders();

    const auto& store = model_.history().store();
    // Without a store there is no location to show: the row hides and its label is left alone.
    locationRow_->setVisible(store != nullptr);
    if (store)
        location_->setText(QString::fromStdString(store->url().displayString()));

    lowSpace_->setChecked(trackingModel_.lowSpaceAlerts());
    lowSpace_->setEnabled(enabled);
    // The warning needs both conditions: alerts switched on and a permission answer equal to
    // false.
    notifications_->setVisible(trackingModel_.lowSpaceAlerts() &&
                               trackingModel_.notificationsAllowed() == false);
    tray_->setChecked(trackingModel_.showMenuBarExtra());
    // An empty trayAvailable counts as no tray. It is tested first because calling an empty
    // function would throw.
    noTray_->setVisible(!(services_.trayAvailable && services_.trayAvailable()));
    LoginStatus status = trackingModel_.launchAtLoginStatus();
    // An entry that still awaits approval shows as checked too; the approval caption below tells
    // the two states apart.
    login_->setChecked(status == LoginStatus::enabled || status == LoginStatus::requiresApproval);
    approval_->setVisible(status == LoginStatus::requiresApproval);
    auto problem = trackingModel_.launchAtLoginProblem();
    problem_->setVisible(problem.has_value());
    problem_->setText(problem.value_or(QString()));
}

void ActivitySettings::showFolders() {
    std::vector<RawPath> folders = trackingModel_.folders();
    // refresh() runs after every click, so an unchanged list returns here and keeps its rows, and
    // with them the keyboard focus on a button.
    if (folders == shownFolders_ && folderRows_->count() == static_cast<int>(folders.size()))
        return;
    shownFolders_ = folders;
    clearRows(folderRows_);
    for (const RawPath& folder : folders) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ElidedPathLabel(QString::fromStdString(folder.displayString())), 1);
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        // The last folder cannot be removed here. With two folders both buttons work; after one is
        // removed, the single row that is rebuilt has its button disabled.
        remove->setEnabled(folders.size() != 1);
        // The folder is captured by value, because the local list ends with this call while the
        // button lives on.
        connect(remove, &QPushButton::clicked, this, [this, folder] {
            trackingModel_.removeFolder(folder);
            refresh();
        });
        layout->addWidget(remove);
        folderRows_->addWidget(row);
    }
}

} // namespace brevanto
