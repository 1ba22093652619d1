/*
 * Builds the sidebar column and keeps it in step with AppModel. The constructor makes the widgets,
 * connects the model's signals to small refresh functions, then runs those functions once itself
 * so the first state needs no signal. The scan controls live as long as the view and are shown,
 * hidden or enabled, while the location rows are discarded and built again when volumes, folder
 * targets, the selection or the unit style change. Clicks go to the model, whose signals bring the
 * new state back through the same functions. Discarded rows are deleted later, because a rebuild
 * can start inside a row's own click.
 */
#include "Sidebar/SidebarView.h"

#include "Design/Appearance.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/Shapes.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"
#include "Overview/ActivitySpinner.h"
#include "Sidebar/SidebarSummaries.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevanto {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// A surface painted with one role and corner radius.
class Surface final : public QWidget {
public:
    Surface(std::optional<DynamicColor> fill, double radius)
        : fill_(fill)
        , radius_(radius) {}

    void setFill(std::optional<DynamicColor> fill) {
        if (fill == fill_)
            return;
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!fill_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), radius_, fill_->color());
    }

private:
    // Empty means nothing is painted, so whatever lies behind the widget shows through; rows that
    // are not selected use this.
    std::optional<DynamicColor> fill_;
    double radius_;
};

/// A title on one line, shortened in the middle when too long.
class MiddleElidedText final : public QWidget {
public:
    MiddleElidedText(QString text, QFont font)
        : text_(std::move(text))
        , font_(std::move(font)) {
        // Ignored makes the layout disregard the natural width, so a long name is shortened
        // instead of widening the column.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Without this the title would take the clicks and hovers meant for the row button beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override {
        QFontMetricsF metrics(font_);
        // Rounded up so that the last glyph fits: an advance of 41.2 asks for 42 pixels.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
                static_cast<int>(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    // Worked out from the present width on every call, so a resized column shows more or less of
    // the title without any stored state to update.
    QString shown() const { return QFontMetricsF(font_).elidedText(text_, Qt::ElideMiddle, width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(Foreground::primary());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    QString text_;
    QFont font_;
};

// Empties the list at once but leaves the widgets to the event loop. A click on a row can lead
// through the model's selectionChanged to this function, and deleting the button there would
// destroy it while its clicked signal is still being delivered. Hiding comes first because a
// layout gives hidden widgets no space, so the new rows do not appear below the old ones in the
// meantime.
void discardRows(std::vector<SidebarRow>& rows) {
    for (SidebarRow& row : rows) {
        // The button's parent is the Surface that makeRow wrapped around it; deleting that takes
        // the button and its labels along.
        QWidget* holder = row.button->parentWidget();
        holder->hide();
        holder->deleteLater();
    }
    rows.clear();
}

} // namespace

// MARK: Rules

QString SidebarRules::progressLine(const ScanProgress& progress, ByteUnitStyle style) {
    // The count is grouped by the user's locale, and byCount receives the same number to choose
    // between the singular and the plural wording.
    return QLocale().toString(static_cast<qlonglong>(progress.totals.files)) +
           byCount(progress.totals.files, " file \u00B7 ", " files \u00B7 ") +
           QString::fromStdString(ByteFormatting::string(progress.totals.allocatedBytes, style));
}

QString SidebarRules::folderTitle(const RawPath& path) {
    return QString::fromStdString(DisplayName::render(path.lastComponent()));
}

QString SidebarRules::freeDetail(const Volume& volume, ByteUnitStyle style) {
    // Tested first, so freeBytes is never formatted for a volume whose capacity is not known.
    if (!volume.capacity.isKnown)
        return VolumeLabels::unknownFreeSpace;
    return QString::fromStdString(ByteFormatting::string(volume.capacity.freeBytes, style)) +
           QStringLiteral(" free");
}

// MARK: The column

SidebarView::SidebarView(AppModel& model, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("sidebar"));
    auto* content = new Surface(Theme::sidebar, 0);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(sectionSpacing);
    stack->addWidget(makeScanControls());

    auto* locations = new QWidget();
    locations_ = new QVBoxLayout(locations);
    locations_->setContentsMargins(0, 0, 0, 0);
    locations_->setSpacing(2);
    locations_->addWidget(new SectionLabel(QStringLiteral("Locations")));
    locations_->addSpacing(4);
    stack->addWidget(locations);

    diskCard_ = new DiskCardView(model_);
    stack->addWidget(diskCard_);
    quickWins_ = new QuickWinsView(model_);
    stack->addWidget(quickWins_);
    fileTypes_ = new FileTypesView(model_);
    stack->addWidget(fileTypes_);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    stack->addStretch(1);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    // When the column does not scroll, scrollArea_ stays null and the content sits directly in the
    // view.
    if (scrolls) {
        scrollArea_ = new QScrollArea();
        scrollArea_->setObjectName(QStringLiteral("sidebar.scroll"));
        // The content follows the viewport's width, which is why no horizontal scroll bar is
        // needed; only its height can exceed the view.
        scrollArea_->setWidgetResizable(true);
        scrollArea_->setFrameShape(QFrame::NoFrame);
        scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The scroll area takes ownership of the content. Its layout is already filled here, as
        // QScrollArea expects.
        scrollArea_->setWidget(content);
        body->addWidget(scrollArea_);
    } else {
        body->addWidget(content);
    }

    // One change of activity affects two things: which scan controls are shown, and which rows can
    // be clicked.
    connect(&model_, &AppModel::activityChanged, this, &SidebarView::refreshScanControls);
    connect(&model_, &AppModel::activityChanged, this, &SidebarView::refreshRows);
    connect(&model_, &AppModel::progressChanged, this, &SidebarView::refreshProgress);
    // The scan button depends on the startup volume and the index as well as on the activity, so
    // both of their signals lead to the same refresh.
    connect(&model_, &AppModel::volumesChanged, this, &SidebarView::refreshScanControls);
    connect(&model_, &AppModel::indexChanged, this, &SidebarView::refreshScanControls);
    connect(&model_, &AppModel::volumesChanged, this, &SidebarView::rebuildLocations);
    connect(&model_, &AppModel::folderTargetsChanged, this, &SidebarView::rebuildLocations);
    connect(&model_, &AppModel::selectionChanged, this, &SidebarView::rebuildLocations);
    connect(&model_, &AppModel::unitStyleChanged, this, &SidebarView::rebuildLocations);
    connect(&model_, &AppModel::unitStyleChanged, this, &SidebarView::refreshProgress);
    // update has several overloads; qOverload with no types picks the one without arguments, which
    // repaints the whole widget.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Both calls need the widgets made above: the first writes to the scan controls, the second
    // adds rows to locations_.
    refreshScanControls();
    rebuildLocations();
}

SidebarView::~SidebarView() = default;

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebar.color());
}

