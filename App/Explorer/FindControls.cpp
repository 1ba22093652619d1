/*
 * Edits the explorer's find filter in a popup form and shows on the button whether that filter is
 * empty. Apart from Reset, a control's change goes through edit(), which copies the model's
 * filter, alters one field and hands the copy to setFindFilter(). findFilterChanged drives the
 * form's refresh() and the button's refreshIcon(). While refresh() fills the controls, syncing_ is
 * set, so the signals they send are not written back as edits. The button makes a new form at each
 * opening and holds it in a QPointer, which alone decides shown().
 */
#include "Explorer/FindControls.h"

#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/SizeCriterion.h"
#include "Model/AppModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QVBoxLayout>

namespace brevanto {

// Qt gives the first moment that exists on that day, which is later than 00:00 where a clock
// change skips midnight.
Date FindControls::startOfDay(QDate day) {
    return Date::fromSecondsSince1970(
        static_cast<double>(day.startOfDay(QTimeZone::systemTimeZone()).toSecsSinceEpoch()));
}

// Rounds down rather than toward zero, which matters before 1970: in UTC, -0.5 seconds becomes -1
// and falls on 31 December 1969, where a bare cast would give 0 and 1 January 1970.
QDate FindControls::day(Date date) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(date.secondsSince1970)),
                                         QTimeZone::systemTimeZone())
        .date();
}

FindControlsPopup::FindControlsPopup(AppModel& app, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , app_(app)
    , explorer_(explorerOf(app)) {
    // The click that closes the form on its button must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    // Each opening builds a new form, so what the constructor reads once, the trail and the mode,
    // is current when the form appears.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popupWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(partSpacing);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Search Filters"), this));
    header->itemAt(0)->widget()->setFont(Typography::font(TextStyle::headline));
    header->addStretch(1);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    reset_->setAutoDefault(false);
    // Replaces the whole filter, so it needs no copy from edit(); the controls follow through
    // findFilterChanged.
    connect(reset_, &QPushButton::clicked, this, [this] { explorer_.setFindFilter(FindFilter{}); });
    header->addWidget(reset_);
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);

    // The first entry carries no data and stands for the whole scan; the others carry their
    // folder's id. A trail of three folders gives four entries.
    scope_ = new QComboBox(this);
    scope_->addItem(QStringLiteral("Entire Scan"));
    for (const FileNode& folder : explorer_.trail())
        scope_->addItem(QString::fromStdString(folder.displayName),
                        QVariant::fromValue<qlonglong>(folder.id));
    // `activated` reports only the user's choice, so setCurrentIndex() in refresh() does not come
    // back as an edit. The other menus rely on this too.
    connect(scope_, &QComboBox::activated, this, [this](int index) {
        QVariant id = scope_->itemData(index);
        // Capturing by reference is sound here because edit() runs the change before it returns.
        edit([&](FindFilter& filter) {
            filter.folderID = id.isValid() ? std::optional<int64_t>(id.toLongLong()) : std::nullopt;
        });
    });
    form->addRow(QStringLiteral("Search in"), scope_);

    match_ = new QComboBox(this);
    match_->addItems({QStringLiteral("Name"), QStringLiteral("Full Path")});
    connect(match_, &QComboBox::activated, this,
            [this](int index) { edit([&](FindFilter& filter) { filter.path = index == 1; }); });
    form->addRow(QStringLiteral("Match"), match_);

    // In this mode the row is left out and kind_ stays null, which refresh() has to check.
    if (explorer_.mode() != ExplorerModel::Mode::largestFiles) {
        kind_ = new QComboBox(this);
        kind_->addItems({QStringLiteral("Any"), QStringLiteral("File"), QStringLiteral("Folder"),
                         QStringLiteral("Symbolic Link")});
        connect(kind_, &QComboBox::activated, this, [this](int index) {
            // Indexed by menu position, so the order must match the entries above and the numbers
            // refresh() maps back to.
            static constexpr std::optional<NodeKind> kinds[] = {std::nullopt, NodeKind::file,
                                                                NodeKind::directory, NodeKind::symlink};
            edit([&](FindFilter& filter) { filter.kind = kinds[index]; });
        });
        form->addRow(QStringLiteral("Kind"), kind_);
    }

    extension_ = new QLineEdit(this);
    extension_->setPlaceholderText(QStringLiteral("pdf"));
    // textEdited, unlike textChanged, is silent when refresh() calls setText().
    connect(extension_, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](FindFilter& filter) { filter.suffix = text.toStdString(); });
    });
    form->addRow(QStringLiteral("Extension"), extension_);
    form->addRow(new Divider(Qt::Horizontal, this));

    // Ties a size criterion to one filter field, chosen by member pointer. Reads go to the model
    // each time and writes pass through edit(), so syncing_ holds them back as well.
    auto bound = [this](std::optional<int64_t> FindFilter::*field) {
        return Binding<std::optional<int64_t>>{[this, field] { return explorer_.findFilter().*field; },
                                               [this, field](std::optional<int64_t> bytes) {
                                                   edit([&](FindFilter& filter) { filter.*field = bytes; });
                                               }};
    };
    minimum_ =
        new SizeCriterion(QStringLiteral("At least"), bound(&FindFilter::minimum), app_.unitStyle(), this);
    maximum_ =
        new SizeCriterion(QStringLiteral("At most"), bound(&FindFilter::maximum), app_.unitStyle(), this);
    // The form sets the criteria's titles in its own label column.
    minimum_->titleLabel()->hide();
    maximum_->titleLabel()->hide();
    form->addRow(QStringLiteral("At least"), minimum_);
    form->addRow(QStringLiteral("At most"), maximum_);

    warning_ = new WrappedText(minimumExceedsText, Typography::font(TextStyle::caption),
                               TextColor::role(Theme::caution), this);
    // Symbol and text share this widget so that refresh() can show or hide both through the text's
    // parent.
    auto* warningRow = new QWidget(this);
    auto* warningLine = new QHBoxLayout(warningRow);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(4);
    auto* warningSymbol =
        new SymbolImage("exclamationmark.triangle", 12, TextColor::role(Theme::caution), warningRow);
    warningLine->addWidget(warningSymbol);
    warningLine->addWidget(warning_, 1);
    form->addRow(warningRow);
    form->addRow(new Divider(Qt::Horizontal, this));

    dateRow(form, QStringLiteral("Modified since"), &FindFilter::since, sinceToggle_, sinceDate_);
    dateRow(form, QStringLiteral("Before"), &FindFilter::until, untilToggle_, untilDate_);
    column->addLayout(form);

    auto* footer = new QHBoxLayout;
    footer->addWidget(new WrappedText(QStringLiteral("Size filters use size on disk."),
                                      Typography::font(TextStyle::caption), TextColor::secondary(), this));
    footer->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &FindControlsPopup::doneRequested);
    footer->addWidget(done_);
    column->addLayout(footer);

    // The first refresh() is called by hand, since the filter may already be set and no change
    // signal announces it.
    connect(&explorer_, &ExplorerModel::findFilterChanged, this, &FindControlsPopup::refresh);
    refresh();
}

