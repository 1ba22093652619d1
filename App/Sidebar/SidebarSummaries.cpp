/*
 * Draws three sidebar sections from the application model: the startup disk's capacity, the quick
 * wins and the file types. Each view builds its fixed widgets once, connects to the model's
 * signals and then fills itself, after which a signal runs the same filling method again. The disk
 * card rewrites its labels in place, while the two lists throw their rows away and build new ones.
 * The card also drives the model: a window activation or a one-minute timer asks it to refresh the
 * volumes, and the new figures come back through the signal. Texts and segments are worked out in
 * SidebarRules, apart from the widgets.
 */
#include "Sidebar/SidebarSummaries.h"

#include "Design/Appearance.h"
#include "Design/ChartColors.h"
#include "Design/DiskRing.h"
#include "Design/IconTile.h"
#include "Design/Icons.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/Shapes.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "Model/SummaryLabels.h"
#include "StorageAccounting/SpaceReconciliation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <tuple>

namespace brevanto {

namespace {

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

WrappedText* oneLine(QString text, QFont font, TextColor color = TextColor::primary()) {
    // Made without a parent: the layout it is added to hands it to the widget that layout belongs
    // to, which then owns it.
    auto* line = new WrappedText(std::move(text), std::move(font), color);
    line->setMaximumLines(1);
    return line;
}

/// Deletes the widgets of a list once control is back in the event loop: a row may be
/// rebuilt from inside its own click.
template <class W>
void discard(std::vector<W*>& widgets) {
    for (W* widget : widgets) {
        // Deletion waits for the event loop, so the old row is hidden now; otherwise it would stay
        // on screen and keep its place in the layout beside the new rows.
        widget->hide();
        widget->deleteLater();
    }
    // The pointers are dropped at once, so that the list holds none to a widget about to be
    // deleted.
    widgets.clear();
}

/// A filled circle of a chart colour.
class Dot final : public QWidget {
public:
    explicit Dot(DynamicColor color)
        : color_(color) {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is resolved at each paint and not stored as a fixed one, so a repaint picks
        // up the current value.
        painter.setBrush(color_.color());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DynamicColor color_;
};

} // namespace

// MARK: Rules

SidebarRules::DiskFigures SidebarRules::diskFigures(const Volume& volume) {
    const VolumeCapacity& capacity = volume.capacity;
    // Filled by position, in the order of the struct's fields. All four have the same type, so a
    // changed field order would swap figures without a compile error.
    return {capacity.totalBytes, capacity.usedBytes(), capacity.reservedBytes(), capacity.freeBytes};
}

std::optional<QString> SidebarRules::quickWinsTotal(const std::vector<QuickWin>& wins, ByteUnitStyle style) {
    // Qualified to name the outer function, which gives the number of bytes; the one being defined
    // here has the same name and gives text.
    std::int64_t total = brevanto::quickWinsTotal(wins);
    if (total < 1)
        return std::nullopt;
    return bytes(total, style);
}

std::optional<QString> SidebarRules::quickWinsStatus(bool hasSession, const std::vector<QuickWin>& wins) {
    // Tested before the empty list, so that a missing scan is not reported as a scan that found
    // nothing.
    if (!hasSession)
        return QStringLiteral("Scan to see the biggest easy wins.");
    if (wins.empty())
        return QStringLiteral("Nothing large in the usual places.");
    return std::nullopt;
}

QString SidebarRules::quickWinFigure(const QuickWin& win, ByteUnitStyle style) {
    return (win.partial ? QStringLiteral("\u2265 ") : QString()) + bytes(win.bytes, style);
}

// Takes the whole list and not just the groups that get a row, so that the segments add up to the
// total rebuild() passes to the bar.
std::vector<StackSegment> SidebarRules::fileTypeSegments(const std::vector<FileTypeTotal>& totals) {
    std::vector<StackSegment> segments;
    for (const FileTypeTotal& total : totals)
        segments.push_back({FileTypes::identifier(total.group), FileTypes::title(total.group), total.bytes,
                            ChartColors::of(total.group), false});
    return segments;
}

// MARK: The disk card

DiskCardView::DiskCardView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , label_(new SectionLabel(QStringLiteral("Disk")))
    , ring_(new DiskRing(std::nullopt, std::nullopt, 70, 7)) {
    setObjectName(QStringLiteral("sidebar.disk"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(label_);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    auto* stats = new QVBoxLayout();
    stats->setSpacing(4);
    // "Reserved" stands for the blocks reserved for the system, which its tooltip names
    // in full: the card is too narrow for the whole title.
    const std::tuple<const char*, TextColor, const char*> rows[] = {
        {"Total", TextColor::primary(), nullptr},
        {"Used", TextColor::primary(), nullptr},
        {"Reserved", TextColor::role(ChartColors::reserved), SpaceReconciliation::reservedTitle.data()},
        {"Free", TextColor::role(Theme::safe), nullptr}};
    // The order of the rows fixes the indices that refresh() and figures() use: 0 Total, 1 Used, 2
    // Reserved, 3 Free. Exactly one row must carry a help text, as that is how reservedRow_ is
    // found, and refresh() uses it without a null check.
    for (const auto& [title, color, help] : rows) {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(
            oneLine(QString::fromUtf8(title), Typography::font(TextStyle::caption), TextColor::secondary()));
        line->addStretch(1);
        WrappedText* figure =
            oneLine(QString(), Typography::font(TextStyle::caption, QFont::DemiBold, true), color);
        figure->setTextAlignment(Qt::AlignRight);
        figures_.push_back(figure);
        line->addWidget(figure);
        if (help) {
            // The title travels through the array as a bare pointer and is read up to its zero
            // byte; the note is passed with its length.
            holder->setToolTip(
                QString::fromUtf8(help) + QStringLiteral(": ") +
                QString::fromUtf8(SpaceReconciliation::reservedNote.data(),
                                  static_cast<qsizetype>(SpaceReconciliation::reservedNote.size())));
            reservedRow_ = holder;
        }
        stats->addWidget(holder);
    }
    row->addLayout(stats, 1);
    column->addLayout(row);

    connect(&model_, &AppModel::volumesChanged, this, &DiskCardView::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &DiskCardView::refresh);
    // A change of appearance alters colours and no figures, so the card is only repainted.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The signals tell of later changes only, so the first figures are fetched here, once every
    // label exists.
    refresh();
}

DiskCardView::~DiskCardView() = default;

void DiskCardView::refresh() {
    std::optional<Volume> startup = model_.startupVolume();
    // Comes before the return, so that a startup volume that goes away hides the card instead of
    // leaving its last figures on screen. Hiding also drops the pending reading, and showing the
    // card again starts a new one.
    setVisible(startup.has_value());
    if (!startup)
        return;
    SidebarRules::DiskFigures figures = SidebarRules::diskFigures(*startup);
    label_->setTrailing(QString::fromStdString(startup->name));
    ring_->setFigures(figures.used, figures.total);
    ring_->setReserved(figures.reserved);
    ByteUnitStyle style = model_.unitStyle();
    // Figures the file system did not give read "Unknown", never 0.
    const bool known = startup->capacity.isKnown;
    auto shown = [&](std::int64_t figure) {
        return known ? bytes(figure, style) : VolumeLabels::unknownFigure;
    };
    figures_[0]->setText(shown(figures.total));
    figures_[1]->setText(shown(figures.used));
    figures_[2]->setText(shown(figures.reserved));
    // The row goes both when the figures are unknown and when nothing is reserved, so "Unknown"
    // can stand in three rows at most.
    reservedRow_->setVisible(known && figures.reserved > 0);
    figures_[3]->setText(shown(figures.free));
}

QStringList DiskCardView::figures() const {
    QStringList shown;
    // A hidden Reserved row still gives an entry, an empty one, which keeps Free at index 3.
    for (const WrappedText* figure : figures_)
        shown << (figure == figures_[2] && !showsReserved() ? QString() : figure->text());
    return shown;
}

bool DiskCardView::showsReserved() const {
    // Asks for the row's own hidden flag. isVisible() would also be false whenever the card or its
    // window is not on screen, whatever the figures say.
    return !reservedRow_->isHidden();
}

void DiskCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window the card stands in tells when it is activated; it may change when the
    // sidebar is moved into another.
    if (window() != watchedWindow_) {
        // The pointer is null at the first show and after the old window was destroyed. A window
        // that still lives loses the filter, so that its activation no longer causes readings for
        // a card that has left it.
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    scheduleReread();
}

void DiskCardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The next showEvent() starts a full minute again.
    reread_.reset();
}

bool DiskCardView::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event when a window gains activation and when it loses it; the last test keeps
    // the gain. The event is passed on in either case, as the window needs it too.
    if (watched == watchedWindow_ && event->type() == QEvent::ActivationChange &&
        watchedWindow_->isActiveWindow())
        rereadCapacities();
    return QWidget::eventFilter(watched, event);
}

void DiskCardView::rereadCapacities() {
    if (model_.activity() == AppModel::Activity::idle)
        model_.refreshVolumes();
    // Runs even when the reading was skipped, so the chain goes on and the next attempt comes a
    // minute later. An activation 40 seconds into the wait replaces the pending timer, which moves
    // the next reading to second 100.
    scheduleReread();
}

void DiskCardView::scheduleReread() {
    // One pending reading at a time, a minute after the last; none while hidden (a
    // minimised window or one closed to the tray shows no card).
    reread_ = model_.clock().after(SidebarRules::capacityRefreshSeconds, [this] {
        reread_.reset();
        // Both tests are needed: Qt counts a minimised window's widgets as visible, and the window
        // filter can schedule a reading while the card itself is hidden. When either fails the
        // chain ends, until the card is shown or its window activated again.
        if (isVisible() && !window()->isMinimized())
            rereadCapacities();
    });
}

void DiskCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::cardSurface(painter, rect(), 12);
}

// MARK: Quick wins

QuickWinsView::QuickWinsView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , label_(new SectionLabel(QStringLiteral("Quick wins")))
    , status_(oneLine(QString(), Typography::font(TextStyle::caption), TextColor::secondary()))
    , list_(new QVBoxLayout()) {
    setObjectName(QStringLiteral("sidebar.quickWins"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(label_);
    column->addSpacing(4);
    // Lifts the limit of one line that oneLine() sets, as a status is a sentence and the sidebar
    // is narrow.
    status_->setMaximumLines(2);
    column->addWidget(status_);
    list_->setSpacing(2);
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);

    connect(&model_, &AppModel::quickWinsChanged, this, &QuickWinsView::rebuild);
    // The session has a signal of its own here because the status text depends on it even when the
    // list of wins stays empty.
    connect(&model_, &AppModel::sessionChanged, this, &QuickWinsView::rebuild);
    connect(&model_, &AppModel::unitStyleChanged, this, &QuickWinsView::rebuild);
    rebuild();
}

void QuickWinsView::rebuild() {
    ByteUnitStyle style = model_.unitStyle();
    const std::vector<QuickWin>& wins = model_.quickWins();
    label_->setTrailing(SidebarRules::quickWinsTotal(wins, style));
    std::optional<QString> status = SidebarRules::quickWinsStatus(model_.session().has_value(), wins);
    // Emptied as well as hidden, so that status() does not return an old sentence while rows are
    // shown.
    status_->setText(status.value_or(QString()));
    status_->setVisible(status.has_value());

    discard(rows_);
    for (const QuickWin& win : wins) {
        auto* row = new RowButton(RowButtonStyle{6});
        row->setObjectName(QStringLiteral("sidebar.quickWin.") +
                           QString::fromUtf8(rawValue(win.kind).data()));
        row->setToolTip(QStringLiteral("Open in Explore"));
        // The row's texts are child labels and the button has no text of its own, so the name is
        // given for screen readers.
        row->setAccessibleName(QuickWins::title(win.kind));
        row->setFixedHeight(36);
        row->content()->setContentsMargins(4, 0, 4, 0);
        row->content()->setSpacing(8);
        row->addWidget(new IconTile(std::string(QuickWins::symbol(win.kind)), ChartColors::of(win.kind), 24));
        auto* titles = new QWidget();
        auto* lines = new QVBoxLayout(titles);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(oneLine(QuickWins::title(win.kind), Typography::font(TextStyle::callout)));
        lines->addWidget(oneLine(QuickWins::itemsText(win), Typography::font(TextStyle::caption2),
                                 TextColor::secondary()));
        // The titles take all spare width, which pushes the figure and the chevron to the right
        // edge.
        row->addWidget(titles, 1);
        row->content()->addSpacing(4);
        row->addWidget(oneLine(SidebarRules::quickWinFigure(win, style),
                               Typography::font(TextStyle::caption, QFont::DemiBold, true)));
        QFont chevronFont = Typography::font(TextStyle::caption2);
        row->addWidget(new SymbolImage("chevron.right", Icons::edge(chevronFont), TextColor::tertiary()));
        // The handler keeps its own copy: the loop variable refers into the model's list, which
        // may have changed by the time of the click.
        QuickWin opened = win;
        connect(row, &QAbstractButton::clicked, this, [this, opened] { model_.openQuickWin(opened); });
        list_->addWidget(row);
        rows_.push_back(row);
    }
}

// MARK: File types

FileTypesView::FileTypesView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , bar_(new StackedBar({}, 0, model.unitStyle(), 8, false))
    , list_(new QVBoxLayout()) {
    setObjectName(QStringLiteral("sidebar.fileTypes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(QStringLiteral("File types")));
    column->addWidget(bar_);
    list_->setSpacing(4);
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);

    connect(&model_, &AppModel::fileTypesChanged, this, &FileTypesView::rebuild);
    connect(&model_, &AppModel::unitStyleChanged, this, &FileTypesView::rebuild);
    rebuild();
}

void FileTypesView::rebuild() {
    const std::vector<FileTypeTotal>& totals = model_.fileTypes();
    // An empty list does not return early: the code below still clears the bar and discards the
    // old rows.
    setVisible(!totals.empty());
    ByteUnitStyle style = model_.unitStyle();
    std::int64_t total = 0;
    // Sums every group, including those without a row. With nine groups the bar gets nine segments
    // and the total of nine, while seven rows follow.
    for (const FileTypeTotal& entry : totals)
        total += entry.bytes;
    bar_->setStyle(style);
    bar_->setSegments(SidebarRules::fileTypeSegments(totals), total);

    discard(rows_);
    // Nothing is sorted here: the rows are the first ones in the model's order.
    for (size_t i = 0; i < totals.size() && i < SidebarRules::fileTypeRows; ++i) {
        const FileTypeTotal& entry = totals[i];
        auto* row = new QWidget();
        // The name doubles as the store of the row's title, which rowTitles() reads back; giving
        // the row another name would change that result.
        row->setObjectName(FileTypes::title(entry.group));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new Dot(ChartColors::of(entry.group)), 0, Qt::AlignVCenter);
        line->addWidget(oneLine(FileTypes::title(entry.group), Typography::font(TextStyle::caption)), 1);
        WrappedText* figure = oneLine(bytes(entry.bytes, style), Typography::font(TextStyle::caption, true),
                                      TextColor::secondary());
        figure->setTextAlignment(Qt::AlignRight);
        line->addWidget(figure);
        list_->addWidget(row);
        rows_.push_back(row);
    }
}

// Follows rows_, which rebuild() clears and refills, so discarded rows still waiting for deletion
// are not listed.
QStringList FileTypesView::rowTitles() const {
    QStringList titles;
    for (const QWidget* row : rows_)
        titles << row->objectName();
    return titles;
}

} // namespace brevanto
