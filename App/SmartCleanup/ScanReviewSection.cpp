/*
 * Shows the folders the application model recommends for review and leaves any cleaning to the
 * user. Control runs from the model's signals: a changed list goes through `refresh` to `rebuild`,
 * which discards the rows and makes them again if the section is open, while a changed unit style
 * only rewrites texts through `refreshSizes`. A click on the header toggles `expanded_`, which
 * `rebuild` reads, so it has to be set first. A click on a row's button ends in `inspect`, which
 * checks the scan, switches page and queues the navigation. The static functions build the texts
 * and hold no state.
 */
#include "SmartCleanup/ScanReviewSection.h"

#include "Coverage/SelectablePath.h"
#include "Design/Card.h"
#include "Design/Divider.h"
#include "Design/Motion.h"
#include "Design/RowButton.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/ExplorerModelInterface.h"
#include "Model/ModelTexts.h"
#include "SmartCleanup/CleanupPageParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

namespace {

/// The rows the explorer loads first when a folder opens from here.
constexpr std::int64_t inspectedRows = 1000;

QString count(std::int64_t number) {
    return grouped(number);
}

} // namespace

// Both strings come from the kind alone, so rows of the same kind share title and advice and
// differ only by path, size and versions.
ScanReviewSection::Guidance ScanReviewSection::guidance(ScanRecommendation::Kind kind) {
    using Kind = ScanRecommendation::Kind;
    // There is no `default`, so a compiler that checks enum switches can point out a kind added
    // without a case here.
    switch (kind) {
    case Kind::rustDebug:
        return {QStringLiteral("Rust debug build"),
                QStringLiteral("Stop builds first. Check for binaries you still need before cleaning this "
                               "project with Cargo.")};
    case Kind::swiftBuild:
        return {QStringLiteral("Swift package build"),
                QStringLiteral("Check for local edits in checkouts before cleaning. Dependencies may need to "
                               "download again.")};
    case Kind::testLogs:
        return {QStringLiteral("Xcode test results"),
                QStringLiteral("Keep reports needed for debugging. Review older runs in Xcode after testing "
                               "finishes.")};
    case Kind::verificationBuild:
        return {QStringLiteral("Xcode verification build"),
                QStringLiteral("Quit Xcode and preserve any needed products or symbols. Generated files take "
                               "time to rebuild.")};
    // Same advice as the verification build; only the title tells the two rows apart.
    case Kind::releaseBuild:
        return {QStringLiteral("Xcode release build"),
                QStringLiteral("Quit Xcode and preserve any needed products or symbols. Generated files take "
                               "time to rebuild.")};
    case Kind::extensions:
        return {QStringLiteral("VS Code extensions"),
                QStringLiteral("Manage unused extensions in VS Code. Multiple versions may be in use. Folder "
                               "names alone can\u2019t identify the active version.")};
    case Kind::simulatorRuntime:
        return {QStringLiteral("iOS simulator assets"),
                QStringLiteral("Review unused runtimes in Xcode Settings \u2192 Components. Leave system "
                               "assets in place.")};
    case Kind::installers:
        return {QStringLiteral("VS Code extension installers"),
                QStringLiteral("Quit VS Code before reviewing cached installers. Keep any needed for offline "
                               "installation.")};
    case Kind::logs:
        return {
            QStringLiteral("VS Code logs"),
            QStringLiteral("Quit VS Code first. Keep recent logs if you\u2019re troubleshooting a problem.")};
    // The advice quotes the title of one of the cleanup groups, "Worth a look", so renaming that
    // group means changing this text too.
    case Kind::codeCache:
        return {
            QStringLiteral("VS Code cache"),
            QStringLiteral("Quit VS Code and check Worth a look below. Rebuilding caches may slow the next "
                           "launch.")};
    }
    // Reached only for a value none of the cases names: title and advice are then empty strings,
    // and the row still shows its size and path.
    return {};
}

// Only exactly one folder takes the singular: 1 gives "1 folder", while 0 gives "0 folders".
QString ScanReviewSection::header(std::size_t folders) {
    return QStringLiteral("From your scan \u00B7 ") + count(static_cast<std::int64_t>(folders)) +
           (folders == 1 ? QStringLiteral(" folder") : QStringLiteral(" folders"));
}

// The prefix depends on `partial` alone; the size after it is formatted the same way in both
// cases.
QString ScanReviewSection::sizeText(const ScanRecommendation& recommendation, ByteUnitStyle style) {
    QString size = qtText(ByteFormatting::string(recommendation.bytes, style));
    return recommendation.partial ? QStringLiteral("Partial \u00B7 ") + size : size;
}

