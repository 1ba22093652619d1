/*
 * Shows one application in a scrolling pane: its header, what its footprint adds up to, the items
 * behind that figure, its installer receipts and a preview of its uninstall plan. The pane is not
 * updated piece by piece: a change of the model, the unit style, the palette or an opened item
 * builds the whole content again from the model. What must outlive a rebuild is therefore kept in
 * the object, such as the chosen path and the set of opened items. A finished rebuild asks for
 * measurements, whose results bring the next rebuild. The review buttons hand plans and footprints
 * to the cleanup model; nothing is removed here.
 */
#include "Applications/ApplicationDetail.h"

#include "Applications/AppUsageText.h"
#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationsTexts.h"
#include "Applications/DetailParts.h"
#include "Applications/FootprintItemRow.h"
#include "Applications/FootprintTexts.h"
#include "Applications/StepEntry.h"
#include "Design/Pill.h"
#include "Design/StackedBar.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "Model/CleanupModelInterface.h"
#include "Model/DesktopServices.h"
#include "Overview/ActivitySpinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevanto {

using namespace DetailParts;
using FootprintTexts::shown;

ApplicationDetail::ApplicationDetail(ApplicationsModel& model, CleanupModelInterface& cleanup,
                                     std::shared_ptr<DesktopServices> desktop, ByteUnitStyle unitStyle,
                                     QWidget* parent)
    : QScrollArea(parent)
    , model_(model)
    , cleanup_(cleanup)
    , desktop_(std::move(desktop))
    , unitStyle_(unitStyle) {
    // The pane is set up before the first rebuild, which puts content into it.
    setUpPane(*this, QStringLiteral("applications.detail"));
    // These signals differ in what they announce but not in the answer, since a rebuild reads
    // everything again. A new signal that affects what is shown belongs in this list.
    for (auto changed : {&ApplicationsModel::snapshotChanged, &ApplicationsModel::measurementsChanged,
                         &ApplicationsModel::measuringChanged, &ApplicationsModel::lastUsedChanged,
                         &ApplicationsModel::iconsChanged})
        connect(&model_, changed, this, &ApplicationDetail::rebuild);
    // Planning changes no text, so the buttons are switched in place and the content stays.
    connect(&cleanup_, &CleanupModelInterface::isPlanningChanged, this, &ApplicationDetail::updateEnabled);
    rebuild();
}

ApplicationDetail::~ApplicationDetail() = default;

// Choosing the path already shown does nothing, so the opened items and the scroll position
// survive a repeated selection. A different path, or none, starts with all items closed and the
// pane at its top.
void ApplicationDetail::setApplication(std::optional<RawPath> path) {
    if (path == path_)
        return;
    path_ = std::move(path);
    expanded_.clear();
    rebuild();
    // Comes after the rebuild, so that it applies to the new application's content.
    verticalScrollBar()->setValue(0);
}

void ApplicationDetail::setUnitStyle(ByteUnitStyle style) {
    unitStyle_ = style;
    rebuild();
}

void ApplicationDetail::setExpanded(const RawPath& path, bool expanded) {
    // Both branches change the set and tell whether anything changed: insert() gives false for a
    // path already there, erase() gives 0 for one that was not. Without a change there is nothing
    // to draw again.
    if (expanded ? !expanded_.insert(path).second : expanded_.erase(path) == 0)
        return;
    rebuild();
}

void ApplicationDetail::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // Colours are resolved when the pane is drawn: a change of the appearance draws it again.
    if (event->type() == QEvent::PaletteChange && !rebuilding_)
        rebuild();
}

