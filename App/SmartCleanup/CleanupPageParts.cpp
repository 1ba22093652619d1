/*
 * Builds the rows, sections and summary of the cleanup page as widgets that keep no selection of
 * their own. A click on a box or button calls the `SmartCleanupModel`, whose signals then bring
 * the widgets up to date through their `refresh` methods, so what is drawn follows the model. A
 * `GroupSection` holds one `RuleRow` per rule result, and an open `RuleRow` holds `FindingRow`s
 * for its first findings, while `StagedSection` lists the items added by hand and `SummaryCard`
 * sums up the selection. Constructors create their labels empty and end with a `refresh` or
 * `rebuild` that fills them, so that call has to stay after the last widget it touches.
 */
#include "SmartCleanup/CleanupPageParts.h"

#include "Cleanup/CleanupModel.h"
#include "Design/Card.h"
#include "Design/CheckIndicator.h"
#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/ElidedLine.h"
#include "Design/Icons.h"
#include "Design/Motion.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/ModelTexts.h"
#include "SmartCleanup/SmartCleanupModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

// Put before a size that is only known to be at least that much, as when a folder was not measured
// to the end.
const QString lowerBoundPrefix = QStringLiteral("\u2265 ");

QString bytesText(std::int64_t bytes, ByteUnitStyle style) {
    return qtText(ByteFormatting::string(bytes, style));
}

// The label belongs to `parent` but is in no layout yet, so the caller still has to place it. The
// limit of one line keeps figures and headings from growing in height when the column gets narrow.
WrappedText* oneLine(const QString& text, const QFont& font, TextColor color, QWidget* parent) {
    auto* line = new WrappedText(text, font, color, parent);
    line->setMaximumLines(1);
    return line;
}

/// The name over the whole path, both cut short in the middle (the path in the middle of
/// its folders), the path as tooltip.
QWidget* nameBlock(const RawPath& path, ElidedLine*& name, ElidedLine*& pathLine, QWidget* parent) {
    // Both lines are handed back through the reference parameters, yet the block owns them: the
    // caller's pointers are good only as long as the block lives.
    auto* block = new QWidget(parent);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    QString shown = qtText(path.displayString());
    name = new ElidedLine(CleanupPageTexts::name(path), Typography::font(TextStyle::callout),
                          TextColor::primary(), block);
    pathLine = new ElidedLine(shown, Typography::font(TextStyle::caption), TextColor::secondary(), block);
    // Narrow, the folders give way before the item's own name does.
    pathLine->setElidesAsPath(true);
    lines->addWidget(name);
    lines->addWidget(pathLine);
    block->setToolTip(shown);
    // Takes the width the row has to spare, so the boxes, icons and figures beside it keep their
    // natural width and the name and path are what gets shortened.
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return block;
}

/// What a section of the page holds, under its heading.
WrappedText* sectionExplanation(const QString& text, QWidget* parent) {
    // Wrapped whole, however narrow the page: a cut explanation says nothing.
    return new WrappedText(text, Typography::font(TextStyle::callout), TextColor::secondary(), parent);
}

// Creating the layout with `owner` installs it there and gives `owner` the ownership. A widget can
// have only one layout, so call this once per widget. The margins are zero because the surrounding
// column already sets the distance to the edges.
QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// MARK: Texts

QString CleanupPageTexts::size(std::optional<std::int64_t> bytes, bool lowerBound, ByteUnitStyle style) {
    // A missing size is "Unknown" whatever `lowerBound` says, while a size of 0 is a real figure
    // and is formatted like any other. With a size and `lowerBound` true, the same figure gets the
    // "≥ " prefix.
    if (!bytes)
        return QStringLiteral("Unknown");
    return (lowerBound ? lowerBoundPrefix : QString()) + bytesText(*bytes, style);
}

QString CleanupPageTexts::items(std::int64_t count) {
    return counted(count, "item");
}

// Joins the rule's summary and its number of findings with a middle dot. The count is that of the
// whole result, not of the rows an open rule shows.
QString CleanupPageTexts::ruleSubtitle(const CleanupRule& rule, std::int64_t findings) {
    return qtText(rule.summary) + QStringLiteral(" \u00B7 ") + items(findings);
}

