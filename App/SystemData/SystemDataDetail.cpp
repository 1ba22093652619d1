/*
 * Shows one System Data item as a scrolling column: its figures and explanations, the buttons that
 * fit it, what cleanup can do with it, and the evidence. Each setter stores its value and calls
 * redraw(), which builds a new tree of widgets and swaps it for the old one, so nothing is updated
 * in place and a pointer into the content is good only until the next setter call. The item says
 * what is shown, the context adds what the item does not know, such as rules, running apps and
 * receipts, and the actions are callbacks through which the buttons reach the rest of the
 * application.
 */
#include "SystemData/SystemDataDetail.h"

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/SystemDataCleanupEligibility.h"
#include "Coverage/PathText.h"
#include "Coverage/SelectablePath.h"
#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/StorageAttribution.h"
#include "SystemData/LocationsTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

namespace {

using LocationsTexts::text;

// In each pair the macOS wording comes first and the Linux wording second. The code below reads
// them through shown(), so a new pair has to keep this order.
constexpr PlatformText revealTitle{"Reveal in Finder", "Show in File Manager"};
constexpr PlatformText disksTitle{"Open Disk Utility", "Open Disks"};
constexpr PlatformText categoryConfidenceHelp{
    "How strongly the evidence supports where System Settings usually counts it",
    "How strongly the evidence supports which part of the storage bar it is counted in"};
// Linux has no settings pane that sorts the disk into categories: the row names the
// part of the Explained page's storage bar the item is counted in.
constexpr PlatformText settingsCategoryTitle{"Settings category", "Storage bar part"};
constexpr PlatformText settingsCategoryHelp{
    "Where System Settings → Storage usually counts it (an approximation)",
    "The part of the storage bar on the Explained page it is usually counted in (an approximation)"};

// The label is made without a parent; it gets one when the layout it is added to belongs to a
// widget.
WrappedText* note(const QString& words, TextStyle style, TextColor color,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new WrappedText(words, Typography::font(style, weight), color);
    return label;
}

// With empty help no tool tip is set at all.
StatRow* row(const QString& label, const QString& value, const QString& help = {}) {
    auto* stat = new StatRow(label, value);
    if (!help.isEmpty())
        stat->setToolTip(help);
    return stat;
}

// The title doubles as the object name, so rewording a button also changes the name it can be
// found by.
StyledButton* smallButton(const QString& title, QWidget* parent) {
    auto* button = new StyledButton(title, SecondaryButtonStyle{}, parent);
    button->setObjectName(title);
    return button;
}

// The categories listed here get no button to show them in the file manager, even if the item has
// a path. Because of the default branch, a category added later gets the button unless it is
// listed too.
bool revealsInFileManager(SystemDataCategory category) {
    switch (category) {
    case SystemDataCategory::snapshots:
    case SystemDataCategory::virtualMemory:
    case SystemDataCategory::protectedVolumes:
    case SystemDataCategory::unlinkedOpenFiles:
    case SystemDataCategory::unidentified:
        return false;
    default:
        return true;
    }
}

// These three categories are all among those refused above, so an item is offered either the file
// manager or the disk tool, not both.
bool opensDisks(SystemDataCategory category) {
    return category == SystemDataCategory::snapshots || category == SystemDataCategory::protectedVolumes ||
           category == SystemDataCategory::virtualMemory;
}

} // namespace

SystemDataDetail::SystemDataDetail(QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("systemData.detail"));
    // The content follows the width of the viewport. As there is no horizontal scroll bar, text
    // has to wrap within that width to stay readable.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Draws the placeholder, so the pane is not blank before the first setter call.
    redraw();
}

// A caller that sets both context and item causes two redraws, and the first one pairs the new
// value with the old other one. The order of the calls does not matter for the final result.
void SystemDataDetail::setContext(Context context) {
    context_ = std::move(context);
    redraw();
}

// A redraw is needed here because several buttons exist only if their callback is set.
void SystemDataDetail::setActions(Actions actions) {
    actions_ = std::move(actions);
    redraw();
}