// Asks for the sizes of the application's items once for each pairing of application and snapshot.
// Since results lead back here through rebuild(), asking without this check would go round in a
// circle.
void ApplicationDetail::measureIfNew() {
    std::optional<InstalledApplication> app = model_.application(path_);
    if (!app)
        return;
    const auto& snapshot = model_.snapshot();
    // Without a snapshot the second half is empty, so the arrival of the first one makes a new
    // key, as does a later one with another time. The items are then measured again.
    std::pair<RawPath, std::optional<double>> key{
        app->path, snapshot ? std::optional(snapshot->takenAt.secondsSince1970) : std::nullopt};
    if (measured_ == key)
        return;
    // Recorded before measure() is called: if that call publishes at once, the rebuild it causes
    // comes back here and must find the key already set. An application whose footprint has no
    // items is recorded as well and not looked at again until the key changes.
    measured_ = key;
    std::vector<RawPath> paths;
    for (const FootprintItem& item : model_.footprint(*app).items)
        paths.push_back(item.path);
    if (!paths.empty())
        model_.measure(paths);
}

// Builds the new content completely before it takes the old one's place. A call that arrives
// during the build returns at once. When the model has no application for the path, the content is
// just the stretch, which leaves the pane blank.
void ApplicationDetail::rebuild() {
    if (rebuilding_)
        return;
    rebuilding_ = true;
    // The buttons listed here belong to the content about to be replaced; makeHeader() and
    // makePreview() fill the list again.
    reviewButtons_.clear();
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    if (std::optional<InstalledApplication> app = model_.application(path_)) {
        // Footprint and plan are fetched once and passed down, so the header's button and the
        // preview work from the same plan, and the summary from the same items as the list.
        const ApplicationFootprint footprint = model_.footprint(*app);
        const std::optional<UninstallPlan> plan = model_.plan(*app);
        column->addWidget(makeHeader(*app, plan));
        column->addWidget(makeSummary(footprint));
        column->addWidget(makeItems(footprint));
        // Null stands for no receipts, in which case the section is left out, heading included.
        if (QWidget* receipts = makeReceipts(*app))
            column->addWidget(receipts);
        if (plan)
            column->addWidget(makePreview(*plan, footprint));
    }
    column->addStretch(1);
    replaceContent(*this, content);
    // New buttons start enabled, so a rebuild in the middle of planning has to disable them again.
    updateEnabled();
    // Cleared before measuring starts: a rebuild that measure() sets off directly would otherwise
    // be turned away by the check at the top.
    rebuilding_ = false;
    // Measuring publishes into the model, which draws the pane again: ask once drawn.
    measureIfNew();
}

// Sets the review buttons of the header and of the preview together. The pointers are guarded ones
// that turn null when a button is destroyed, hence the check of each.
void ApplicationDetail::updateEnabled() {
    for (const QPointer<QWidget>& button : reviewButtons_)
        if (button)
            button->setEnabled(!cleanup_.isPlanning());
}

