/*
 * Shows the monitor page: an outcome banner above a scrolling column of metrics, processes and
 * ports. Being on screen is what keeps the page attached to the model, so showing and hiding it
 * drive the sampling. The model's stop request is mirrored in one confirmation dialog, whose
 * answer goes back to the model as a confirmed stop or a cleared request. A generation number ties
 * each dialog's callbacks to the time it is the current one.
 */
#include "Monitor/MonitorView.h"

#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/PageBar.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "Monitor/MetricGrid.h"
#include "Monitor/PortList.h"
#include "Monitor/ProcessList.h"
#include "Settings/Confirmation.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevanto {

namespace {

QString text(const std::string& bytes) {
    // The length is passed along, so a zero byte does not end the text early; invalid UTF-8 turns
    // into replacement characters.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// The page's background: the canvas under the scrolling column.
class Canvas final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::canvas.color());
    }
};

} // namespace

// Empty without a request. A forced stop of process 4321 shown as node reads: Force stop “node”
// (PID 4321)?
QString MonitorView::stopTitle(const std::optional<MonitorModel::StopRequest>& request) {
    if (!request)
        return {};
    QString name = request->appName ? *request->appName : MonitorModel::shownName(request->row);
    return (request->force ? QStringLiteral("Force stop") : QStringLiteral("Stop")) +
           QStringLiteral(" \u201C") + name + QStringLiteral("\u201D (PID ") +
           QString::number(request->row.identity.pid) + QStringLiteral(")?");
}

QString MonitorView::stopMessage(const MonitorModel::StopRequest& request) {
    const std::optional<RawPath>& program = request.row.identity.executable;
    QString message = program ? text(program->displayString()) : QStringLiteral("Unknown program");
    message += QStringLiteral("\n\n");
    // Force is tested first, so a forced stop of an application gets the warning about lost work,
    // not the promise of an ordinary quit.
    if (request.force)
        message += QStringLiteral("It did not quit when asked. A forced stop ends it immediately; anything "
                                  "it has not saved is lost.");
    else if (request.appName)
        message += QStringLiteral(
            "The app is asked to quit, as when you choose Quit. It may ask you to save your work first.");
    else
        message += QStringLiteral(
            "It is asked to stop (SIGTERM). Programs usually save and exit; unsaved work in it may be lost.");
    return message;
}

QString MonitorView::stopButtonTitle(const MonitorModel::StopRequest& request) {
    return request.force ? QStringLiteral("Force Stop") : QStringLiteral("Stop");
}

// The widgets and the banner's layout start without a parent; adding them to the layouts and the
// scroll area below gives them their owner.
MonitorView::MonitorView(AppModel& model, MonitorModel& monitor, QWidget* parent)
    : QWidget(parent)
    , monitor_(monitor)
    , bannerSlot_(new QVBoxLayout)
    , scroll_(new QScrollArea)
    , grid_(new MetricGrid(model, monitor))
    , processes_(new ProcessList(model, monitor))
    , ports_(new PortList(monitor)) {
    setWindowTitle(QStringLiteral("Monitor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new PageBar(windowTitle());
    bar->subtitleText()->hide();
    outer->addWidget(bar);
    outer->addWidget(new Divider);
    bannerSlot_->setContentsMargins(12, 8, 12, 0);
    outer->addLayout(bannerSlot_);
    outer->addWidget(scroll_, 1);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* canvas = new Canvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(sectionSpacing);
    column->addWidget(grid_);
    column->addWidget(processes_);
    column->addWidget(ports_);
    // Takes up spare height, so that short lists stay at the top of a tall window.
    column->addStretch(1);
    scroll_->setWidget(canvas);

    connect(&monitor_, &MonitorModel::messageChanged, this, &MonitorView::showMessage);
    connect(&monitor_, &MonitorModel::stopRequestChanged, this, &MonitorView::presentStopRequest);
    // The model may already hold a message from before this page existed, for which no signal will
    // come.
    showMessage();
}

MonitorView::~MonitorView() {
    // When QWidget's destructor hides the page, this class's `hideEvent` no longer runs, so an
    // attachment still held is given back here; otherwise the model would go on counting a view
    // that is gone.
    if (attached_)
        monitor_.detach();
    // The dialog goes with the page; leaving it drops the request it showed.
    ++dialogGeneration_;
}

void MonitorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window system can send show events of its own; the flag keeps each attach paired with
    // one detach.
    if (!attached_) {
        attached_ = true;
        monitor_.attach();
    }
    // Picks up a request made while the page was hidden. `isVisible()` is already true inside a
    // show event.
    presentStopRequest();
}

void MonitorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (attached_) {
        attached_ = false;
        monitor_.detach();
    }
}

void MonitorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

void MonitorView::showMessage() {
    if (banner_) {
        bannerSlot_->removeWidget(banner_);
        // Deleted later because the banner's own callback clears the message, which can lead back
        // here while the banner is still running it.
        banner_->deleteLater();
        banner_ = nullptr;
    }
    // Without a message the top margin goes too, so the empty slot takes no height.
    bannerSlot_->setContentsMargins(12, monitor_.message() ? 8 : 0, 12, 0);
    if (!monitor_.message())
        return;
    banner_ = new Banner(Banner::Kind::info, *monitor_.message(), std::nullopt,
                         [this] { monitor_.setMessage(std::nullopt); });
    // As high as its text, whatever room the column leaves.
    QSizePolicy policy = banner_->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Maximum);
    banner_->setSizePolicy(policy);
    bannerSlot_->addWidget(banner_);
}

void MonitorView::closeDialog() {
    // Raised before `close()`, so that a callback set off by the closing finds itself outdated and
    // leaves the model's request alone.
    ++dialogGeneration_;
    presented_.reset();
    if (QPointer<Confirmation> shown = std::exchange(dialog_, nullptr))
        shown->close();
}

void MonitorView::presentStopRequest() {
    const std::optional<MonitorModel::StopRequest>& request = monitor_.stopRequest();
    // The signal comes on every assignment and each show event calls this too; an equal request
    // keeps the dialog that is already open.
    if (dialog_ && request && presented_ == request)
        return;
    if (dialog_)
        closeDialog();
    // A page off screen presents nothing; it shows the request when it comes back.
    if (!request || !isVisible())
        return;
    // A copy, since `request` refers into the model, whose value can change while the dialog is
    // open.
    MonitorModel::StopRequest shown = *request;
    // A dialog opened as 5 is outdated once closing makes the number 6; the next opens as 7, and a
    // late callback of the first compares 5 with 7 and returns.
    std::uint64_t generation = ++dialogGeneration_;
    presented_ = shown;
    dialog_ = Confirmation::open(
        this, stopTitle(shown), stopMessage(shown), stopButtonTitle(shown),
        [this, generation, shown] {
            if (generation != dialogGeneration_)
                return;
            // The dialog's state is cleared before the model is called: a change of the request
            // there comes straight back into `presentStopRequest`, which must not find this
            // answered dialog still current.
            ++dialogGeneration_;
            dialog_ = nullptr;
            presented_.reset();
            monitor_.confirmStop(shown);
        },
        [this, generation] {
            if (generation != dialogGeneration_)
                return;
            ++dialogGeneration_;
            dialog_ = nullptr;
            presented_.reset();
            // Notifies at once; with `dialog_` already null and no request left,
            // `presentStopRequest` simply returns.
            monitor_.setStopRequest(std::nullopt);
        });
    // A program's path is text as it stands, never markup.
    dialog_->setTextFormat(Qt::PlainText);
    dialog_->destructiveButton()->setObjectName(QStringLiteral("monitor.confirmStop"));
}

} // namespace brevanto