// The home folder is used for the cleanup verdict, so a change can alter which cleanup button is
// offered.
void SystemDataDetail::setHome(RawPath home) {
    home_ = std::move(home);
    redraw();
}

// Passing no item brings back the placeholder.
void SystemDataDetail::setItem(std::optional<SystemDataItem> item) {
    item_ = std::move(item);
    redraw();
}

// A rule that the context does not list is shown by its id, so the sentence about it still names
// something.
QString SystemDataDetail::ruleTitle(const std::string& id) const {
    for (const CleanupRule& rule : context_.rules)
        if (rule.id == id)
            return QString::fromStdString(rule.title);
    return QString::fromStdString(id);
}

void SystemDataDetail::redraw() {
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // The old placeholder goes away with the old content, so the pointer is cleared first and set
    // again only if there is no item.
    placeholder_ = nullptr;
    if (!item_) {
        column->setContentsMargins(inset, inset, inset, inset);
        placeholder_ =
            new EmptyState("sidebar.right", QStringLiteral("Select an item"),
                           QStringLiteral("See where its figure comes from, what it is and whether "
                                          "Brevanto can help."));
        column->addWidget(placeholder_, 1);
        replaceContent(content);
        return;
    }
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    addRows(*column, *item_);
    addActions(*column, *item_);
    column->addWidget(new Divider);
    column->addWidget(
        note(QStringLiteral("Evidence"), TextStyle::subheadline, TextColor::primary(), QFont::DemiBold));
    addEvidence(*column, *item_);
    // The stretch takes up spare height at the end, which keeps a short column at the top instead
    // of spreading its rows.
    column->addStretch(1);
    replaceContent(content);
}

// Takes ownership of `content`. The old widget is taken out first because QScrollArea::setWidget
// would otherwise delete it on the spot; after takeWidget() it belongs to this method, which must
// get rid of it.
void SystemDataDetail::replaceContent(QWidget* content) {
    // A button of the old content may be the one whose press led here: it goes once its
    // signal has returned.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    setWidget(content);
}