// Builds one optional date bound as a checkbox with a picker. Both are handed back through the
// reference parameters, which the constructor binds to its members, so refresh() can reach them.
void FindControlsPopup::dateRow(QFormLayout* form, const QString& title,
                                std::optional<Date> FindFilter::*field, QCheckBox*& toggle,
                                QDateEdit*& picker) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    toggle = new QCheckBox(title, row);
    picker = new QDateEdit(row);
    // The day as every other date of the application is written.
    picker->setDisplayFormat(DateFormatting::dateFieldFormat());
    picker->setCalendarPopup(true);
    picker->setAccessibleName(title);
    line->addWidget(toggle);
    line->addStretch(1);
    line->addWidget(picker);
    form->addRow(row);
    // `toggled` also fires for setChecked() in refresh(), hence the guard. Ticking the box starts
    // the bound at the beginning of today; clearing it removes the bound.
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        if (syncing_)
            return;
        edit([&](FindFilter& filter) {
            filter.*field =
                on ? std::optional<Date>(FindControls::startOfDay(QDate::currentDate())) : std::nullopt;
        });
    });
    connect(picker, &QDateEdit::dateChanged, this, [this, field](QDate day) {
        // Without a bound in the filter a new day is ignored, so the picker alone cannot switch
        // one on.
        if (syncing_ || !(explorer_.findFilter().*field))
            return;
        edit([&](FindFilter& filter) { filter.*field = FindControls::startOfDay(day); });
    });
}

// Starts from the model's current filter, not from the controls, so the fields that `change`
// leaves alone keep their values.
void FindControlsPopup::edit(const std::function<void(FindFilter&)>& change) {
    if (syncing_)
        return;
    FindFilter filter = explorer_.findFilter();
    change(filter);
    explorer_.setFindFilter(std::move(filter));
}