// MARK: Scan controls

QWidget* SidebarView::makeScanControls() {
    auto* controls = new QWidget();
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    scanButton_ = new StyledButton(text(SidebarRules::scanTitle.shown()), "internaldrive",
                                   PrimaryButtonStyle{.fullWidth = true, .tint = Theme::ink});
    scanButton_->setObjectName(QStringLiteral("sidebar.scanMac"));
    scanButton_->setToolTip(QString::fromUtf8(SidebarRules::scanToolTip));
    connect(scanButton_, &QAbstractButton::clicked, this, [this] { model_.scanMac(std::nullopt); });
    column->addWidget(scanButton_);

    auto* card = new Surface(Theme::card, 8);
    card->setObjectName(QStringLiteral("sidebar.scanCard"));
    scanCard_ = card;
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(8, 8, 8, 8);
    lines->setSpacing(6);
    auto* first = new QHBoxLayout();
    first->setSpacing(6);
    first->addWidget(new ActivitySpinner(ActivitySpinner::smallEdge), 0, Qt::AlignVCenter);
    scanState_ = new WrappedText(QString(), Typography::font(TextStyle::callout, QFont::Medium));
    scanState_->setMaximumLines(1);
    // The stretch of 1 gives this text the free width, which keeps Stop at the card's trailing
    // edge.
    first->addWidget(scanState_, 1, Qt::AlignVCenter);
    stopButton_ = new PlainButton(QStringLiteral("Stop"), std::nullopt, Typography::font(TextStyle::callout),
                                  TextColor::role(Theme::accent));
    stopButton_->setObjectName(QStringLiteral("sidebar.stop"));
    connect(stopButton_, &QAbstractButton::clicked, this, [this] { model_.cancelScan(); });
    first->addWidget(stopButton_, 0, Qt::AlignVCenter);
    lines->addLayout(first);
    progressLine_ =
        new WrappedText(QString(), Typography::font(TextStyle::caption, true), TextColor::secondary());
    progressLine_->setMaximumLines(1);
    lines->addWidget(progressLine_);
    column->addWidget(card);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    homeButton_ = new StyledButton(QStringLiteral("Home"), "house", SecondaryButtonStyle{.fullWidth = true});
    homeButton_->setObjectName(QStringLiteral("sidebar.home"));
    connect(homeButton_, &QAbstractButton::clicked, this, [this] {
        // Read again at the click, since the button's enabled state dates from the last refresh
        // and home may have changed since.
        std::optional<RawPath> home = model_.home();
        if (!home || !home->isAbsolute())
            return;
        // Added before it is selected: rebuildLocations makes rows for volumes and folder targets
        // only, so a folder that was selected but not added would have no row to highlight.
        model_.addFolderTarget(*home);
        model_.select(ScanTarget::folder(*home), Page::explorer);
    });
    folderButton_ =
        new StyledButton(QStringLiteral("Folder\u2026"), "folder", SecondaryButtonStyle{.fullWidth = true});
    folderButton_->setObjectName(QStringLiteral("sidebar.folder"));
    connect(folderButton_, &QAbstractButton::clicked, this, [this] { model_.chooseFolder(); });
    row->addWidget(homeButton_, 1);
    row->addWidget(folderButton_, 1);
    column->addLayout(row);
    return controls;
}

