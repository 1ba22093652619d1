/*
 * Shows a fixed card frame around a body that is rebuilt from two sources: the cleanup source
 * gives the groups and the staged count, the app model the recommendations and the unit style. A
 * change signal from either leads to `refresh`, which empties the body and fills it again. Until
 * the source has a detection time the body holds just a progress row, and showing the card is what
 * asks for that detection. The buttons change nothing here but the model's page.
 */
#include "Overview/CleanupSummarySection.h"

#include "Design/Card.h"
#include "Design/IconTile.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"
#include "Overview/ActivitySpinner.h"
#include "Overview/OverviewWidgets.h"

#include <QBoxLayout>

namespace brevanto {

using namespace OverviewWidgets;

// Size and lower-bound mark come from the source's own total, while the count is added up here
// over the group's rules: two results with 3 and 4 findings give 7. A rule without findings adds
// 0.
OverviewTexts::GroupFigures CleanupSummarySection::figures(const CleanupSummarySource& source,
                                                           CleanupRule::Group group) {
    auto [bytes, lowerBound] = source.total(group);
    std::int64_t count = 0;
    for (const CleanupRuleResult& result : source.results(group))
        count += static_cast<std::int64_t>(result.findings.size());
    return {bytes, lowerBound, count};
}

CleanupSummarySection::CleanupSummarySection(AppModel& model, CleanupSummarySource& source, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , source_(source)
    , body_(column(8)) {
    // The header and the closing caption are built once here; `body_` sits between them and is the
    // one part that `refresh` replaces.
    setObjectName(QStringLiteral("overview.cleanup"));
    auto* outer = column(0);
    setLayout(outer);
    auto* card = new Card(16, false);
    outer->addWidget(card);

    auto* header = row(8);
    header->addWidget(new IconTile("sparkles", Theme::seriesColor(6), 28), 0, Qt::AlignVCenter);
    header->addWidget(line(QStringLiteral("Cleanup"), Typography::font(TextStyle::headline)), 1,
                      Qt::AlignVCenter);
    auto* review = new StyledButton(QStringLiteral("Review Cleanup"), SecondaryButtonStyle{});
    review->setToolTip(QStringLiteral("Open the Cleanup workspace to expand groups and choose items"));
    connect(review, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::cleanup); });
    header->addWidget(review, 0, Qt::AlignVCenter);
    card->addLayout(header);
    card->addLayout(body_);
    card->addWidget(
        text(QStringLiteral("Review and confirm before anything moves to the Trash. Space returns when "
                            "you empty the Trash. Shared blocks, clones and snapshots can reduce how "
                            "much you recover."),
             Typography::font(TextStyle::caption), TextColor::secondary()));

    connect(&source_, &CleanupSummarySource::changed, this, &CleanupSummarySection::refresh);
    connect(&model_, &AppModel::recommendationsChanged, this, &CleanupSummarySection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &CleanupSummarySection::refresh);
    // This first call fills the card before it is shown, with the progress row if nothing has been
    // detected yet.
    refresh();
}

void CleanupSummarySection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Detection waits for the first show, so building the page does not start it. A card hidden
    // and shown again before a result exists calls `detect` once more; after a result, showing it
    // starts nothing.
    if (!source_.detectedAt())
        source_.detect();
}

void CleanupSummarySection::refresh() {
    clear(body_);
    // The early return holds back the recommendations and the staged count too, even when they are
    // already known, so the card does not mix finished figures with a check still under way.
    if (!source_.detectedAt()) {
        auto* checking = row(8);
        checking->addWidget(new ActivitySpinner);
        checking->addWidget(
            text(QStringLiteral("Checking caches, logs, developer files and other known locations\u2026"),
                 Typography::font(TextStyle::callout), TextColor::secondary()),
            1);
        body_->addLayout(checking);
        return;
    }
    body_->addWidget(groupRow(QStringLiteral("Ready to review"), "checkmark.seal",
                              CleanupRule::Group::safeToClear,
                              QStringLiteral("Caches and logs apps rebuild on their own")));
    body_->addWidget(groupRow(QStringLiteral("Worth reviewing"), "questionmark.circle",
                              CleanupRule::Group::worthALook,
                              QStringLiteral("Developer files, downloads and other replaceable data")));
    // With no recommendations the link is left out altogether, unlike the two group rows, which
    // stay in place when empty. The number is read at each rebuild, which is why the constructor
    // connects `recommendationsChanged`.
    if (!model_.recommendations().empty()) {
        auto recommendations = static_cast<std::int64_t>(model_.recommendations().size());
        PlainButton* recommended =
            link(QStringLiteral("Review ") + OverviewTexts::count(recommendations) +
                 byCount(recommendations, " folder from this scan", " folders from this scan"));
        connect(recommended, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::cleanup); });
        body_->addWidget(recommended, 0, Qt::AlignLeft);
    }
    // The row appears from the first staged item on; at 0 it is left out.
    if (std::int64_t staged = source_.stagedCount(); staged > 0)
        body_->addWidget(
            new StatRow(QStringLiteral("Added to Cleanup list"), OverviewTexts::itemCount(staged)));
}

// Builds one group's button: icon, then title over detail, then size over count at the right. The
// figures are taken once at the top, so the icon, texts, enabled state and accessible name of a
// row agree with one another. The class keeps no pointer to the row, since the next `refresh`
// makes a new one.
QWidget* CleanupSummarySection::groupRow(const QString& title, const std::string& icon,
                                         CleanupRule::Group group, const QString& detail) {
    OverviewTexts::GroupFigures shown = figures(source_, group);
    ByteUnitStyle style = model_.unitStyle();
    auto* button = new RowButton(RowButtonStyle{6});
    button->setObjectName(QStringLiteral("cleanupGroup"));
    button->content()->setSpacing(10);
    button->content()->setContentsMargins(4, 4, 4, 4);
    // The icon's tint follows the bytes, whereas the enabled state below follows the count:
    // findings that add up to 0 bytes give a muted icon on a row that can still be clicked.
    button->addWidget(
        new SymbolImage(icon, 16, shown.bytes < 1 ? TextColor::secondary() : TextColor::role(Theme::accent)),
        0);
    auto* names = new QWidget;
    auto* nameLines = column(1);
    names->setLayout(nameLines);
    nameLines->addWidget(line(title, Typography::font(TextStyle::callout, QFont::Medium)));
    nameLines->addWidget(line(detail, Typography::font(TextStyle::caption), TextColor::secondary()));
    // The names take the stretch, which pushes the figures to the right edge.
    button->addWidget(names, 1);
    auto* figuresBox = new QWidget;
    auto* figureLines = column(1);
    figuresBox->setLayout(figureLines);
    WrappedText* size = line(OverviewTexts::groupSize(shown, style),
                             Typography::font(TextStyle::callout, QFont::DemiBold, true));
    size->setTextAlignment(Qt::AlignRight);
    figureLines->addWidget(size);
    WrappedText* count =
        line(OverviewTexts::groupCount(shown), Typography::font(TextStyle::caption), TextColor::secondary());
    count->setTextAlignment(Qt::AlignRight);
    figureLines->addWidget(count);
    button->addWidget(figuresBox);
    button->setEnabled(shown.count > 0);
    // Title and figures sit in separate child labels, so the button is given one name that carries
    // them together.
    button->setAccessibleName(OverviewTexts::groupAccessibleName(title, shown));
    // The group is not passed on: both rows open the same page in the same way as the header
    // button.
    connect(button, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::cleanup); });
    return button;
}

} // namespace brevanto
