/*
 * Builds the coverage page from the model's current coverage and session, and throws the page away
 * and builds it anew whenever either of them is signalled as changed. rebuild chooses between a
 * centred placeholder and a scroll area, and makeContent fills the latter with one SectionBox per
 * section, in page order. Each section's widget gets its object name from sectionName, and
 * section() finds it again by that name, so no pointers to single sections are kept that a rebuild
 * could leave dangling.
 */
#include "Coverage/CoverageView.h"

#include "Coverage/CoverageTexts.h"
#include "Coverage/PathText.h"
#include "Coverage/SelectablePath.h"
#include "Design/Card.h"
#include "Design/Divider.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/SectionLabel.h"
#include "Design/StatRow.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevanto {

using namespace CoverageTexts;

namespace {

// SectionBox sets these names and section() searches for them, so two sections must not share one.
QString sectionName(CoverageView::Section section) {
    switch (section) {
    case CoverageView::Section::scanned:
        return QStringLiteral("coverage.scanned");
    case CoverageView::Section::coverage:
        return QStringLiteral("coverage.counts");
    case CoverageView::Section::notMeasured:
        return QStringLiteral("coverage.notMeasured");
    case CoverageView::Section::access:
        return QStringLiteral("coverage.access");
    case CoverageView::Section::skipped:
        return QStringLiteral("coverage.skipped");
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new section lacks its case.
    return {};
}

/// The page's canvas behind the sections.
class Canvas final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::canvas.color());
    }
};

/// A section: its header above a card of rows, and an optional footer below.
class SectionBox {
public:
    // The widget is created without a parent: the caller must add it to a layout, which then gives
    // it one. The box itself is only a helper for building and frees nothing, so it may go out of
    // scope while its widgets live on.
    SectionBox(CoverageView::Section section, const QString& header) {
        widget = new QWidget();
        widget->setObjectName(sectionName(section));
        auto* column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(CoverageView::headerGap);
        column->addWidget(new SectionLabel(header));
        card = new Card(0, false);
        card->content()->setSpacing(0);
        // A card is only as tall as its size hint, which is taken at one line of every
        // text; these rows wrap, so it takes the height their width needs.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        column->addWidget(card);
        layout = column;
    }

    /// Adds a row, with a hairline between it and the one before.
    void addRow(QWidget* row) {
        // The first row sees a count of 0 and gets no hairline; three rows get two.
        if (rows++ > 0)
            card->addWidget(new Divider());
        // The padding sits on a wrapper around the row and not on the card, so the hairlines are
        // not indented with the text.
        auto* padded = new QWidget();
        auto* box = new QVBoxLayout(padded);
        box->setContentsMargins(CoverageView::rowPadding, CoverageView::rowPadding - 3,
                                CoverageView::rowPadding, CoverageView::rowPadding - 3);
        box->addWidget(row);
        card->addWidget(padded);
    }

    // Goes into the outer column, which already holds the card, so it ends up below the card even
    // if rows are added afterwards. Its side margins equal the rows' padding, which lines the
    // texts up.
    void addFooter(const QString& text) {
        auto* footer = new WrappedText(text, Typography::font(TextStyle::caption), TextColor::secondary());
        footer->setContentsMargins(CoverageView::rowPadding, 0, CoverageView::rowPadding, 0);
        layout->addWidget(footer);
    }

    QWidget* widget;
    Card* card;
    QVBoxLayout* layout;
    int rows = 0;
};

/// Two lines stacked: a first one given, and a secondary caption under it.
QWidget* stacked(QWidget* first, const QString& second, TextStyle style, int spacing) {
    auto* row = new QWidget();
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(first);
    column->addWidget(new WrappedText(second, Typography::font(style), TextColor::secondary()));
    return row;
}

QWidget* rootRow(const ScanRoot& root) {
    auto* path = new WrappedText(displayText(root.path), pathFont(TextStyle::body));
    return stacked(path, description(root), TextStyle::caption, 2);
}

QWidget* notMeasuredRow(const CoverageIssue& issue) {
    auto* path = new SelectablePath(displayText(issue.path), pathFont(TextStyle::caption),
                                    TextColor::primary(), CoverageView::pathLines);
    return stacked(path, sampleDetail(issue), TextStyle::caption2, 1);
}

// The path is cut to a single line here, so the tooltip carries it in full.
QWidget* skippedRow(const CoverageIssue& issue) {
    auto* path = new ElidedLine(displayText(issue.path), pathFont(TextStyle::caption), TextColor::primary());
    path->setToolTip(displayText(issue.path));
    return stacked(path, title(issue.kind), TextStyle::caption2, 1);
}

} // namespace