// Adds the facts from the title down to the suggestions. Most fields are optional, and an absent
// one gets no row, so that something unknown is not read as zero or as "no".
void SystemDataDetail::addRows(QVBoxLayout& column, const SystemDataItem& item) {
    const ByteUnitStyle style = context_.unitStyle;
    auto bytes = [style](std::int64_t count) {
        return QString::fromStdString(ByteFormatting::string(count, style));
    };

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new SymbolImage(std::string(symbol(item.category)), 16, TextColor::primary()));
    auto* heading = note(LocationsTexts::machineText(item.title), TextStyle::headline, TextColor::primary());
    heading->setObjectName(QStringLiteral("systemData.detail.title"));
    titleRow->addWidget(heading, 1);
    column.addLayout(titleRow);

    column.addWidget(row(QStringLiteral("Size"), LocationsTexts::detailSize(item, style)));
    if (item.logicalBytes)
        column.addWidget(row(QStringLiteral("Logical size"), bytes(*item.logicalBytes)));
    column.addWidget(row(QStringLiteral("Guidance"), text(title(item.disposition))));

    if (const auto& estimate = item.recoveryEstimate) {
        column.addWidget(
            row(QStringLiteral("Recovery estimate"), LocationsTexts::estimateText(*estimate, style)));
        // The row appears only where it tells something new: with 5 GB allocated and 5 GB known
        // private it is left out, with 3 GB private it is shown. If the allocated size is absent,
        // the two differ and the row is shown too.
        if (estimate->knownPrivateBytes && item.allocatedBytes != estimate->knownPrivateBytes)
            column.addWidget(row(QStringLiteral("Known private"), bytes(*estimate->knownPrivateBytes)));
        column.addWidget(row(QStringLiteral("Estimate confidence"), text(title(estimate->confidence))));
        for (const std::string& reason : estimate->reasons)
            column.addWidget(
                note(QString::fromStdString(reason), TextStyle::caption, TextColor::secondary()));
    }
    // The type is stored as raw text, as childItem does with rawValue(). Text that matches no
    // known type gives no row.
    if (item.contentType)
        if (auto type = enumFromRaw<StorageContentType>(*item.contentType))
            column.addWidget(row(QStringLiteral("Data type"), text(title(*type))));
    if (item.appleCategoryConfidence)
        column.addWidget(row(QStringLiteral("Category confidence"),
                             text(title(*item.appleCategoryConfidence)),
                             text(categoryConfidenceHelp.shown())));
    if (item.appleCategory)
        column.addWidget(row(text(settingsCategoryTitle.shown()), text(title(*item.appleCategory)),
                             text(settingsCategoryHelp.shown())));
    // The display name is preferred and the bundle identifier stands in for it. The condition
    // ensures that one of them is there, so the empty string at the end is not reached.
    if (item.ownerDisplayName || item.ownerBundleIdentifier)
        column.addWidget(
            row(QStringLiteral("Owner"), LocationsTexts::machineText(item.ownerDisplayName.value_or(
                                             item.ownerBundleIdentifier.value_or(std::string())))));
    if (item.processID)
        column.addWidget(row(QStringLiteral("Process"), QStringLiteral("PID %1").arg(*item.processID)));
    if (item.descriptorCount)
        column.addWidget(row(QStringLiteral("Descriptors"), QString::number(*item.descriptorCount)));
    if (item.modifiedAt)
        column.addWidget(row(QStringLiteral("Last modified"), DateFormatting::dateTime(*item.modifiedAt)));
    // Unknown is treated like "no" here: the pane then says nothing, and does not claim that the
    // item is free.
    if (item.isInUse.value_or(false))
        column.addWidget(
            note(QStringLiteral("In use by a running app."), TextStyle::callout, TextColor::primary()));
    if (item.isShared)
        column.addWidget(note(QStringLiteral("Shared: claimed by more than one app or owner."),
                              TextStyle::callout, TextColor::primary()));
    if (item.parentID)
        column.addWidget(
            note(QStringLiteral("Contained in another listed item; its size is part of that item's, "
                                "not added to it."),
                 TextStyle::caption, TextColor::secondary()));
    // These notes come from the context, not from the item, so the context must have been made for
    // the item on screen. Each note has the same object name, as there may be several of them.
    for (const Context::CountedElsewhere& inside : context_.countedElsewhere) {
        auto* elsewhere = note(QStringLiteral("%1 of it lies in %2, counted under %3, not with this group.")
                                   .arg(bytes(inside.bytes), LocationsTexts::machineText(inside.title),
                                        LocationsTexts::text(inside.group)),
                               TextStyle::caption, TextColor::secondary());
        elsewhere->setObjectName(QStringLiteral("systemData.detail.countedElsewhere"));
        column.addWidget(elsewhere);
    }
    if (item.path) {
        // A path has no spaces to wrap at: it breaks between any two characters, so that
        // a long one never makes the pane wider than its column.
        auto* path = new SelectablePath(displayText(*item.path), pathFont(TextStyle::caption),
                                        TextColor::primary(), pathLines);
        path->setObjectName(QStringLiteral("systemData.detail.path"));
        column.addWidget(path);
    }
    column.addWidget(
        note(LocationsTexts::machineText(item.explanation), TextStyle::callout, TextColor::primary()));
    // A heading over a paragraph, as a block of its own, so that the two sit closer together than
    // the rows of the column.
    auto section = [&column](const QString& heading, const std::string& body) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(note(heading, TextStyle::caption, TextColor::secondary(), QFont::DemiBold));
        block->addWidget(note(LocationsTexts::machineText(body), TextStyle::callout, TextColor::primary()));
        column.addLayout(block);
    };
    if (item.removalConsequences)
        section(QStringLiteral("If removed"), *item.removalConsequences);
    if (item.recommendedAction)
        section(QStringLiteral("Suggested"), *item.recommendedAction);
}