QString ScanReviewSection::versionsText(const ScanRecommendation::Versions& versions, ByteUnitStyle style) {
    return qtText(versions.identifier) + QStringLiteral(" \u00B7 ") + count(versions.count) +
           QStringLiteral(" versions \u00B7 ") + qtText(ByteFormatting::string(versions.bytes, style)) +
           QStringLiteral(" included");
}

// Builds the fixed frame (header button, empty list, note) once; later changes touch only the
// header's text and what `listColumn_` holds. The child widgets belong to their Qt parents, so the
// raw pointers kept here need no deletion.
ScanReviewSection::ScanReviewSection(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app) {
    setObjectName(QStringLiteral("cleanup.scanReview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(14, false, this);
    card->content()->setSpacing(10);
    outer->addWidget(card);

    disclosure_ = new RowButton(RowButtonStyle{.radius = 6}, card);
    disclosure_->content()->setSpacing(8);
    // The function captures `this` and not `turn_`, which is created further down. It is read only
    // when the chevron paints, and that happens after the constructor is done.
    chevron_ = new DisclosureChevron([this] { return turn_->value(); }, disclosure_);
    disclosure_->addWidget(chevron_);
    QFont headline = Typography::font(TextStyle::headline);
    disclosure_->addWidget(new SymbolImage("folder.badge.gearshape", Typography::pixels(headline) + 3,
                                           TextColor::primary(), disclosure_));
    header_ = new WrappedText({}, headline, TextColor::primary(), disclosure_);
    header_->setMaximumLines(1);
    disclosure_->addWidget(header_, 1);
    // The chevron pulls the value while painting, so a change of the value shows only if a repaint
    // is asked for.
    turn_ = new AnimatedValue(0, this, [this] { chevron_->update(); });
    card->addWidget(disclosure_);

    list_ = new QWidget(card);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(12);
    list_->hide();
    card->addWidget(list_);

    note_ =
        new WrappedText(QStringLiteral("Review only. Sizes show disk use and may overlap the groups below. "
                                       "Scan again to update these folders."),
                        Typography::font(TextStyle::caption), TextColor::secondary(), card);
    card->addWidget(note_);

    connect(disclosure_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    // A new list replaces the rows, but a new unit style keeps the widgets and only rewrites their
    // texts.
    connect(&app_, &AppModel::recommendationsChanged, this, &ScanReviewSection::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &ScanReviewSection::refreshSizes);
    // The signals report later changes only, so this first call fills in the header and the
    // accessible name from the list as it is now.
    refresh();
}

QString ScanReviewSection::headerText() const {
    return header_->text();
}

QString ScanReviewSection::noteText() const {
    return note_->text();
}

// A call that changes nothing returns early, so it neither restarts the chevron's animation nor
// rebuilds the rows.
void ScanReviewSection::setExpanded(bool expanded) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    turn_->setTarget(expanded ? 1 : 0, Motion::allowed());
    // Needs the new `expanded_`: the same call fills the list on opening and empties and hides it
    // on closing.
    rebuild();
    disclosure_->setAccessibleName(header_->text() +
                                   (expanded_ ? QStringLiteral(", collapse") : QStringLiteral(", expand")));
}

void ScanReviewSection::refresh() {
    // Set before anything else because the accessible name, here and in `setExpanded`, is put
    // together from the header's text.
    header_->setText(header(app_.recommendations().size()));
    // An emptied list takes the section off the page; it comes back closed.
    if (app_.recommendations().empty() && expanded_) {
        // `setExpanded` already rebuilds and renames the button, hence the return right after it.
        setExpanded(false);
        return;
    }
    disclosure_->setAccessibleName(header_->text() +
                                   (expanded_ ? QStringLiteral(", collapse") : QStringLiteral(", expand")));
    rebuild();
}

void ScanReviewSection::rebuild() {
    // The rows point to widgets the loop below deletes, so they are dropped first and no dangling
    // pointer stays in `rows_`.
    rows_.clear();
    // `takeAt` returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; deleting the item alone would leave the old row in
    // `list_` as a child without a layout.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    list_->setVisible(expanded_);
    if (!expanded_)
        return;
    // Built only now that the section is open: a closed one holds no rows.
    for (const ScanRecommendation& recommendation : app_.recommendations()) {
        listColumn_->addWidget(new Divider(Qt::Horizontal, list_));
        Row row = makeRow(recommendation);
        listColumn_->addWidget(row.widget);
        rows_.push_back(std::move(row));
    }
    // `makeRow` leaves the size and version lines blank, so they get their first text here.
    refreshSizes();
}

// Everything in the row is a child of `row.widget`, so deleting that one widget in `rebuild`
// removes it all. The returned `Row` owns none of it and can be moved freely. It keeps its own
// copy of the recommendation, which `refreshSizes` formats again later.
ScanReviewSection::Row ScanReviewSection::makeRow(const ScanRecommendation& recommendation) {
    Row row;
    row.recommendation = recommendation;
    row.widget = new QWidget(list_);
    auto* column = new QVBoxLayout(row.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const Guidance kind = guidance(recommendation.kind);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    row.title = new WrappedText(kind.title, Typography::font(TextStyle::body, QFont::Medium),
                                TextColor::primary(), row.widget);
    row.title->setMaximumLines(1);
    top->addWidget(row.title, 1, Qt::AlignVCenter);
    row.size = new WrappedText({}, Typography::font(TextStyle::body, true), TextColor::primary(), row.widget);
    row.size->setMaximumLines(1);
    row.size->setTextAlignment(Qt::AlignRight);
    // The size keeps the width of its hint and the title, with stretch 1, takes what is left.
    row.size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(row.size, 0, Qt::AlignVCenter);
    row.inspect = new StyledButton(QStringLiteral("Inspect"), SecondaryButtonStyle{}, row.widget);
    row.inspect->setToolTip(QStringLiteral("Open this folder in Explorer"));
    row.inspect->setAccessibleName(QStringLiteral("Inspect ") + kind.title);
    top->addWidget(row.inspect, 0, Qt::AlignVCenter);
    column->addLayout(top);

    const QString path = qtText(recommendation.path.displayString());
    auto* pathLine =
        new SelectablePath(path, Typography::font(TextStyle::caption), TextColor::secondary(), 1, row.widget);
    pathLine->setToolTip(path);
    row.path = pathLine;
    column->addWidget(pathLine);
    // Their texts follow the unit style, in `refreshSizes`.
    for (std::size_t i = 0; i < recommendation.versions.size(); ++i) {
        auto* line =
            new WrappedText({}, Typography::font(TextStyle::callout), TextColor::primary(), row.widget);
        line->setMaximumLines(1);
        column->addWidget(line);
        // One line per version entry in the same order; `refreshSizes` relies on this when it
        // pairs the two lists by index.
        row.versions.push_back(line);
    }
    row.advice = new WrappedText(kind.advice, Typography::font(TextStyle::callout), TextColor::secondary(),
                                 row.widget);
    column->addWidget(row.advice);

    // A copy: the list may be read again before the click is over.
    connect(row.inspect, &QAbstractButton::clicked, this,
            [this, recommendation] { inspect(recommendation); });
    return row;
}

// Formats from the copies in `rows_`, not from the model's list, and does nothing while the
// section is closed and has no rows.
void ScanReviewSection::refreshSizes() {
    const ByteUnitStyle style = app_.unitStyle();
    for (Row& row : rows_) {
        row.size->setText(sizeText(row.recommendation, style));
        // The label's width is fixed to its hint, so the layout has to be told that a new text,
        // such as a longer unit, may need another width.
        row.size->updateGeometry();
        for (std::size_t i = 0; i < row.versions.size(); ++i)
            row.versions[i]->setText(versionsText(row.recommendation.versions[i], style));
    }
}

void ScanReviewSection::inspect(const ScanRecommendation& recommendation) {
    // A folder of another scan than the one on screen has no node to open.
    const std::optional<ScanSession>& session = app_.session();
    if (!session || session->id != recommendation.scanID)
        return;
    ExplorerModelInterface& explorer = app_.explorer();
    explorer.setMode(ExplorerModelInterface::Mode::list);
    // The explorer loads the folder after this click returns; the page goes meanwhile.
    const std::int64_t id = recommendation.id;
    // The lambda holds the id by value because the `recommendation` reference may be gone by the
    // time it runs. With `explorer` as the context object, Qt drops the queued call if the
    // explorer is destroyed first. The mode and the page are thus set before the navigation
    // starts.
    QMetaObject::invokeMethod(
        &explorer, [&explorer, id] { explorer.navigate(id, true, std::nullopt, inspectedRows); },
        Qt::QueuedConnection);
    if (app_.page() != Page::explorer)
        app_.setPage(Page::explorer);
}

} // namespace brevanto
