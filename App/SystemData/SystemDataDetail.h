#pragma once
// The detail column of the "All locations" browser: for the selected item, what it is,
// how big it is and where each figure comes from, how sure those figures are, who owns
// it, what removing it would do, and what the user can do about it. It changes no file:
// its only road to cleanup is the Move-to-Trash review, offered after the eligibility
// check has judged the item, worked out again at every redraw.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataItem.h"

#include <QScrollArea>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class EmptyState;

class SystemDataDetail final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int inset = 16;
    static constexpr int spacing = 12;
    /// The most lines the path takes; a longer one gives up its middle.
    static constexpr int pathLines = 4;
    /// Between two buttons of the action area, across and between its lines.
    static constexpr double buttonSpacing = 6;

    /// What the pane reads of the page and application models.
    struct Context {
        ByteUnitStyle unitStyle = ByteUnitStyle::decimal;
        std::vector<CleanupRule> rules;
        std::set<std::string> runningBundleIDs;
        /// The scan on screen is the one the report was built from (both absent counts).
        bool isBasisShown = false;
        /// Cleanup History lists at least one job.
        bool hasReceipts = false;
        /// The item's owner is an application with a desktop entry, which "Open Owner"
        /// starts; no other owner is offered.
        bool ownerIsApplication = false;
        /// A place inside the item that another group counts.
        struct CountedElsewhere {
            std::string title;
            std::int64_t bytes = 0;
            /// The title of the group that counts it.
            std::string group;
        };
        /// The places inside the shown item that other groups count, so that its size
        /// says what its own group leaves out.
        std::vector<CountedElsewhere> countedElsewhere;
    };
    /// What the pane's buttons call; a button whose call is not set is left out.
    struct Actions {
        std::function<void(const SystemDataItem&)> openInExplorer;
        std::function<void(const SystemDataItem&)> inspect;
        std::function<void(const RawPath&)> reveal;
        std::function<void(const SystemDataItem&)> openOwner;
        std::function<void()> openDisks;
        std::function<void()> showCleanup;
        std::function<void(std::vector<RawPath>)> reviewMovingToTrash;
        std::function<void()> showHistory;
    };

    explicit SystemDataDetail(QWidget* parent = nullptr);

    void setContext(Context context);
    void setActions(Actions actions);
    void setHome(RawPath home);
    /// Shows the item, or the placeholder without one.
    void setItem(std::optional<SystemDataItem> item);
    const std::optional<SystemDataItem>& item() const { return item_; }

    /// The title of the rule with this id among the context's rules; the id without one.
    QString ruleTitle(const std::string& id) const;

    /// Draws the pane again from its item, context and actions.
    void redraw();

    EmptyState* placeholder() const { return placeholder_; }

private:
    void replaceContent(QWidget* content);
    void addRows(QVBoxLayout& column, const SystemDataItem& item);
    void addActions(QVBoxLayout& column, const SystemDataItem& item);
    void addCleanup(QVBoxLayout& column, const SystemDataItem& item);
    void addEvidence(QVBoxLayout& column, const SystemDataItem& item);

    Context context_;
    Actions actions_;
    RawPath home_;
    std::optional<SystemDataItem> item_;
    EmptyState* placeholder_ = nullptr;
};

} // namespace brevanto