// Derives every control from the model afresh, so it can run after any signal and in any order.
// The button and the card are opposites: exactly one of them is meant to show.
void SidebarView::refreshScanControls() {
    AppModel::Activity activity = model_.activity();
    bool idle = activity == AppModel::Activity::idle;
    scanButton_->setVisible(idle);
    // The button can be visible and still disabled, as when the model is idle but has no startup
    // volume or no index yet.
    scanButton_->setEnabled(model_.startupVolume().has_value() && model_.index() != nullptr);
    scanCard_->setVisible(!idle);
    scanState_->setText(activity == AppModel::Activity::cancelling ? QStringLiteral("Stopping\u2026")
                                                                   : QStringLiteral("Scanning\u2026"));
    // Once the scan is stopping, Stop is disabled, so a second click cannot ask for the same
    // cancellation again.
    stopButton_->setEnabled(activity == AppModel::Activity::scanning);
    std::optional<RawPath> home = model_.home();
    homeButton_->setEnabled(idle && home && home->isAbsolute());
    folderButton_->setEnabled(idle);
    refreshProgress();
}

void SidebarView::refreshProgress() {
    const std::optional<ScanProgress>& progress = model_.progress();
    // Without progress the line is hidden and keeps its old text, which is replaced before it
    // matters again.
    progressLine_->setVisible(progress.has_value());
    if (progress)
        progressLine_->setText(SidebarRules::progressLine(*progress, model_.unitStyle()));
}

// MARK: Locations