// Adds the general buttons, then the cleanup part, then the way back from the Trash. A general
// button needs both a fitting item and a callback, so that no button is shown that could do
// nothing. The handlers reach the callbacks through `this` when pressed, not through copies made
// now.
void SystemDataDetail::addActions(QVBoxLayout& column, const SystemDataItem& item) {
    auto* area = new QVBoxLayout;
    area->setSpacing(6);
    // The buttons flow onto further lines where the column is too narrow for them all.
    auto* buttonArea = new QWidget;
    // If no button is added, this widget is deleted below, because it has no parent that would
    // free it. Its layout goes with it, so `add` must not be used after that point.
    buttonArea->setObjectName(QStringLiteral("systemData.detail.buttons"));
    auto* buttons = new WrapLayout(buttonSpacing, buttonSpacing, buttonArea);
    QWidget* host = nullptr; // placed by the layouts
    // The button is its own connection context, so the handler goes when the button does.
    auto add = [&buttons, host](const QString& title, std::function<void()> action,
                                const QString& help = {}) {
        StyledButton* button = smallButton(title, host);
        if (!help.isEmpty())
            button->setToolTip(help);
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
        buttons->addWidget(button);
    };
    // `item` refers to the stored item, which setItem() replaces, possibly as a result of the very
    // press being handled. The handlers therefore keep this copy.
    const SystemDataItem shown = item;
    // An index node is not enough here: the context must also say that the basis is shown.
    // Inspecting files below does without that, but needs children to list.
    if (item.nodeID && context_.isBasisShown && actions_.openInExplorer)
        add(QStringLiteral("Open in Explorer"), [this, shown] { actions_.openInExplorer(shown); });
    if (item.nodeID && item.hasChildren.value_or(false) && actions_.inspect)
        add(
            QStringLiteral("Inspect Files…"), [this, shown] { actions_.inspect(shown); },
            QStringLiteral("Browse the folders and files inside, loaded from the scan index on demand"));
    if (item.path && revealsInFileManager(item.category) && actions_.reveal)
        add(text(revealTitle.shown()), [this, path = *item.path] { actions_.reveal(path); });
    // Whether the owner is an application is decided by the context; the item's owner fields alone
    // do not bring up this button.
    if (context_.ownerIsApplication && actions_.openOwner)
        add(QStringLiteral("Open Owner"), [this, shown] { actions_.openOwner(shown); });
    if (opensDisks(item.category) && actions_.openDisks)
        add(text(disksTitle.shown()), [this] { actions_.openDisks(); });
    // Linux has no Full Disk Access setting, so unreadable items offer no such button.
    if (buttons->count() > 0)
        area->addWidget(buttonArea);
    else
        delete buttonArea;
    addCleanup(*area, item);
    // Depends on receipts only, not on the item, so the button can also stand under an item that
    // cleanup refuses.
    if (context_.hasReceipts && actions_.showHistory) {
        StyledButton* restore = smallButton(QStringLiteral("Restore from Cleanup History…"), host);
        restore->setToolTip(
            QStringLiteral("Items Brevanto moved to the Trash can be put back from Cleanup History "
                           "while they are still there"));
        connect(restore, &QAbstractButton::clicked, this, [this] { actions_.showHistory(); });
        // The stretch after the button keeps it at its natural width at the leading edge.
        auto* line = new QHBoxLayout;
        line->addWidget(restore);
        line->addStretch(1);
        area->addLayout(line);
    }
    column.addLayout(area);
}