// Copies the filter into the controls. `filter` refers to the model's own object, so nothing may
// alter it before the end; syncing_ ensures that by making edit() return at once.
void FindControlsPopup::refresh() {
    syncing_ = true;
    const FindFilter& filter = explorer_.findFilter();
    reset_->setEnabled(filter != FindFilter{});
    int scope = 0;
    // Starts at 1 because entry 0 has no id to compare.
    for (int i = 1; i < scope_->count(); ++i)
        if (filter.folderID && scope_->itemData(i).toLongLong() == *filter.folderID)
            scope = i;
    scope_->setCurrentIndex(scope);
    match_->setCurrentIndex(filter.path ? 1 : 0);
    if (kind_) {
        int kind = 0;
        // A kind that is neither a folder nor a symbolic link is shown as "File".
        if (filter.kind)
            kind = *filter.kind == NodeKind::directory ? 2 : *filter.kind == NodeKind::symlink ? 3 : 1;
        kind_->setCurrentIndex(kind);
    }
    QString suffix = QString::fromStdString(filter.suffix);
    // setText() moves the cursor to the end, so equal text is left alone; otherwise typing in the
    // middle of the extension would throw the cursor out of place.
    if (extension_->text() != suffix)
        extension_->setText(suffix);
    minimum_->refresh();
    maximum_->refresh();
    // Needs both bounds: 10 MB and 5 MB bring the warning up, while equal bounds or a single one
    // do not.
    warning_->parentWidget()->setVisible(filter.minimum && filter.maximum &&
                                         *filter.minimum > *filter.maximum);
    auto date = [](const std::optional<Date>& value, QCheckBox* toggle, QDateEdit* picker) {
        // Ticking the box sends `toggled`. Were it let through, a stored date would be overwritten
        // with today before the picker got to show it.
        toggle->setChecked(value.has_value());
        picker->setVisible(value.has_value());
        if (value)
            picker->setDate(FindControls::day(*value));
    };
    date(filter.since, sinceToggle_, sinceDate_);
    date(filter.until, untilToggle_, untilDate_);
    syncing_ = false;
}

void FindControlsPopup::keyPressEvent(QKeyEvent* event) {
    // "Done" is the form's default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Qt gives a default button its Return key only within a QDialog, and this form is a
        // QFrame, so the key is handled here.
        emit doneRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Hiding is common to every way the form closes, so this one signal is enough for the button to
// notice.
void FindControlsPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit hidden();
}

FindControls::FindControls(AppModel& app, QWidget* parent)
    : SymbolButton(emptySymbol, TextColor::secondary(), parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    setAccessibleName(QStringLiteral("Search filters"));
    setToolTip(QStringLiteral("Filter this scan"));
    setObjectName(QStringLiteral("explorer.filters"));
    connect(this, &QToolButton::clicked, this, [this] { setShown(!shown()); });
    connect(&explorer_, &ExplorerModel::findFilterChanged, this, &FindControls::refreshIcon);
    refreshIcon();
}

void FindControls::setShown(bool shown) {
    if (shown == this->shown())
        return;
    if (!shown) {
        // popup_ is cleared first because close() hides the form and so emits `hidden` during the
        // call; its handler then finds nothing left to clear.
        FindControlsPopup* closing = popup_;
        popup_ = nullptr;
        closing->close();
        return;
    }
    popup_ = new FindControlsPopup(app_, this);
    connect(popup_, &FindControlsPopup::doneRequested, this, [this] { setShown(false); });
    // Deletion after closing is deferred, so the QPointer alone would keep shown() true for a
    // while. Comparing with `opened` stops a late signal from an old form from clearing the
    // pointer to a newer one.
    connect(popup_, &FindControlsPopup::hidden, this, [this, opened = popup_.data()] {
        if (popup_ == opened)
            popup_ = nullptr;
    });
    // The form needs its final size before it is placed, since the position depends on its width.
    popup_->adjustSize();
    // Lines up the right edges, 4 pixels below the button: for a button 30 wide and a form 350
    // wide, x is -320 from the button's left edge.
    QPoint below = mapToGlobal(QPoint(width() - popup_->width(), height() + 4));
    if (QScreen* screen = this->screen()) {
        QRect room = screen->availableGeometry();
        // Keeps the form on the screen sideways. With room from 0 to 1439 and a width of 350, x is
        // at most 1089. The inner max() keeps the upper limit from dropping below the lower one on
        // a narrow screen, which std::clamp does not allow.
        below.setX(std::clamp(below.x(), room.left(), std::max(room.left(), room.right() - popup_->width())));
    }
    popup_->move(below);
    popup_->show();
    // With the focus here, Space or Return closes the form straight after it opens.
    popup_->doneButton()->setFocus();
}

void FindControls::refreshIcon() {
    // Both symbols are string constants, so keeping the bare pointer for shownSymbol() raises no
    // question of ownership.
    symbol_ = symbol(explorer_.findFilter());
    setSymbol(symbol_);
}

} // namespace brevanto