RowButton* SidebarView::makeRow(const ScanTarget& target, const QString& title, std::string_view symbol,
                                std::optional<QString> detail, bool selected) {
    auto* holder = new Surface(selected ? std::optional(Theme::wash) : std::nullopt, 6);
    auto* frame = new QHBoxLayout(holder);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* row = new RowButton(RowButtonStyle{6});
    row->setFixedHeight(rowHeight);
    row->setAccessibleName(title);
    // Checked stands for selected for assistive technologies.
    row->setCheckable(true);
    row->setChecked(selected);
    row->content()->setContentsMargins(8, 0, 8, 0);
    row->content()->setSpacing(8);
    QFont font = Typography::font(TextStyle::callout);
    auto* image = new SymbolImage(std::string(symbol), 16,
                                  selected ? TextColor::role(Theme::accent) : TextColor::secondary());
    image->setFixedWidth(18);
    row->addWidget(image);
    // The stretch of 1 gives the title what the symbol and the detail leave over.
    row->addWidget(new MiddleElidedText(title, font), 1);
    if (detail) {
        row->content()->addSpacing(4);
        auto* shown =
            new WrappedText(*detail, Typography::font(TextStyle::caption, true), TextColor::secondary());
        shown->setMaximumLines(1);
        row->addWidget(shown);
    }
    // A copy, because target refers to a local of rebuildLocations that is gone by the time the
    // row is clicked.
    ScanTarget clicked = target;
    connect(row, &QAbstractButton::clicked, this, [this, row, clicked, selected] {
        // A checkable button has already toggled itself when clicked is emitted. Clicking the
        // selected row would leave it unchecked, so the mark is put back before the model is
        // asked.
        row->setChecked(selected);
        // Passing the current page changes the location without leaving the page; Home, by
        // contrast, goes to the explorer.
        model_.select(clicked, model_.page());
    });
    if (target.isFolder()) {
        // With this policy Qt emits customContextMenuRequested instead of handling the menu
        // itself. Volume rows have no menu and keep the default.
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint& at) {
            for (const SidebarRow& entry : rows_)
                if (entry.button == row)
                    if (std::unique_ptr<QMenu> menu = menuFor(entry))
                        menu->exec(row->mapToGlobal(at));
        });
    }
    frame->addWidget(row);
    locations_->addWidget(holder);
    return row;
}

void SidebarView::rebuildLocations() {
    // Removes the rows only; the section label and its spacing stay as the first items of the
    // layout.
    discardRows(rows_);
    const std::optional<ScanTarget>& selection = model_.selection();
    ByteUnitStyle style = model_.unitStyle();
    for (const Volume& volume : model_.volumes()) {
        ScanTarget target = ScanTarget::volume(volume);
        QString title = QString::fromStdString(volume.name);
        // An empty selection equals no target, so without a selection no row is highlighted.
        bool selected = selection == target;
        RowButton* row = makeRow(target, title, VolumeLabels::symbolName(volume),
                                 SidebarRules::freeDetail(volume, style), selected);
        rows_.push_back({target, title, row, selected});
    }
    for (const RawPath& path : model_.folderTargets()) {
        ScanTarget target = ScanTarget::folder(path);
        QString title = SidebarRules::folderTitle(path);
        bool selected = selection == target;
        RowButton* row = makeRow(target, title, "folder", std::nullopt, selected);
        rows_.push_back({target, title, row, selected});
    }
    // New buttons start enabled, so a rebuild during a scan must apply the restriction again.
    refreshRows();
}

// With rows A, B and C and B selected, a running scan leaves B enabled and disables A and C; back
// at idle, all three are enabled.
void SidebarView::refreshRows() {
    bool idle = model_.activity() == AppModel::Activity::idle;
    for (SidebarRow& row : rows_)
        row.button->setEnabled(idle || row.selected);
}

// The caller owns the menu, which has no parent widget. The remove action is enabled according to
// the activity at the moment the menu is built.
std::unique_ptr<QMenu> SidebarView::menuFor(const SidebarRow& row) {
    const RawPath* path = row.target.folderPath();
    if (!path)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    QAction* remove = menu->addAction(QStringLiteral("Remove from Sidebar"));
    remove->setEnabled(model_.activity() == AppModel::Activity::idle);
    // Copied into the handler, because removing the folder can rebuild the list and destroy the
    // row that path points into.
    RawPath removed = *path;
    connect(remove, &QAction::triggered, this, [this, removed] { model_.removeFolderTarget(removed); });
    return menu;
}

} // namespace brevanto