// The layout must be installed before the first rebuild, which fetches it through layout(). That
// first call is needed because the signals only tell of later changes. The model is held by
// reference and has to outlive the view.
CoverageView::CoverageView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setWindowTitle(QStringLiteral("Coverage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&model_, &AppModel::coverageChanged, this, &CoverageView::rebuild);
    connect(&model_, &AppModel::sessionChanged, this, &CoverageView::rebuild);
    rebuild();
}

// Null while the placeholder is shown, and also for a section that makeContent left out, since the
// search then finds nothing. The pointer is good only until the next rebuild.
QWidget* CoverageView::section(Section section) const {
    if (!shown_)
        return nullptr;
    return shown_->findChild<QWidget*>(sectionName(section));
}

void CoverageView::rebuild() {
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // What was shown goes; its scroll position with it, as another scan is shown.
    delete shownRoot_;
    // Deleting the root took its children with it and removed it from the column, so all three
    // pointers are cleared together. On the first call the root is null and the delete does
    // nothing.
    shownRoot_ = nullptr;
    placeholder_ = nullptr;
    shown_ = nullptr;

    const std::optional<ScanCoverage>& coverage = model_.coverage();
    const std::optional<ScanSession>& session = model_.session();
    // Both are needed: if just one is present, the placeholder stays until the other arrives and
    // its signal rebuilds the page.
    if (!coverage || !session) {
        // Centred in the column.
        auto* holder = new Canvas();
        auto* centred = new QVBoxLayout(holder);
        placeholder_ =
            new EmptyState(std::string(placeholderSymbol), qt(placeholderTitle), qt(placeholderMessage));
        // Equal stretches above and below share the spare height, which keeps the placeholder in
        // the middle.
        centred->addStretch(1);
        centred->addWidget(placeholder_);
        centred->addStretch(1);
        shownRoot_ = holder;
        column->addWidget(holder);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long texts wrap instead of running out of
    // sight; that is why the page can do without a horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown_ = makeContent(*coverage, *session);
    // The scroll area takes ownership of the content; shown_ remains only as the starting point
    // for section().
    scroll->setWidget(shown_);
    shownRoot_ = scroll;
    column->addWidget(scroll);
}

QWidget* CoverageView::makeContent(const ScanCoverage& coverage, const ScanSession& session) {
    auto* content = new Canvas();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(sectionSpacing);

    SectionBox scanned(Section::scanned, qt(scannedHeader));
    for (const ScanRoot& root : coverage.roots)
        scanned.addRow(rootRow(root));
    scanned.addRow(new StatRow(qt(stateLabel), stateText(session.state)));
    scanned.addRow(new StatRow(qt(readerLabel), readerText(session.reader)));
    column->addWidget(scanned.widget);

    SectionBox counts(Section::coverage, qt(coverageHeader));
    // With no issues the loop below finds nothing, so this line is the card's only row.
    if (coverage.countsByKind.empty())
        counts.addRow(
            new WrappedText(qt(everythingRead), Typography::font(TextStyle::body), TextColor::secondary()));
    // Walks the fixed table and not the map, so the rows keep the table's order and a kind without
    // an entry takes no row. A new kind has to be added to the table to appear here.
    for (const KindText& kind : kinds) {
        auto found = coverage.countsByKind.find(kind.kind);
        if (found == coverage.countsByKind.end())
            continue;
        auto* row = new StatRow(qt(kind.title), count(found->second));
        row->setToolTip(qt(kind.explanation));
        counts.addRow(row);
    }
    counts.addFooter(qt(coverageFooter));
    column->addWidget(counts.widget);

    // These lists are capped at 200 and 100, while the counts above are not: 450 denied folders
    // show as 450 there but fill at most 200 rows here.
    Samples samples = Samples::of(coverage);
    if (!samples.notMeasured.empty()) {
        SectionBox notMeasured(Section::notMeasured, qt(notMeasuredHeader));
        for (const CoverageIssue& issue : samples.notMeasured)
            notMeasured.addRow(notMeasuredRow(issue));
        column->addWidget(notMeasured.widget);

        // Shown whenever the scan recorded denied folders, even when access was given
        // since: these samples were not measured.
        if (coverage.countsByKind.contains(CoverageIssueKind::permissionDenied)) {
            // Without a button: Linux has no settings pane that grants access.
            SectionBox access(Section::access, qt(accessHeader));
            access.addRow(new WrappedText(qt(accessText), Typography::font(TextStyle::callout)));
            column->addWidget(access.widget);
        }
    }

    if (!samples.skipped.empty()) {
        SectionBox skipped(Section::skipped, qt(skippedHeader));
        for (const CoverageIssue& issue : samples.skipped)
            skipped.addRow(skippedRow(issue));
        column->addWidget(skipped.widget);
    }
    // Takes up the height left over when the page is shorter than the viewport, so the sections
    // are not pulled apart.
    column->addStretch(1);
    return content;
}

} // namespace brevanto
