/*
 * Fills a small panel of three rows from two models and keeps it current while it is on screen. A
 * new reading, a change of unit style and a change of volumes all lead to the same `refresh`,
 * which takes each figure anew from the models, so no figure is stored here beyond the text in the
 * labels. Show and hide events attach the panel to the monitor model and detach it, with
 * `attached_` keeping the two calls paired. Both buttons end in `openWindow`, which runs the
 * supplied callback and then closes the popup around the panel.
 */
#include "Monitor/MenuBarMonitor.h"

#include "Design/Divider.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Monitor/MetricGrid.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brevanto {

namespace {

const QString measuring = QStringLiteral("Measuring\u2026");

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

} // namespace

QString MenuBarMonitor::cpuText(const std::optional<SystemReading>& reading) {
    return reading && reading->cpu ? MetricGrid::percent(reading->cpu->total) : measuring;
}

QString MenuBarMonitor::memoryText(const std::optional<SystemReading>& reading, ByteUnitStyle style) {
    if (!reading || !reading->memory)
        return measuring;
    return bytes(reading->memory->usedBytes, style) + QStringLiteral(" of ") +
           bytes(reading->memory->physicalBytes, style);
}

// A volume whose capacity is not known shows the placeholder figure instead of a number that would
// read as real. The fallback to free bytes applies when the important-use figure is absent; a
// figure that is present and 0 is shown as 0.
QString MenuBarMonitor::freeText(const Volume& volume, ByteUnitStyle style) {
    if (!volume.capacity.isKnown)
        return VolumeLabels::unknownFigure;
    return bytes(volume.capacity.availableForImportantUsage.value_or(volume.capacity.freeBytes), style);
}

MenuBarMonitor::MenuBarMonitor(AppModel& model, MonitorModel& monitor, std::function<void()> showMainWindow,
                               QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , monitor_(monitor)
    , showMainWindow_(std::move(showMainWindow)) {
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(8);
    column->addWidget(new WrappedText(QStringLiteral("Brevanto"), Typography::font(TextStyle::headline)));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    QFont figures = Typography::font(TextStyle::body, true);
    auto label = [&](const QString& title, int row) {
        auto* text = new WrappedText(title, figures, TextColor::secondary());
        text->setMaximumLines(1);
        grid->addWidget(text, row, 0);
        return text;
    };
    auto value = [&](int row) {
        auto* text = new WrappedText({}, figures);
        text->setMaximumLines(1);
        grid->addWidget(text, row, 1);
        return text;
    };
    label(QStringLiteral("CPU"), 0);
    cpu_ = value(0);
    label(QStringLiteral("Memory"), 1);
    memory_ = value(1);
    freeLabel_ = label(QStringLiteral("Free"), 2);
    free_ = value(2);
    // Column 1 takes the spare width, so the titles in column 0 keep their own width.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addWidget(new Divider);

    open_ = new StyledButton(QStringLiteral("Open Brevanto"), SecondaryButtonStyle{});
    openMonitor_ = new StyledButton(QStringLiteral("Open Monitor"), SecondaryButtonStyle{});
    column->addWidget(open_, 0, Qt::AlignLeft);
    column->addWidget(openMonitor_, 0, Qt::AlignLeft);
    connect(open_, &QAbstractButton::clicked, this, &MenuBarMonitor::openWindow);
    // The page is chosen before the window comes forward, so that the window is already on the
    // Monitor page when it appears.
    connect(openMonitor_, &QAbstractButton::clicked, this, [this] {
        if (model_.page() != Page::monitor)
            model_.setPage(Page::monitor);
        openWindow();
    });

    connect(&monitor_, &MonitorModel::readingChanged, this, &MenuBarMonitor::refresh);
    // The two signals can share one list because their member pointers have the same type; a
    // signal with other parameters would need its own `connect`.
    for (auto signal : {&AppModel::unitStyleChanged, &AppModel::volumesChanged})
        connect(&model_, signal, this, &MenuBarMonitor::refresh);
    refresh();
}

// A widget destroyed while shown no longer reaches the `hideEvent` override below, so an
// attachment still held is given back here. Without this the monitor would count an observer that
// is gone and go on sampling.
MenuBarMonitor::~MenuBarMonitor() {
    if (attached_)
        monitor_.detach();
}

// Asks for the label's own hidden flag, not for its visibility, so the answer is also right while
// the panel itself is off screen.
WrappedText* MenuBarMonitor::freeValue() const {
    return free_->isHidden() ? nullptr : free_;
}

void MenuBarMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt can send a show event without a hide event before it, as when a minimised window is
    // restored. A second `attach` for one `detach` would leave the observer count too high.
    if (attached_)
        return;
    attached_ = true;
    monitor_.attach();
    model_.refreshVolumes();
}

void MenuBarMonitor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!attached_)
        return;
    attached_ = false;
    monitor_.detach();
}

void MenuBarMonitor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

void MenuBarMonitor::refresh() {
    ByteUnitStyle style = model_.unitStyle();
    cpu_->setText(cpuText(monitor_.reading()));
    memory_->setText(memoryText(monitor_.reading(), style));
    const auto& provider = model_.tracking().startupVolume();
    // An empty provider and a provider without a volume are treated alike: title and value of the
    // row are hidden together, and the hidden value keeps its last text.
    std::optional<Volume> startup = provider ? provider() : std::nullopt;
    freeLabel_->setVisible(startup.has_value());
    free_->setVisible(startup.has_value());
    if (startup)
        free_->setText(freeText(*startup, style));
}

// An empty callback is skipped. The close applies to an enclosing popup window, so a panel that is
// itself the window, or that sits in an ordinary one, stays open.
void MenuBarMonitor::openWindow() {
    if (showMainWindow_)
        showMainWindow_();
    // The panel has done its work once the window is in front.
    if (QWidget* panel = window(); panel != this && panel->windowFlags().testFlag(Qt::Popup))
        panel->close();
}

} // namespace brevanto