// `count` is the number of findings left out of the list, not the total: 12 gives "and 12 more
// (included when the rule is ticked)".
QString CleanupPageTexts::more(std::int64_t count) {
    return QStringLiteral("and ") + grouped(count) +
           QStringLiteral(" more (included when the rule is ticked)");
}

QString CleanupPageTexts::name(const RawPath& path) {
    return qtText(DisplayName::render(path.lastComponent()));
}

// MARK: DisclosureChevron

DisclosureChevron::DisclosureChevron(std::function<double()> turn, QWidget* parent)
    : QWidget(parent)
    , turn_(std::move(turn)) {
    Accessibility::install();
    setFixedSize(12, 12);
    // Lets clicks fall through to the button the chevron lies on, so pressing the arrow opens and
    // closes the rule just as pressing its title does.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DisclosureChevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rotation works about the painter's origin, so the origin is moved to the centre, turned, and
    // moved back. `turn_` is read at each paint: 0 leaves the arrow pointing right, 0.5 turns it
    // 45 degrees clockwise and 1 turns it 90, pointing down.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(90 * turn_());
    painter.translate(-width() / 2.0, -height() / 2.0);
    Icons::paint(painter, QRectF(rect()), "chevron.right", TextColor::secondary().resolve());
}

// MARK: CheckBox

CheckBox::CheckBox(std::optional<bool> state, QWidget* parent)
    : QAbstractButton(parent)
    , state_(state) {
    // The button is not made checkable, so a click only emits `clicked` and leaves `state_` as it
    // was. The owner passes the click to the model, and the new mark arrives through `setState`
    // once the model has changed.
    Accessibility::install();
    setCursor(Qt::PointingHandCursor);
    // The keyboard can reach the box with Tab, but a mouse click does not take the focus away from
    // where it is.
    setFocusPolicy(Qt::TabFocus);
}

// An empty optional stands for "some but not all" throughout this class. It must be tested before
// the value is read, here and in `valueText`.
Qt::CheckState CheckBox::checkState(std::optional<bool> state) {
    if (!state)
        return Qt::PartiallyChecked;
    return *state ? Qt::Checked : Qt::Unchecked;
}

QString CheckBox::valueText(std::optional<bool> state) {
    if (!state)
        return QStringLiteral("Mixed");
    return *state ? QStringLiteral("On") : QStringLiteral("Off");
}

void CheckBox::setState(std::optional<bool> state) {
    // Rows call this on every selection change, also when their own box is not concerned. Stopping
    // here spares a repaint and keeps assistive technologies from announcing a change that did not
    // happen.
    if (state == state_)
        return;
    state_ = state;
    update();
    // Sent after `state_` is set, so a screen reader that asks back on receiving the event gets
    // the same value the event carries.
    QAccessibleValueChangeEvent event(this, valueText(state_));
    QAccessible::updateAccessibility(&event);
}

QSize CheckBox::sizeHint() const {
    // The edge grows with the title font and is rounded up to whole pixels, so a font of 15.5
    // pixels gives 17.5 and thus a box of 18 by 18.
    int edge = static_cast<int>(std::ceil(Typography::pixels(Typography::font(TextStyle::title3)) + 2));
    return {edge, edge};
}

void CheckBox::addAccessibleState(QAccessible::State& state) const {
    state.checkable = true;
    // The mixed state is reported as not checked plus the mixed flag, so the two flags are never
    // both set: empty gives false and true, a ticked box true and false.
    state.checked = state_.value_or(false);
    state.checkStateMixed = !state_.has_value();
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The box the review list and the settings draw: at this small size the symbol set's
    // boxes blur their mark into the fill (the mixed bar under 3 : 1 on a dark card).
    CheckIndicator::paint(painter, QRectF(rect()), checkState(state_), isEnabled(), isDown());
}

// MARK: FindingRow