// Asks for a verdict on the item and shows one of four outcomes: a rule covers it, it can be
// reviewed by hand, it is refused with a reason, or none of these. The verdict is worked out anew
// at each redraw and not stored, so a change in the home folder, the rules or the running apps
// shows once its setter has been called.
void SystemDataDetail::addCleanup(QVBoxLayout& column, const SystemDataItem& item) {
    SystemDataCleanupEligibility::Context eligibility;
    // The running apps are those of the last context; an app started since then does not affect
    // the verdict until a new context is set.
    eligibility.runningBundleIdentifiers = context_.runningBundleIDs;
    const SystemDataCleanupEligibility::Verdict verdict = SystemDataCleanupEligibility::evaluate(
        item, home_, context_.rules, ProtectedPathPolicy(), eligibility);
    using Verdict = SystemDataCleanupEligibility::Verdict;
    auto* part = new QVBoxLayout;
    part->setSpacing(2);
    part->setObjectName(QStringLiteral("systemData.detail.cleanup"));
    QWidget* host = nullptr; // placed by the layouts
    auto buttonLine = [&part](StyledButton* button) {
        auto* line = new QHBoxLayout;
        line->addWidget(button);
        line->addStretch(1);
        part->addLayout(line);
    };
    // Reads the item's path without a test, so it may be called only where the path is known to
    // exist, as both places below check. The handler takes a copy of the path, because the item
    // may be replaced before the press.
    auto reviewButton = [this, host, &item]() {
        StyledButton* button = smallButton(QStringLiteral("Review Moving to Trash…"), host);
        connect(button, &QAbstractButton::clicked, this, [this, path = *item.path] {
            // The callback is tested at the press, not when the button is made, so the button
            // shown depends on the verdict alone.
            if (actions_.reviewMovingToTrash)
                actions_.reviewMovingToTrash({path});
        });
        return button;
    };
    // Only the way to Cleanup is offered, with no path handed over: the handler does not select
    // this item there. The sentence below names the rule through ruleTitle().
    if (const auto* rule = std::get_if<Verdict::Rule>(&verdict.value)) {
        StyledButton* button = smallButton(QStringLiteral("Review in Cleanup"), host);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (actions_.showCleanup)
                actions_.showCleanup();
        });
        buttonLine(button);
        part->addWidget(
            note(QStringLiteral("Reviewed by the rule “%1”, which checks every item before it moves to "
                                "the Trash.")
                     .arg(ruleTitle(rule->id)),
                 TextStyle::caption, TextColor::secondary()));
    } else if (const auto* manual = std::get_if<Verdict::ManualReview>(&verdict.value)) {
        if (item.path) {
            buttonLine(reviewButton());
            part->addWidget(
                note(QString::fromStdString(manual->reason), TextStyle::caption, TextColor::secondary()));
            // The reason comes from the verdict, while this sentence is fixed: it keeps an item
            // picked by hand from looking like a recommendation.
            part->addWidget(
                note(QStringLiteral("Manual selection, not a verified recommendation: the planner "
                                    "re-checks everything and items only move to the Trash."),
                     TextStyle::caption2, TextColor::secondary()));
        }
    } else if (const auto* refused = std::get_if<Verdict::Refused>(&verdict.value)) {
        // A refused item gets the reason and no button, so this part of the pane gives no way to
        // move it to the Trash.
        part->addWidget(
            note(QString::fromStdString(refused->reason), TextStyle::caption, TextColor::secondary()));
    } else if (item.path) {
        // The remaining outcome has no reason to show, so a fixed note explains what a move to the
        // Trash means. Without a path there is nothing to hand over, and this part stays empty.
        buttonLine(reviewButton());
        part->addWidget(
            note(QStringLiteral("Nothing is deleted: items move to the Trash and their space is freed "
                                "only when the Trash is emptied."),
                 TextStyle::caption, TextColor::secondary()));
    }
    column.addLayout(part);
}

// One block for each piece of evidence, in the item's own order. The heading above is added by
// redraw() in any case, so with no evidence it stands alone.
void SystemDataDetail::addEvidence(QVBoxLayout& column, const SystemDataItem& item) {
    for (const StorageEvidence& evidence : item.evidence) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(
            note(text(title(evidence.source)) + QStringLiteral(" · ") + text(title(evidence.confidence)),
                 TextStyle::caption, TextColor::primary(), QFont::Medium));
        entry->addWidget(
            note(LocationsTexts::machineText(evidence.summary), TextStyle::caption, TextColor::secondary()));
        // Evidence may come without a figure or a time; each then leaves out its line, and a
        // figure of 0 is still shown because the test is for presence, not for value.
        if (evidence.bytes)
            entry->addWidget(new WrappedText(LocationsTexts::bytes(*evidence.bytes, context_.unitStyle),
                                             Typography::font(TextStyle::caption, true)));
        if (evidence.observedAt)
            entry->addWidget(note(DateFormatting::dateTime(*evidence.observedAt), TextStyle::caption2,
                                  TextColor::tertiary()));
        column.addLayout(entry);
    }
}

} // namespace brevanto