// Lays the header out from top to bottom: icon and name, pills, the uninstall button, badges,
// facts, path and problems. Optional values that are missing mostly leave their line out, so the
// height varies with the application.
QWidget* ApplicationDetail::makeHeader(const InstalledApplication& app,
                                       const std::optional<UninstallPlan>& plan) {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("applications.header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new QHBoxLayout();
    title->setSpacing(10);
    auto* icon = new QLabel();
    icon->setFixedSize(44, 44);
    icon->setPixmap(model_.icon(app).pixmap(44, 44));
    title->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* name = new WrappedText(QString::fromStdString(DisplayName::render(app.name)),
                                 Typography::font(TextStyle::headline));
    name->setObjectName(QStringLiteral("applications.header.name"));
    name->setMaximumLines(2);
    names->addWidget(name);
    if (app.version) {
        // With version 2.1 and build 345 the line reads "Version 2.1 (345)". A build without a
        // version is not shown.
        QString line = QStringLiteral("Version ") + QString::fromStdString(*app.version);
        if (app.build)
            line += QStringLiteral(" (") + QString::fromStdString(*app.build) + QLatin1Char(')');
        auto* version = new WrappedText(line, Typography::font(TextStyle::caption), TextColor::secondary());
        version->setObjectName(QStringLiteral("applications.header.version"));
        names->addWidget(version);
    }
    title->addLayout(names, 1);
    column->addLayout(title);

    auto* pills = new QHBoxLayout();
    pills->setSpacing(4);
    if (app.version)
        pills->addWidget(new Pill(QStringLiteral("v") + QString::fromStdString(*app.version), std::nullopt,
                                  Pill::Tone::neutral));
    // The age is worked out as the pill is made, against the model's present, and stands until the
    // next rebuild.
    if (auto used = model_.lastUsed().find(app.path); used != model_.lastUsed().end())
        pills->addWidget(
            new Pill(AppUsageText::lastUse(used->second, model_.now()), "clock", Pill::Tone::accent));
    pills->addStretch(1);
    column->addLayout(pills);

    // The same verdict decides about the smaller button in makePreview(), so the two appear and
    // vanish together.
    if (plan && plan->verdict == UninstallPlan::Verdict::reviewable) {
        auto* uninstall = new StyledButton(QStringLiteral("Uninstall Completely…"), "trash",
                                           PrimaryButtonStyle{.fullWidth = true, .tint = Theme::danger});
        uninstall->setObjectName(QStringLiteral("applications.uninstallCompletely"));
        uninstall->setToolTip(QStringLiteral(
            "Review the app and its own data, then move them to the Trash. Undo is offered afterwards."));
        // Marks the button as one that opens a review. The property alone does not disable it
        // while planning; for that it must also be in `reviewButtons_`.
        uninstall->setProperty(reviewButtonProperty, true);
        reviewButtons_.emplace_back(uninstall);
        // The plan as drawn: a later refresh does not change what this press reviews.
        connect(uninstall, &QAbstractButton::clicked, this,
                [this, drawn = *plan] { cleanup_.reviewUninstall(drawn); });
        column->addWidget(uninstall);
    }

    // Each badge is a text with its symbol and the symbol's colour. A default-made colour means
    // none of its own, and the badge is then drawn in the primary colour.
    std::vector<std::pair<QString, std::pair<std::string, DynamicColor>>> badges;
    if (app.protection)
        badges.push_back({shown(ApplicationRows::protectedLabel), {"lock.fill", {}}});
    // Facts are asked for only once there is a snapshot, so before the first one no application is
    // marked as running.
    if (model_.snapshot() && model_.facts(app.path).running)
        badges.push_back({QString::fromUtf8(ApplicationRows::runningLabel.data(),
                                            static_cast<qsizetype>(ApplicationRows::runningLabel.size())),
                          {"circle.fill", PlatformColor::green}});
    if (app.isMacAppStore)
        badges.push_back({QStringLiteral("From the Mac App Store"), {"bag", {}}});
    // The count leaves out the application itself, as the wording says: 1 gives "1 other copy
    // installed", 2 gives "2 other copies installed".
    if (const std::size_t copies = model_.duplicates(app).size(); copies > 0)
        badges.push_back({QStringLiteral("%1 other cop%2 installed")
                              .arg(copies)
                              .arg(copies == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
                          {"square.on.square", {}}});
    if (!badges.empty()) {
        auto* list = new QVBoxLayout();
        list->setSpacing(3);
        for (const auto& [text, mark] : badges) {
            const bool coloured = mark.second != DynamicColor{};
            auto* badge = symbolLabel(mark.first, text, Typography::font(TextStyle::callout),
                                      coloured ? TextColor::role(mark.second) : TextColor::primary());
            badge->setObjectName(QStringLiteral("applications.badge"));
            list->addWidget(badge);
        }
        column->addLayout(list);
    }

    auto* facts = new QVBoxLayout();
    facts->setSpacing(4);
    // Most Linux applications have no identifier: there what tells them apart is their
    // desktop entry and their package.
    if (app.bundleIdentifier || ApplicationsTexts::hasCodeSignatures)
        facts->addWidget(factRow(QStringLiteral("Identifier"),
                                 app.bundleIdentifier ? QString::fromStdString(*app.bundleIdentifier)
                                                      : QStringLiteral("Unknown"),
                                 true));
    if (app.desktop) {
        facts->addWidget(factRow(QStringLiteral("Desktop entry"),
                                 QString::fromStdString(DisplayName::render(app.desktop->desktopID)), true));
        if (app.desktop->package)
            facts->addWidget(factRow(QStringLiteral("Package"),
                                     QString::fromStdString(DisplayName::render(*app.desktop->package)),
                                     true));
    }
    // Linux has no code signatures: without a record the line is left out.
    if (ApplicationsTexts::hasCodeSignatures || app.signing)
        facts->addWidget(factRow(QStringLiteral("Signed by"),
                                 app.signing ? ApplicationRows::signerLabel(app.signing->signer)
                                             : QStringLiteral("Unknown")));
    // A signing record alone is not enough for this row: the team is shown only when the record
    // gives a verified identifier.
    if (app.signing)
        if (std::optional<std::string> team = app.signing->verifiedTeamIdentifier())
            facts->addWidget(factRow(QStringLiteral("Team"), QString::fromStdString(*team), true));
    column->addLayout(facts);

    column->addWidget(selectableText(QString::fromStdString(app.path.displayString()),
                                     Typography::font(TextStyle::caption), TextColor::secondary()));
    auto* reveal = new QHBoxLayout();
    reveal->addWidget(revealButton(app.path, desktop_, false));
    reveal->addStretch(1);
    column->addLayout(reveal);
    for (const std::string& problem : app.problems)
        column->addWidget(symbolLabel("exclamationmark.triangle", QString::fromStdString(problem),
                                      Typography::font(TextStyle::caption), TextColor::primary()));
    return header;
}

// Adds up what has been measured so far, so the figures grow as results come in and the pane is
// rebuilt. The notes at the end say what the total leaves out.
QWidget* ApplicationDetail::makeSummary(const ApplicationFootprint& footprint) {
    const ApplicationFootprint::Totals totals = footprint.totals(model_.measurements());
    // One item of this footprint being measured is enough for the spinner; work on other
    // applications does not count.
    const bool measuring = std::ranges::any_of(
        footprint.items, [&](const FootprintItem& item) { return model_.measuring().contains(item.path); });
    // The heading's figure takes in all shares: 300 MB exclusive and 50 MB shared give a total of
    // 350 MB, while the rows further down keep them apart.
    std::int64_t total = 0;
    for (const auto& [share, bytes] : totals.bytes)
        total += bytes;

    auto* summary = new QWidget();
    summary->setObjectName(QStringLiteral("applications.summary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout();
    head->addWidget(
        new WrappedText(QStringLiteral("Total footprint"), Typography::font(TextStyle::headline)));
    head->addStretch(1);
    // With nothing measured yet the total is 0. The figure is then left out, as a zero would read
    // like a result.
    if (total >= 1) {
        auto* figure = new WrappedText(FootprintTexts::summarySize(total, totals, unitStyle_),
                                       Typography::font(TextStyle::headline, true));
        figure->setObjectName(QStringLiteral("applications.summary.total"));
        head->addWidget(figure);
    }
    if (measuring)
        head->addWidget(new ActivitySpinner(ActivitySpinner::miniEdge));
    column->addLayout(head);

    // The application's own size, which the bar is given beside the totals by share. It stays 0
    // until the application itself has been measured.
    std::int64_t bundle = 0;
    if (auto found = model_.measurements().find(footprint.application); found != model_.measurements().end())
        bundle = found->second.allocatedBytes;
    std::vector<StackSegment> segments = FootprintTexts::barSegments(totals, bundle, Theme::series);
    if (!segments.empty()) {
        // The bar's whole is the sum of its own segments and not the total above. It has to be
        // added up here, before the segments are moved into the bar.
        std::int64_t sum = 0;
        for (const StackSegment& segment : segments)
            sum += segment.bytes;
        auto* bar = new StackedBar(std::move(segments), sum, unitStyle_, 12, true);
        bar->setObjectName(QStringLiteral("applications.footprintBar"));
        column->addWidget(bar);
    }

    // The list fixes the order of the rows. Whether a share gets a row depends on its number of
    // items and not on its bytes, so items not measured yet are counted too.
    for (FootprintItem::Share share :
         {FootprintItem::Share::exclusive, FootprintItem::Share::shared, FootprintItem::Share::uncertain}) {
        const auto count = std::ranges::count_if(
            footprint.items, [&](const FootprintItem& item) { return item.share() == share; });
        if (count == 0)
            continue;
        column->addWidget(
            shareRow(FootprintTexts::shareColor(share),
                     QStringLiteral("%1 (%2)").arg(FootprintTexts::shareLabel(share)).arg(count),
                     FootprintTexts::shareValue(totals, share, unitStyle_)));
    }
    const QFont caption = Typography::font(TextStyle::caption);
    if (QString note = FootprintTexts::unmeasuredNote(totals, measuring); !note.isEmpty())
        column->addWidget(new WrappedText(note, caption, TextColor::secondary()));
    if (totals.isLowerBound)
        column->addWidget(
            new WrappedText(text(FootprintTexts::lowerBoundNote), caption, TextColor::secondary()));
    column->addWidget(new WrappedText(text(FootprintTexts::sharedNote), caption, TextColor::secondary()));
    return summary;
}

// Lists the items in the footprint's order. The fonts are looked up once for the whole list and
// handed to each row.
QWidget* ApplicationDetail::makeItems(const ApplicationFootprint& footprint) {
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("applications.items"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        new WrappedText(QStringLiteral("What belongs to it"), Typography::font(TextStyle::headline)));
    const FootprintItemRow::Fonts fonts = FootprintItemRow::Fonts::current();
    for (const FootprintItem& item : footprint.items)
        column->addWidget(makeItemRow(item, fonts));
    return list;
}

// Gives the bare row for a closed item, or a widget holding the row and its details for an open
// one. The caller adds either in the same way.
QWidget* ApplicationDetail::makeItemRow(const FootprintItem& item, const FootprintItemRow::Fonts& fonts) {
    const bool open = expanded_.contains(item.path);
    auto* row = new FootprintItemRow(
        item.path,
        {renderedName(item.path), shown(FootprintTexts::kindLabel(item.kind)),
         FootprintTexts::shareLabel(item.share()), FootprintTexts::shareColor(item.share()),
         FootprintTexts::itemSizeText(item.path, model_.measuring(), model_.measurements(), unitStyle_),
         std::string(FootprintTexts::kindSymbol(item.kind))},
        open, fonts);
    // The path is stored as its bytes with their length, since a file name need not be valid text.
    row->setProperty(pathProperty,
                     QByteArray(item.path.bytes().data(), static_cast<qsizetype>(item.path.bytes().size())));
    // The handler holds the state the row was drawn in and asks for the opposite. setExpanded()
    // then rebuilds the pane, and the new row gets a handler for its own state.
    connect(row, &QAbstractButton::clicked, this,
            [this, path = item.path, open] { setExpanded(path, !open); });
    if (!open)
        return row;

    auto* both = new QWidget();
    auto* column = new QVBoxLayout(both);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(row);
    auto* details = new QVBoxLayout();
    // Indented by 20, so the details read as belonging to the row above them.
    details->setContentsMargins(20, 0, 0, 0);
    details->setSpacing(3);
    const QFont caption = Typography::font(TextStyle::caption);
    details->addWidget(
        selectableText(QString::fromStdString(item.path.displayString()), caption, TextColor::primary()));
    // Each piece of evidence reads as its source, its strength in parentheses and the detail. The
    // three texts go into one arg() call, which fills the places in a single pass; in chained
    // calls a "%2" inside an earlier text would be taken for a place to fill.
    for (const OwnershipEvidence& evidence : item.evidence)
        details->addWidget(
            new WrappedText(QStringLiteral("%1 (%2): %3")
                                .arg(FootprintTexts::evidenceLabel(evidence.source),
                                     evidence.strength == EvidenceStrength::strong ? QStringLiteral("strong")
                                                                                   : QStringLiteral("weak"),
                                     QString::fromStdString(evidence.detail)),
                            caption, TextColor::secondary()));
    for (const RawPath& owner : item.otherOwners)
        details->addWidget(new WrappedText(QStringLiteral("Also used by ") + renderedName(owner), caption,
                                           TextColor::secondary()));
    for (const std::string& note : item.notes)
        details->addWidget(new WrappedText(QString::fromStdString(note), caption, TextColor::secondary()));
    auto* reveal = new QHBoxLayout();
    reveal->addWidget(revealButton(item.path, desktop_, true));
    reveal->addStretch(1);
    details->addLayout(reveal);
    column->addLayout(details);
    return both;
}

// Returns null when the model has no receipts for the application, and rebuild() relies on that to
// leave the section out. Each receipt gets its package identifier, which can be selected, and a
// line of detail that includes how strongly it is tied to the application.
QWidget* ApplicationDetail::makeReceipts(const InstalledApplication& app) {
    const auto receipts = model_.receipts(app);
    if (receipts.empty())
        return nullptr;
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("applications.receipts"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QFont caption = Typography::font(TextStyle::caption);
    column->addWidget(
        new WrappedText(QStringLiteral("Installer receipts"), Typography::font(TextStyle::headline)));
    for (const auto& [receipt, strength] : receipts) {
        column->addWidget(selectableText(QString::fromStdString(receipt.packageIdentifier),
                                         Typography::font(TextStyle::callout), TextColor::primary()));
        auto* detail = new WrappedText(FootprintTexts::receiptDetail(receipt, strength), caption,
                                       TextColor::secondary());
        detail->setObjectName(QStringLiteral("applications.receipt.detail"));
        column->addWidget(detail);
    }
    column->addWidget(
        new WrappedText(shown(FootprintTexts::receiptsFooter), caption, TextColor::secondary()));
    return section;
}

// Shows the plan without carrying any of it out: the buttons, the verdict, what stands in the way
// and the steps grouped by what is proposed for them. It is built for plans with any verdict, so
// an application that cannot be removed still gets its reasons.
QWidget* ApplicationDetail::makePreview(const UninstallPlan& plan, const ApplicationFootprint& footprint) {
    auto* preview = new QWidget();
    preview->setObjectName(QStringLiteral("applications.uninstallPreview"));
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QFont caption = Typography::font(TextStyle::caption);
    column->addWidget(new WrappedText(QStringLiteral("Uninstall"), Typography::font(TextStyle::headline)));
    column->addWidget(
        new WrappedText(QStringLiteral("Nothing changes until you review the exact items and confirm. "
                                       "Items go to the Trash and can be restored from Cleanup History."),
                        caption, TextColor::secondary()));

    // The row has no parent until it is added to the column, which happens only if a button was
    // put in it. An empty one must be deleted here, as nothing else would own it; its layout goes
    // with it.
    auto* buttonRow = new QWidget();
    auto* buttons = new WrapLayout(8, 8, buttonRow);
    if (plan.verdict == UninstallPlan::Verdict::reviewable) {
        auto* uninstall = new StyledButton(QStringLiteral("Uninstall…"), SecondaryButtonStyle{});
        uninstall->setObjectName(QStringLiteral("applications.uninstall"));
        uninstall->setProperty(reviewButtonProperty, true);
        reviewButtons_.emplace_back(uninstall);
        // The handler keeps its own copy of the plan. The parameter refers to a local of
        // rebuild(), which is gone by the time the button is pressed.
        connect(uninstall, &QAbstractButton::clicked, this, [this, plan] { cleanup_.reviewUninstall(plan); });
        buttons->addWidget(uninstall);
    }
    // Does not look at the verdict: an application that has to be removed by its vendor's own
    // means can still have its caches cleaned. Protection rules it out, as does a footprint
    // without cache items.
    if (!plan.application.protection && !FootprintTexts::cacheItems(footprint).empty()) {
        auto* caches = new StyledButton(QStringLiteral("Clean Caches…"), SecondaryButtonStyle{});
        caches->setObjectName(QStringLiteral("applications.cleanCaches"));
        caches->setProperty(reviewButtonProperty, true);
        reviewButtons_.emplace_back(caches);
        // Application and footprint are copied for the same reason as the plan above, so the
        // review covers the items as they were drawn.
        connect(caches, &QAbstractButton::clicked, this,
                [this, app = plan.application, footprint] { cleanup_.reviewCaches(app, footprint); });
        buttons->addWidget(caches);
    }
    if (buttons->count() > 0)
        column->addWidget(buttonRow);
    else
        delete buttonRow;

    struct Verdict {
        QString text;
        std::string symbol;
    };
    // The case for what cannot be removed leaves the switch and meets the final return, so a value
    // that matches no case gets the cautious wording as well.
    const Verdict verdict = [&]() -> Verdict {
        switch (plan.verdict) {
        case UninstallPlan::Verdict::reviewable:
            return {QStringLiteral("Could be removed after review"), "checklist"};
        case UninstallPlan::Verdict::vendorWorkflow:
            return {FootprintTexts::vendorVerdict(plan), "wrench.and.screwdriver"};
        case UninstallPlan::Verdict::notRemovable:
            break;
        }
        return {shown(FootprintTexts::notRemovable), "lock.fill"};
    }();
    auto* verdictLabel =
        symbolLabel(verdict.symbol, verdict.text, Typography::font(TextStyle::callout, QFont::Medium),
                    TextColor::primary());
    verdictLabel->setObjectName(QStringLiteral("applications.verdict"));
    column->addWidget(verdictLabel);
    // Blockers are listed whatever the verdict is, one row each; without any, the verdict is
    // followed directly by the steps.
    for (const UninstallBlocker& blocker : plan.blockers) {
        auto* row = symbolLabel("exclamationmark.triangle.fill", FootprintTexts::blockerText(blocker),
                                Typography::font(TextStyle::callout), TextColor::primary(),
                                TextColor::role(PlatformColor::orange));
        row->setObjectName(QStringLiteral("applications.blocker"));
        column->addWidget(row);
    }
    // The order here is the order on screen. A step whose proposal is missing from this list would
    // not be shown, so a new proposal needs an entry.
    const std::pair<UninstallStep::Proposal, const char*> groups[] = {
        {UninstallStep::Proposal::moveToTrash, "Would move to the Trash"},
        {UninstallStep::Proposal::preserveByDefault, "Kept unless you choose otherwise"},
        {UninstallStep::Proposal::reportOnly, "Listed only"}};
    const StepEntry::Fonts stepFonts = StepEntry::Fonts::current();
    // Goes through the steps once for each group, which keeps the plan's order within a group.
    // With steps for trash, listing and trash, the first group gets the first and third, the last
    // group the second, and the middle one is left out with its title.
    for (const auto& [proposal, title] : groups) {
        // Pointers into the plan's own steps, good for this call; StepEntry is given the path and
        // the texts instead.
        std::vector<const UninstallStep*> steps;
        for (const UninstallStep& step : plan.steps)
            if (step.proposal == proposal)
                steps.push_back(&step);
        if (steps.empty())
            continue;
        auto* group = new QWidget();
        group->setObjectName(QStringLiteral("applications.proposal"));
        auto* list = new QVBoxLayout(group);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        list->addWidget(new WrappedText(QString::fromUtf8(title),
                                        Typography::font(TextStyle::subheadline, QFont::DemiBold)));
        for (const UninstallStep* step : steps)
            list->addWidget(new StepEntry(step->item.path, renderedName(step->item.path),
                                          FootprintTexts::stepCaption(*step), stepFonts));
        column->addWidget(group);
    }
    for (const std::string& note : plan.notes)
        column->addWidget(new WrappedText(QString::fromStdString(note), caption, TextColor::secondary()));
    return preview;
}

} // namespace brevanto