FindingRow::FindingRow(SmartCleanupModel& smart, AppModel& app, CleanupFinding finding,
                       std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , app_(app)
    , finding_(std::move(finding)) {
    QHBoxLayout* line = row(this, 10);
    // Starts unticked only as a placeholder: the `refresh` at the end of the constructor sets the
    // real state from the model before the row is shown.
    box_ = new CheckBox(false, this);
    box_->setAccessibleName(QStringLiteral("Select ") + CleanupPageTexts::name(finding_.path));
    line->addWidget(box_, 0, Qt::AlignVCenter);
    line->addWidget(new SymbolImage(finding_.kind == NodeKind::directory ? "folder" : "doc",
                                    Typography::pixels(Typography::font(TextStyle::callout)) + 2,
                                    TextColor::secondary(), this),
                    0, Qt::AlignVCenter);
    line->addWidget(nameBlock(finding_.path, name_, path_, this), 1, Qt::AlignVCenter);
    // The size over the date, as the name over its path: side by side, the two took what
    // a narrow column has left and the name and path were cut to a few letters.
    auto* figures = new QWidget(this);
    auto* figureLines = new QVBoxLayout(figures);
    figureLines->setContentsMargins(0, 0, 0, 0);
    figureLines->setSpacing(1);
    size_ = oneLine({}, Typography::font(TextStyle::callout, true), TextColor::primary(), figures);
    size_->setTextAlignment(Qt::AlignRight);
    // Short and long sizes share at least this width, so the right-aligned figures of neighbouring
    // rows form one column and the names beside them end at about the same place.
    size_->setMinimumWidth(70);
    figureLines->addWidget(size_);
    // A finding without a modification time gets no date label at all, and the size then stands
    // alone, centred beside the name. `dateText` returns an empty string in that case.
    if (finding_.modificationTime) {
        date_ = oneLine(DateFormatting::relative(*finding_.modificationTime, Date::now()),
                        Typography::font(TextStyle::caption), TextColor::secondary(), figures);
        date_->setTextAlignment(Qt::AlignRight);
        date_->setToolTip(QStringLiteral("Last changed"));
        figureLines->addWidget(date_);
    }
    // Keeps the figures at their natural width. The name block has the stretch factor and takes
    // the rest of the line.
    figures->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->addWidget(figures, 0, Qt::AlignVCenter);

    // The file manager is asked for the very bytes of the path, not its display text,
    // where a byte that is no text is written as "\xNN".
    reveal_ = new QAction(QStringLiteral("Show in File Manager"), this);
    addAction(reveal_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The closure holds its own shared pointer, so the desktop services live at least as long as
    // this connection. Without any services the menu entry is still there but does nothing.
    connect(reveal_, &QAction::triggered, this, [this, desktop] {
        if (desktop)
            desktop->reveal({fileURL(finding_.path)});
    });
    // Only the model is changed here. The box is redrawn when `selectedChanged` comes back to
    // `refresh`, which also covers changes made elsewhere, such as ticking the whole rule.
    connect(box_, &QAbstractButton::clicked, this, [this] { smart_.toggle(finding_.path); });
    connect(&smart_, &SmartCleanupModel::selectedChanged, this, &FindingRow::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &FindingRow::refresh);
    refresh();
}

QString FindingRow::nameText() const {
    return name_->text();
}

QString FindingRow::pathText() const {
    return path_->text();
}

QString FindingRow::sizeText() const {
    return size_->text();
}

QString FindingRow::dateText() const {
    return date_ ? date_->text() : QString();
}

void FindingRow::refresh() {
    box_->setState(smart_.selected().contains(finding_.path));
    // Without a size there is no figure to be a lower bound of.
    size_->setText(
        CleanupPageTexts::size(finding_.allocatedBytes, !finding_.measurementComplete, app_.unitStyle()));
    // The label's width follows its text, so the layout has to be told to measure again: a change
    // of unit style can make the same size wider or narrower.
    size_->updateGeometry();
}

// MARK: RuleRow

RuleRow::RuleRow(SmartCleanupModel& smart, AppModel& app, CleanupRuleResult result,
                 std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , app_(app)
    , result_(std::move(result))
    , desktop_(std::move(desktop)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(8);
    auto* main = new QWidget(this);
    QHBoxLayout* line = row(main, 10);
    box_ = new CheckBox(false, main);
    line->addWidget(box_, 0, Qt::AlignVCenter);

    disclosure_ = new RowButton(RowButtonStyle{.radius = 6}, main);
    disclosure_->content()->setSpacing(8);
    auto* texts = new QWidget(disclosure_);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    // Both wrap whole: in a narrow column a rule cut after a few words is not told apart.
    title_ =
        new WrappedText({}, Typography::font(TextStyle::body, QFont::Medium), TextColor::primary(), texts);
    subtitle_ = new WrappedText({}, Typography::font(TextStyle::caption), TextColor::secondary(), texts);
    textColumn->addWidget(title_);
    textColumn->addWidget(subtitle_);
    disclosure_->addWidget(texts, 1);
    warning_ = new SymbolImage("exclamationmark.triangle.fill", 14, TextColor::role(PlatformColor::orange),
                               disclosure_);
    disclosure_->addWidget(warning_);
    size_ = oneLine({}, Typography::font(TextStyle::body, true), TextColor::primary(), disclosure_);
    size_->setTextAlignment(Qt::AlignRight);
    size_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    disclosure_->addWidget(size_);
    // The chevron reads `turn_`, which is set only two statements further down, and the
    // animation's callback reads `chevron_`. Both closures run later, on a paint or an animation
    // step, so neither may be called before both fields are set.
    chevron_ = new DisclosureChevron([this] { return turn_->value(); }, disclosure_);
    disclosure_->addWidget(chevron_);
    turn_ = new AnimatedValue(0, this, [this] { chevron_->update(); });
    line->addWidget(disclosure_, 1);
    column_->addWidget(main);

    // A click ticks the whole rule unless it is already fully ticked. Not ticked (false) and mixed
    // (empty) both differ from true and select everything; only true compares equal and clears the
    // rule. A mixed rule therefore needs two clicks to be cleared.
    connect(box_, &QAbstractButton::clicked, this,
            [this] { smart_.setRule(result_, smart_.ruleSelection(result_) != std::optional<bool>(true)); });
    connect(disclosure_, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    connect(&smart_, &SmartCleanupModel::selectedChanged, this, &RuleRow::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &RuleRow::refresh);
    refresh();
}

void RuleRow::setResult(CleanupRuleResult result) {
    // An unchanged result leaves the row and its open details untouched, so a refresh of the
    // section does not rebuild finding rows for nothing.
    if (result == result_)
        return;
    result_ = std::move(result);
    // The details were built from the old result, so an open rule gets new ones in the same call
    // and stays open, with the chevron where it is. `buildDetails` also resets `more_`, which
    // pointed into the deleted widget.
    if (isExpanded()) {
        delete details_;
        details_ = nullptr;
        buildDetails();
    }
    refresh();
}

void RuleRow::setExpanded(bool expanded) {
    if (expanded == isExpanded())
        return;
    // The finding rows exist only while the rule is open.
    if (expanded) {
        // `buildDetails` overwrites `details_` without deleting what it held, so it may run only
        // while there are no details. The early return above sees to that here, and `setResult`
        // deletes the old ones first.
        buildDetails();
    } else {
        delete details_;
        details_ = nullptr;
        // The "and N more" label was a child of the details and went with them. Left set, the
        // pointer would have `moreText` read a deleted widget.
        more_ = nullptr;
    }
    turn_->setTarget(expanded ? 1 : 0, Motion::allowed());
    // Needed for the accessible name of the disclosure button, which ends in ", collapse" or ",
    // expand" depending on whether the rule is open now.
    refresh();
}

void RuleRow::buildDetails() {
    details_ = new QWidget(this);
    auto* column = new QVBoxLayout(details_);
    // The left margin moves the details in, so that they read as part of the rule above them.
    column->setContentsMargins(30, 0, 0, 0);
    column->setSpacing(6);
    auto* impact = new WrappedText(qtText(result_.rule.impact), Typography::font(TextStyle::callout),
                                   TextColor::secondary(), details_);
    column->addWidget(impact);
    for (const std::string& note : result_.notes) {
        auto* noteRow = new QWidget(details_);
        QHBoxLayout* noteLine = row(noteRow, 6);
        TextColor orange = TextColor::role(PlatformColor::orange);
        noteLine->addWidget(new SymbolImage("exclamationmark.triangle", 12, orange, noteRow), 0,
                            Qt::AlignTop);
        noteLine->addWidget(
            new WrappedText(qtText(note), Typography::font(TextStyle::caption), orange, noteRow), 1);
        column->addWidget(noteRow);
    }
    // Caps the number of rows, as each finding costs several widgets and connections. If
    // `shownFindings` were 5, a rule with 8 findings would get five rows and the line "and 3
    // more", while one with exactly 5 gets no such line. The hidden ones still count in the rule's
    // size and subtitle.
    const size_t shown = std::min<size_t>(result_.findings.size(), shownFindings);
    for (size_t i = 0; i < shown; ++i)
        column->addWidget(new FindingRow(smart_, app_, result_.findings[i], desktop_, details_));
    // Cleared on each build, so a result that now fits the limit does not keep a pointer to the
    // label of an earlier build.
    more_ = nullptr;
    if (result_.findings.size() > shown) {
        more_ = new WrappedText(
            CleanupPageTexts::more(static_cast<std::int64_t>(result_.findings.size() - shown)),
            Typography::font(TextStyle::caption), TextColor::secondary(), details_);
        column->addWidget(more_);
    }
    column_->addWidget(details_);
}

QString RuleRow::sizeText() const {
    return size_->text();
}

QString RuleRow::subtitleText() const {
    return subtitle_->text();
}

QString RuleRow::warningToolTip() const {
    // `isHidden` reflects what `refresh` last chose with `setVisible`, even while the page itself
    // is not on screen. `isVisible` would then be false and the notes would seem to be missing.
    return warning_->isHidden() ? QString() : warning_->toolTip();
}

std::vector<FindingRow*> RuleRow::findingRows() const {
    std::vector<FindingRow*> rows;
    // The rows are direct children of the details widget and come back in the order they were
    // made, which is the order of the findings. A closed rule gives an empty list.
    if (details_)
        for (FindingRow* finding : details_->findChildren<FindingRow*>(Qt::FindDirectChildrenOnly))
            rows.push_back(finding);
    return rows;
}

std::optional<QString> RuleRow::moreText() const {
    return more_ ? std::optional<QString>(more_->text()) : std::nullopt;
}

double RuleRow::chevronTurn() const {
    return turn_->value();
}

void RuleRow::refresh() {
    const CleanupRule& rule = result_.rule;
    // True, false or empty when only part of the rule's findings is selected, which the box draws
    // as its mixed mark.
    box_->setState(smart_.ruleSelection(result_));
    box_->setAccessibleName(QStringLiteral("Select ") + qtText(rule.title));
    title_->setText(qtText(rule.title));
    subtitle_->setText(
        CleanupPageTexts::ruleSubtitle(rule, static_cast<std::int64_t>(result_.findings.size())));
    QStringList notes;
    for (const std::string& note : result_.notes)
        notes << qtText(note);
    // One note per line. The same notes are written out when the rule is open; while it is closed,
    // the triangle and its tooltip are the only sign of them.
    warning_->setToolTip(notes.join(QLatin1Char('\n')));
    warning_->setVisible(!notes.isEmpty());
    size_->setText(
        CleanupPageTexts::size(result_.allocatedBytes(), result_.isLowerBound(), app_.unitStyle()));
    size_->updateGeometry();
    disclosure_->setAccessibleName(
        qtText(rule.title) + (isExpanded() ? QStringLiteral(", collapse") : QStringLiteral(", expand")));
}

// MARK: GroupSection

GroupSection::GroupSection(SmartCleanupModel& smart, AppModel& app, CleanupRule::Group group,
                           std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , app_(app)
    , group_(group)
    , desktop_(std::move(desktop)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Decides both the symbol and the tint: a green seal for this group, an orange eye for the
    // other. The same test picks the wording in `title` and `explanation`, so a further group
    // would need a case in all three places.
    const bool safe = group == CleanupRule::Group::safeToClear;
    TextColor tint = TextColor::role(safe ? PlatformColor::green : PlatformColor::orange);
    auto* header = new QWidget(this);
    QHBoxLayout* headerLine = row(header, 6);
    QFont titleFont = Typography::font(TextStyle::title3, QFont::DemiBold);
    headerLine->addWidget(
        new SymbolImage(safe ? "checkmark.seal" : "eye", Typography::pixels(titleFont) + 2, tint, header), 0,
        Qt::AlignVCenter);
    auto* titleText = oneLine(title(group), titleFont, tint, header);
    titleText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    headerLine->addWidget(titleText, 0, Qt::AlignVCenter);
    headerLine->addStretch(1);
    total_ = oneLine({}, Typography::font(TextStyle::body, true), TextColor::secondary(), header);
    total_->setTextAlignment(Qt::AlignRight);
    total_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    headerLine->addWidget(total_, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(sectionExplanation(explanation(group), this));
    status_ = oneLine({}, Typography::font(TextStyle::body), TextColor::secondary(), this);
    status_->setContentsMargins(0, 4, 0, 4);
    column->addWidget(status_);
    list_ = new Card(0, false, this);
    list_->content()->setSpacing(0);
    column->addWidget(list_);
    unlisted_ = new WrappedText({}, Typography::font(TextStyle::caption), TextColor::secondary(), this);
    column->addWidget(unlisted_);

    // Selection changes are not listened to here, as neither the total nor the notes depend on
    // what is ticked by way of this section; the rows inside follow `selectedChanged` on their
    // own.
    connect(&smart_, &SmartCleanupModel::resultsChanged, this, &GroupSection::refresh);
    connect(&smart_, &SmartCleanupModel::isDetectingChanged, this, &GroupSection::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &GroupSection::refresh);
    refresh();
}

QString GroupSection::title(CleanupRule::Group group) {
    return group == CleanupRule::Group::safeToClear ? QStringLiteral("Safe to clear")
                                                    : QStringLiteral("Worth a look");
}

QString GroupSection::explanation(CleanupRule::Group group) {
    return group == CleanupRule::Group::safeToClear
               ? QStringLiteral(
                     "Caches and logs apps and tools rebuild by themselves. Ticked for you, except build "
                     "data.")
               : QStringLiteral(
                     "Rebuildable, but costs time or downloads to get back. Never ticked for you.");
}

QString GroupSection::totalText() const {
    return total_->isHidden() ? QString() : total_->text();
}

QString GroupSection::statusText() const {
    return status_->isHidden() ? QString() : status_->text();
}

QString GroupSection::unlistedText() const {
    return unlisted_->isHidden() ? QString() : unlisted_->text();
}

std::vector<RuleRow*> GroupSection::rows() const {
    std::vector<RuleRow*> rows;
    // The layout also holds the dividers, which the cast leaves out, so the rows come back in the
    // order they are shown.
    for (int i = 0; i < list_->content()->count(); ++i)
        if (auto* rule = qobject_cast<RuleRow*>(list_->content()->itemAt(i)->widget()))
            rows.push_back(rule);
    return rows;
}

void GroupSection::refresh() {
    std::vector<CleanupRuleResult> results = smart_.results(group_);
    // The pair is the sum in `first` and, in `second`, whether that sum is only a lower bound.
    SmartCleanupModel::Size total = smart_.total(group_);
    const bool empty = results.empty();
    total_->setVisible(!empty);
    total_->setText(CleanupPageTexts::size(total.first, total.second, app_.unitStyle()));
    total_->updateGeometry();
    // Shown only while the group has no results. If some are already there during detection, the
    // list is shown and "Looking…" is not.
    status_->setVisible(empty);
    status_->setText(smart_.isDetecting() ? QStringLiteral("Looking\u2026")
                                          : QStringLiteral("Nothing found."));
    list_->setVisible(!empty);
    QStringList unlisted;
    for (const std::string& note : smart_.unlistedNotes(group_))
        unlisted << qtText(note);
    // Set apart from the results: these notes appear even when the group has nothing to list,
    // under "Nothing found.".
    unlisted_->setText(unlisted.join(QLatin1Char('\n')));
    unlisted_->setVisible(!unlisted.isEmpty());

    // Rows of rules that still found something are kept, open or not; the dividers are
    // laid again between them.
    std::map<std::string, RuleRow*> kept;
    QVBoxLayout* content = list_->content();
    // `takeAt` removes the layout item but leaves its widget alone. Dividers are deleted here,
    // while rule rows stay alive as children of the card, still reachable through `rows_`, until
    // they are placed again or deleted below.
    while (QLayoutItem* item = content->takeAt(0)) {
        if (auto* divider = qobject_cast<Divider*>(item->widget()))
            delete divider;
        delete item;
    }
    for (CleanupRuleResult& result : results) {
        // Copied before `result` is moved from, because the id is still needed as the key in
        // `kept`.
        std::string id = result.rule.id;
        RuleRow* ruleRow = nullptr;
        if (auto found = rows_.find(id); found != rows_.end()) {
            ruleRow = found->second;
            // Taken out of `rows_` once reused, so what is left there after the loop is exactly
            // the rows whose rule has no result any more. With rows A, B, C and new results A, C,
            // D, rows A and C are kept, D is created and B is deleted.
            rows_.erase(found);
            ruleRow->setResult(std::move(result));
        } else {
            ruleRow = new RuleRow(smart_, app_, std::move(result), desktop_, list_);
        }
        // `kept` is empty only for the first row, so three rows get two dividers and no line
        // stands above the first or below the last.
        if (!kept.empty())
            content->addWidget(new Divider(Qt::Horizontal, list_));
        content->addWidget(ruleRow);
        kept.emplace(id, ruleRow);
    }
    for (auto& [id, gone] : rows_)
        delete gone;
    rows_ = std::move(kept);
}

// MARK: StagedSection

StagedSection::StagedSection(SmartCleanupModel& smart, AppModel& app, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , app_(app) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QWidget(this);
    QHBoxLayout* headingLine = row(heading, 6);
    QFont headingFont = Typography::font(TextStyle::title3, QFont::DemiBold);
    headingLine->addWidget(new SymbolImage("tray.and.arrow.down", Typography::pixels(headingFont) + 2,
                                           TextColor::primary(), heading),
                           0, Qt::AlignVCenter);
    headingLine->addWidget(
        oneLine(QStringLiteral("Added by you"), headingFont, TextColor::primary(), heading), 1,
        Qt::AlignVCenter);
    column->addWidget(heading);
    column->addWidget(sectionExplanation(
        QStringLiteral(
            "Items you added from the explorer. They are checked like everything else before they move."),
        this));
    list_ = new Card(12, false, this);
    list_->content()->setSpacing(6);
    column->addWidget(list_);

    // Only a change of the list itself rebuilds the rows. Ticking a box leads to `refresh`, which
    // keeps the widgets, so a box is not deleted while it is still handling its own click.
    connect(&smart_, &SmartCleanupModel::stagedChanged, this, &StagedSection::rebuild);
    connect(&smart_, &SmartCleanupModel::selectedChanged, this, &StagedSection::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &StagedSection::refresh);
    rebuild();
}

void StagedSection::rebuild() {
    // The box's parent is the line widget that holds the whole row, so deleting it takes the name,
    // size and remove button along and drops the row from the card's layout. This relies on the
    // box being a direct child of that line.
    for (Row& old : rows_)
        delete old.box->parentWidget();
    rows_.clear();
    for (const auto& [path, bytes] : smart_.staged()) {
        auto* line = new QWidget(list_);
        QHBoxLayout* layout = row(line, 10);
        Row item{.path = path};
        item.box = new CheckBox(false, line);
        item.box->setAccessibleName(QStringLiteral("Select ") + CleanupPageTexts::name(path));
        layout->addWidget(item.box, 0, Qt::AlignVCenter);
        layout->addWidget(nameBlock(path, item.name, item.pathLine, line), 1, Qt::AlignVCenter);
        item.size = oneLine({}, Typography::font(TextStyle::callout, true), TextColor::primary(), line);
        item.size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        layout->addWidget(item.size, 0, Qt::AlignVCenter);
        item.remove = new PlainButton({}, "xmark.circle.fill", Typography::font(TextStyle::callout),
                                      TextColor::secondary(), line);
        item.remove->setToolTip(QStringLiteral("Remove from the list (nothing on disk changes)"));
        item.remove->setAccessibleName(QStringLiteral("Remove ") + CleanupPageTexts::name(path) +
                                       QStringLiteral(" from the list"));
        layout->addWidget(item.remove, 0, Qt::AlignVCenter);
        list_->addWidget(line);
        // The click handlers run long after this pass of the loop, when `path` no longer exists,
        // so each of them captures its own copy of the path.
        RawPath key = path;
        connect(item.box, &QAbstractButton::clicked, this, [this, key] { smart_.toggle(key); });
        // Queued: the row goes with the list it is part of.
        connect(
            item.remove, &QAbstractButton::clicked, this, [this, key] { smart_.unstage(key); },
            Qt::QueuedConnection);
        rows_.push_back(item);
    }
    // The new rows still have unticked boxes and empty sizes; this fills them in.
    refresh();
}

void StagedSection::refresh() {
    std::int64_t index = 0;
    for (Row& item : rows_) {
        item.box->setState(smart_.selected().contains(item.path));
        // Row and size are matched by position: the third row shows the size of the third staged
        // entry. `rows_` must therefore have been built from the present list, in its order,
        // before this runs.
        item.size->setText(CleanupPageTexts::size(smart_.staged()[static_cast<size_t>(index++)].second, false,
                                                  app_.unitStyle()));
        item.size->updateGeometry();
    }
}

// MARK: SummaryCard

SummaryCard::SummaryCard(SmartCleanupModel& smart, AppModel& app, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , app_(app) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(18);

    auto* selection = new QVBoxLayout;
    selection->setSpacing(6);
    selection->addWidget(oneLine(QStringLiteral("Selected for review"),
                                 Typography::font(TextStyle::subheadline), TextColor::secondary(), this));
    // The largest text on the card. Its size is multiplied by the typography scale because it is
    // given as a number and not taken from a text style.
    selected_ = oneLine({}, Typography::font(34 * Typography::scale(), QFont::DemiBold, true),
                        TextColor::primary(), this);
    selected_->setObjectName(QStringLiteral("cleanup.selectedBytes"));
    selection->addWidget(selected_);
    count_ = oneLine({}, Typography::font(TextStyle::body), TextColor::secondary(), this);
    selection->addWidget(count_);
    selection->addSpacing(4);
    review_ = new StyledButton(QStringLiteral("Review Selection\u2026"), "trash",
                               PrimaryButtonStyle{.fullWidth = true}, this);
    review_->setObjectName(QStringLiteral("cleanup.review"));
    selection->addWidget(review_);
    column->addLayout(selection);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto* outcome = new QVBoxLayout;
    outcome->setSpacing(8);
    outcome->addWidget(oneLine(QStringLiteral("After cleanup"), Typography::font(TextStyle::headline),
                               TextColor::primary(), this));
    freeNow_ = new StatRow(QStringLiteral("Free now"), {}, std::nullopt, this);
    toTrash_ = new StatRow(QStringLiteral("To Trash"), {}, std::nullopt, this);
    outcome->addWidget(freeNow_);
    outcome->addWidget(toTrash_);
    outcome->addWidget(
        new WrappedText(QStringLiteral("Space comes back only when you empty the Trash. Items shared "
                                       "with clones, snapshots or hard links may free less."),
                        Typography::font(TextStyle::caption), TextColor::secondary(), this));
    column->addLayout(outcome);
    column->addStretch(1);

    connect(review_, &QAbstractButton::clicked, this, [this] { smart_.reviewSelected(); });
    // Everything shown here is worked out again from the model in `refresh`, so all these signals
    // lead to it. The braces need members of one and the same pointer type, so a signal with other
    // parameters cannot simply be added to them.
    for (auto signal : {&SmartCleanupModel::selectedChanged, &SmartCleanupModel::resultsChanged,
                        &SmartCleanupModel::freeBytesChanged})
        connect(&smart_, signal, this, &SummaryCard::refresh);
    connect(&smart_, &SmartCleanupModel::stagedChanged, this, &SummaryCard::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &SummaryCard::refresh);
    // Planning and the open session do not change any figure, but they decide whether the review
    // button can be pressed.
    connect(&smart_.cleanup(), &CleanupModelInterface::isPlanningChanged, this, &SummaryCard::refresh);
    connect(&smart_.cleanup(), &CleanupModelInterface::sessionChanged, this, &SummaryCard::refresh);
    refresh();
}

QString SummaryCard::selectedText() const {
    return selected_->text();
}

QString SummaryCard::countText() const {
    return count_->text();
}

// Reads each value afresh from the model and keeps nothing between calls, so it may run any number
// of times and after any of the signals, in any order.
void SummaryCard::refresh() {
    const ByteUnitStyle style = app_.unitStyle();
    SmartCleanupModel::Size size = smart_.selectedBytes();
    QString sizeText = CleanupPageTexts::size(size.first, size.second, style);
    selected_->setText(sizeText);
    // Counts the selected paths themselves, so a selected folder is one item however much it
    // contains.
    count_->setText(CleanupPageTexts::items(static_cast<std::int64_t>(smart_.selected().size())));
    const CleanupModel& cleanup = smart_.cleanup();
    // Safe mode leaves it on: reviewing moves nothing.
    review_->setEnabled(!smart_.selected().empty() && !cleanup.isPlanning() && !cleanup.session());
    freeNow_->setValue(CleanupPageTexts::size(smart_.freeBytes(), false, style));
    // The same text as the big figure above, including "≥ " when the selection was not fully
    // measured, so the two can never disagree.
    toTrash_->setValue(sizeText);
}

} // namespace brevanto
