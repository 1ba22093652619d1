/*
 * Keeps the rules, their results, the staged items and the set of ticked paths, and turns the
 * ticked ones into requests for a review. A detection works on copies in a thread of its own; back
 * here its results replace the old ones and the ticks are set anew from the staged items and the
 * preselected rules. Later edits change that one set, and both the total and the review read it
 * with the same test for nested paths, so they cover the same items. The preference setters write
 * to the store first, then change the field and tell the listeners.
 */
#include "SmartCleanup/SmartCleanupModel.h"

#include "Cleanup/CleanupModel.h"
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupRuleSet.h"
#include "Model/CleanupRequestList.h"
#include "Model/ModelTexts.h"
#include "Model/Observed.h"
#include "Model/ThreadPriority.h"
#include "Scanner/TextRepair.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

/// The Overview card's view of the model.
class SmartCleanupSummary final : public CleanupSummarySource {
public:
    explicit SmartCleanupSummary(SmartCleanupModel& model)
        : model_(model) {
        // Three signals become the one the card listens to. Nothing is cached here: each getter
        // asks the model again, so the card reads the state as it is at that moment.
        connect(&model_, &SmartCleanupModel::resultsChanged, this, &CleanupSummarySource::changed);
        connect(&model_, &SmartCleanupModel::isDetectingChanged, this, &CleanupSummarySource::changed);
        connect(&model_, &SmartCleanupModelInterface::stagedChanged, this, &CleanupSummarySource::changed);
    }

    std::optional<Date> detectedAt() const override { return model_.detectedAt(); }
    std::vector<CleanupRuleResult> results(CleanupRule::Group group) const override {
        return model_.results(group);
    }
    std::pair<std::int64_t, bool> total(CleanupRule::Group group) const override {
        return model_.total(group);
    }
    std::int64_t stagedCount() const override { return model_.stagedCount(); }
    void detect() override { model_.detect(); }

private:
    SmartCleanupModel& model_;
};

QVariantList sortedTexts(const std::set<std::string>& texts) {
    // A std::set of UTF-8 bytes is already in code-point order. A list of variants and
    // not of texts: an INI file keeps a one-text list of texts as a bare text, which
    // reads back as no list at all, but one variant as a list.
    QVariantList out;
    for (const std::string& text : texts)
        out << QString::fromStdString(text);
    return out;
}

} // namespace

SmartCleanupModel::SmartCleanupModel(CleanupModel& cleanup, std::shared_ptr<Preferences> defaults,
                                     SmartCleanupServices services, QObject* parent)
    : SmartCleanupModelInterface(parent)
    , cleanup_(cleanup)
    , defaults_(std::move(defaults))
    , services_(std::move(services)) {
    // Empty callables are filled in once, here, so the later calls need no check. `work` and
    // `clock` have no fallback and are used unchecked.
    if (!services_.runningApps)
        services_.runningApps = [] { return CleanupDetector::liveApps(); };
    if (!services_.applicationPath)
        services_.applicationPath = &SmartCleanupModel::applicationPath;
    if (!services_.readFreeSpace)
        services_.readFreeSpace = &FreeSpace::read;
    summary_ = std::make_unique<SmartCleanupSummary>(*this);

    // A list of texts; a single text is no list.
    QVariant stored = defaults_->value(disabledRulesKey);
    // Entries that are not texts are skipped one by one, so a single odd entry does not lose the
    // other identifiers.
    if (stored.typeId() == QMetaType::QStringList || stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : stored.toList())
            if (item.typeId() == QMetaType::QString)
                disabledRules_.insert(item.toString().toStdString());
    }
    isScheduleEnabled_ = defaults_->boolean(scheduleEnabledKey).value_or(false);
    // Only the exact text "daily" selects daily; an absent key or any other text gives weekly.
    scheduleInterval_ = defaults_->text(scheduleIntervalKey) == QStringLiteral("daily")
                            ? ScheduledCleanup::Interval::daily
                            : ScheduledCleanup::Interval::weekly;
    std::optional<Date> lastRun;
    // The store holds a date with milliseconds, the model seconds as a fraction: 1500 ms after the
    // epoch is read as 1.5.
    QVariant storedRun = defaults_->value(lastScheduledRunKey);
    if (storedRun.typeId() == QMetaType::QDateTime && storedRun.toDateTime().isValid())
        lastRun = Date::fromSecondsSince1970(static_cast<double>(storedRun.toDateTime().toMSecsSinceEpoch()) /
                                             1000.0);
    // Written back at once: a value that is no date leaves the store.
    setLastScheduledRun(lastRun);

    // A catalogue handed in is moved out, so `rules_` holds the only copy. When the bundled one
    // fails to load, `rules_` stays empty, enabledRules() returns nothing and `rulesProblem_`
    // holds the reason.
    if (services_.rules) {
        rules_ = std::move(*services_.rules);
        services_.rules.reset();
    } else if (auto loaded = CleanupRuleSet::bundled()) {
        rules_ = std::move(*loaded);
    } else {
        rulesProblem_ = qtText(loaded.error().description());
    }
}

SmartCleanupModel::~SmartCleanupModel() {
    // A scheduled run still under way stops after the item it is moving.
    quitting_->cancel();
}

// MARK: The system

std::set<std::string> SmartCleanupModel::runningBundleIDs() {
    return CleanupDetector::liveApps().value_or(std::set<std::string>());
}

// "org.example.editor" is looked up; "Cache" and ".cache" are not.
std::optional<RawPath> SmartCleanupModel::applicationPath(std::string_view identifier) {
    // The last component of a finding's path comes here too: a name without a dot is
    // no application identifier and is not looked up.
    if (identifier.find('.') == std::string_view::npos || identifier.starts_with('.'))
        return std::nullopt;
    return ApplicationRegistry::live()->applicationPath(identifier);
}

// Detection and the free space reading both ask here, so the figure belongs to the volume that was
// searched. Without a folder the one ends with no results and the other with no figure.
std::optional<RawPath> SmartCleanupModel::searchedFolder() const {
    if (auto fixture = cleanup_.fixtureRoot())
        return fixture;
    return cleanup_.setup().home;
}

// MARK: Preferences

void SmartCleanupModel::setDisabledRules(std::set<std::string> rules) {
    // Has to come before the next line, which moves `rules` away and would leave an empty list to
    // store.
    defaults_->setValue(disabledRulesKey, sortedTexts(rules));
    assignObserved(this, disabledRules_, std::move(rules), &SmartCleanupModel::disabledRulesChanged);
    // Sent after the set has been replaced, so a listener that asks for the blocker gets the
    // answer for the new rules.
    emit scheduleChanged(); // the blocker may have changed
}

void SmartCleanupModel::setScheduleEnabled(bool enabled) {
    defaults_->setValue(scheduleEnabledKey, enabled);
    assignObserved(this, isScheduleEnabled_, enabled, &SmartCleanupModel::scheduleChanged);
}

void SmartCleanupModel::setScheduleInterval(ScheduledCleanup::Interval interval) {
    defaults_->setValue(scheduleIntervalKey, interval == ScheduledCleanup::Interval::daily
                                                 ? QStringLiteral("daily")
                                                 : QStringLiteral("weekly"));
    assignObserved(this, scheduleInterval_, interval, &SmartCleanupModel::scheduleChanged);
}

void SmartCleanupModel::setLastScheduledRun(std::optional<Date> when) {
    // Rounded and not cut off: milliseconds divided by 1000 and multiplied again can land just
    // below the whole number, and as the constructor writes the date back at every start, a plain
    // cast could lose a millisecond each time.
    if (when)
        defaults_->setValue(lastScheduledRunKey,
                            QDateTime::fromMSecsSinceEpoch(
                                static_cast<qint64>(std::llround(when->secondsSince1970 * 1000.0)), Qt::UTC));
    else
        defaults_->remove(lastScheduledRunKey);
    assignObserved(this, lastScheduledRun_, std::move(when), &SmartCleanupModel::scheduleChanged);
}

// Takes a plain text, so a status can be replaced through here but not made absent again.
void SmartCleanupModel::setScheduleStatus(QString status) {
    assignObserved(this, scheduleStatus_, std::optional<QString>(std::move(status)),
                   &SmartCleanupModel::scheduleChanged);
}

void SmartCleanupModel::setScheduledRunActive(bool active) {
    assignObserved(this, isScheduledRunActive_, active, &SmartCleanupModel::scheduleChanged);
}

// MARK: Figures

std::vector<CleanupRule> SmartCleanupModel::enabledRules() const {
    // Copies of the rules, as runDetection() hands the list to another thread. A disabled
    // identifier that matches no rule has no effect.
    std::vector<CleanupRule> out;
    for (const CleanupRule& rule : rules_)
        if (!disabledRules_.contains(rule.id))
            out.push_back(rule);
    return out;
}

std::vector<CleanupRuleResult> SmartCleanupModel::results(CleanupRule::Group group) const {
    std::vector<CleanupRuleResult> out;
    for (const CleanupRuleResult& result : results_)
        if (result.rule.group == group && !result.findings.empty())
            out.push_back(result);
    return out;
}

// Takes the results of the group that results() leaves out.
std::vector<std::string> SmartCleanupModel::unlistedNotes(CleanupRule::Group group) const {
    std::vector<std::string> notes;
    for (const CleanupRuleResult& result : results_) {
        if (result.rule.group != group || !result.findings.empty())
            continue;
        // The search through the list keeps the notes in the order they were first met; a set
        // would sort them.
        for (const std::string& note : result.notes)
            if (!note.ends_with(CleanupDetector::runningNoteEnd) &&
                std::find(notes.begin(), notes.end(), note) == notes.end())
                notes.push_back(note);
    }
    return notes;
}

// One incomplete result marks the whole sum: 100 bytes measured fully and 50 as a lower bound give
// {150, true}. Ticks play no part here, unlike in selectedBytes().
SmartCleanupModel::Size SmartCleanupModel::total(CleanupRule::Group group) const {
    Size size{0, false};
    for (const CleanupRuleResult& result : results_) {
        if (result.rule.group != group || result.findings.empty())
            continue;
        size.first += result.allocatedBytes();
        size.second = size.second || result.isLowerBound();
    }
    return size;
}

// Climbs from the parent, so a ticked path is not inside itself. With /data/a ticked, /data/a/b/c
// is found inside at the second step, after /data/a/b. The climb ends once "/" has been tested, or
// when there is no further parent.
bool SmartCleanupModel::insideSelected(const RawPath& path) const {
    for (std::optional<RawPath> above = path.parent(); above && *above != path; above = above->parent()) {
        if (selected_.contains(*above))
            return true;
        if (above->bytes() == "/")
            break;
    }
    return false;
}

SmartCleanupModel::Size SmartCleanupModel::selectedBytes() const {
    Size size{0, false};
    // Say /x is ticked and found with 100 bytes, /x/y is ticked and found with 30, and /x is also
    // staged with 120. The sum is 100: /x/y lies inside /x, and the staged /x is already counted.
    std::set<RawPath> counted;
    auto add = [&](const RawPath& path, std::optional<std::int64_t> bytes, bool complete) {
        if (!selected_.contains(path) || insideSelected(path) || !counted.insert(path).second)
            return;
        // The path is already marked as counted here, so a staged item of the same path does not
        // put its size in place of the unknown one; the sum only becomes a lower bound.
        if (!bytes) {
            size.second = true;
            return;
        }
        size.first += *bytes;
        size.second = size.second || !complete;
    };
    for (const CleanupRuleResult& result : results_)
        for (const CleanupFinding& finding : result.findings)
            add(finding.path, finding.allocatedBytes, finding.measurementComplete);
    for (const StagedPath& item : staged_)
        add(item.first, item.second, true);
    // Looks at all results, ticked or not: a rule that could not search everything makes the total
    // a lower bound.
    if (!size.second)
        size.second = std::any_of(results_.begin(), results_.end(),
                                  [](const CleanupRuleResult& result) { return result.isPartial; });
    return size;
}

std::optional<bool> SmartCleanupModel::ruleSelection(const CleanupRuleResult& result) const {
    const auto ticked =
        std::count_if(result.findings.begin(), result.findings.end(),
                      [this](const CleanupFinding& finding) { return selected_.contains(finding.path); });
    // Tested before the comparison with the size: for a result without findings both would hold,
    // and the answer has to be false.
    if (ticked == 0)
        return false;
    if (ticked == static_cast<std::ptrdiff_t>(result.findings.size()))
        return true;
    return std::nullopt;
}

// MARK: Selection and staging

void SmartCleanupModel::setSelected(std::set<RawPath> selected) {
    selected_ = std::move(selected);
    emit selectedChanged();
}

void SmartCleanupModel::stage(std::vector<StagedPath> paths) {
    bool added = false;
    for (StagedPath& path : paths) {
        // Searches the list as it grows, so a path given twice in one call is added once, with its
        // first size.
        bool known = std::any_of(staged_.begin(), staged_.end(),
                                 [&path](const StagedPath& item) { return item.first == path.first; });
        if (known)
            continue;
        // The path is read before the next line moves it away.
        selected_.insert(path.first);
        staged_.push_back(std::move(path));
        added = true;
    }
    if (!added)
        return;
    // Both signals wait for the end of the loop: listeners find list and ticks in step, and a
    // batch of many paths sends each signal once.
    emit stagedChanged();
    emit selectedChanged();
}

void SmartCleanupModel::unstage(const RawPath& path) {
    auto gone = std::remove_if(staged_.begin(), staged_.end(),
                               [&path](const StagedPath& item) { return item.first == path; });
    // Asked before the erase, which makes the iterator invalid.
    const bool removed = gone != staged_.end();
    staged_.erase(gone, staged_.end());
    selected_.erase(path);
    if (removed)
        emit stagedChanged();
    emit selectedChanged();
}

void SmartCleanupModel::toggle(const RawPath& path) {
    // erase() returns 0 when the path was not ticked, and only then is it inserted.
    if (!selected_.erase(path))
        selected_.insert(path);
    emit selectedChanged();
}

// Ticks belong to paths and not to rules: unticking a finding here also unticks it under another
// rule that found the same path.
void SmartCleanupModel::setRule(const CleanupRuleResult& result, bool selected) {
    for (const CleanupFinding& finding : result.findings) {
        if (selected)
            selected_.insert(finding.path);
        else
            selected_.erase(finding.path);
    }
    emit selectedChanged();
}

void SmartCleanupModel::cleanupFinished(const CleanupReceiptSummary& receipt) {
    const std::vector<RawPath> movedPaths = receipt.movedPaths();
    const std::set<RawPath> moved(movedPaths.begin(), movedPaths.end());
    auto gone = std::remove_if(staged_.begin(), staged_.end(),
                               [&moved](const StagedPath& item) { return moved.contains(item.first); });
    if (gone != staged_.end()) {
        staged_.erase(gone, staged_.end());
        emit stagedChanged();
    }
    // What went to the Trash is ticked no more, also before any detection re-ticks
    // from scratch: else it would stay in the count and in the next review.
    bool unticked = false;
    // erase() has to stand on the left of `||`. The other way round it would no longer be called
    // after the first hit, and the remaining moved paths would stay ticked.
    for (const RawPath& path : moved)
        unticked = selected_.erase(path) > 0 || unticked;
    if (unticked)
        emit selectedChanged();
    // A manual cleanup before the first detection starts none. The future is dropped; the page
    // learns of the new results through the signals.
    if (detectedAt_ || receipt.isScheduled)
        detect();
}

// MARK: Detection

QFuture<void> SmartCleanupModel::detect() {
    // A call during a detection does not get the future of the one under way, so waiting for it is
    // not waiting for the results.
    if (isDetecting_)
        return readyFuture();
    return runDetection();
}

Task<void> SmartCleanupModel::runDetection() {
    // Set before the first suspension; the guard in detect() relies on that to keep two detections
    // from overlapping.
    assignObserved(this, isDetecting_, true, &SmartCleanupModel::isDetectingChanged);
    std::vector<CleanupRuleResult> found;
    if (std::optional<RawPath> folder = searchedFolder()) {
        // Everything the thread needs is copied while still on the calling thread, so the lambda
        // touches no member of the model. Rules turned off after this point count only in the next
        // detection, and `now` is one moment for all rules.
        auto detecting = services_.work->runOnThread(
            "brv-detect", [setup = cleanup_.setup(), folder = *folder, rules = enabledRules(),
                           running = services_.runningApps, now = services_.clock->now()] {
                // Acts on the thread that calls it, so it has to stand inside the lambda.
                lowerThisThreadForBackgroundWork();
                CleanupDetector detector(
                    folder, setup.fixtureRoot ? AuthorizedRoot::Kind::fixture : AuthorizedRoot::Kind::home,
                    setup.policy(), now);
                detector.runningApps = running;
                return std::make_shared<std::vector<CleanupRuleResult>>(detector.detect(rules));
            });
        // Only the pointer comes back through the wait; the findings are then moved out of it, not
        // copied.
        std::shared_ptr<std::vector<CleanupRuleResult>> detected = co_await detecting;
        found = std::move(*detected);
    }
    results_ = std::move(found);
    // Set also when there was no folder to search: the results are then empty, but a detection
    // counts as done.
    detectedAt_ = services_.clock->now();
    // Starts from nothing, so ticks the user set on findings of other rules are gone, and a staged
    // item that was unticked is ticked again.
    std::set<RawPath> ticked;
    for (const StagedPath& item : staged_)
        ticked.insert(item.first);
    for (const CleanupRuleResult& result : results_)
        if (result.rule.preselected)
            for (const CleanupFinding& finding : result.findings)
                ticked.insert(finding.path);
    selected_ = std::move(ticked);
    // Changed directly, so that its signal can come last. Results, ticks and flag are all in place
    // before the first signal, and no listener sees new results with old ticks.
    isDetecting_ = false;
    emit resultsChanged();
    emit selectedChanged();
    emit isDetectingChanged();
    // The page already knows that the detection is over, but the future of detect() ends only
    // after this reading.
    auto reading = readFreeSpace();
    co_await reading;
}

QFuture<void> SmartCleanupModel::refreshFreeSpace() {
    return readFreeSpace();
}

Task<void> SmartCleanupModel::readFreeSpace() {
    std::optional<std::int64_t> bytes;
    if (std::optional<RawPath> folder = searchedFolder()) {
        auto reading =
            services_.work->run([read = services_.readFreeSpace, folder = *folder] { return read(folder); });
        std::optional<FreeSpace> space = co_await reading;
        if (space)
            bytes = space->available;
    }
    // Without a folder or a reading, the absent value replaces the earlier figure, so no outdated
    // one stays on show.
    assignObserved(this, freeBytes_, bytes, &SmartCleanupModel::freeBytesChanged);
}

// MARK: Review

QFuture<void> SmartCleanupModel::reviewSelected() {
    return review();
}

Task<void> SmartCleanupModel::review() {
    std::vector<CleanupRequest> requests;
    std::set<RawPath> asked;
    // One request per path, and none for what a ticked folder already holds.
    auto take = [&](const RawPath& path) {
        // The same test as in selectedBytes(). The insertion comes last because it also records
        // the path, which only an accepted one may do.
        return selected_.contains(path) && !insideSelected(path) && asked.insert(path).second;
    };
    for (const CleanupRuleResult& result : results_) {
        std::optional<RawPath> application;
        // The first identifier with an installed application wins: if "org.example.one" is not
        // installed and "org.example.two" is, the second one is used for all findings of the rule.
        // If none is installed, `application` stays absent.
        for (const std::string& id : result.rule.requiresInactiveApps)
            if ((application = services_.applicationPath(id)))
                break;
        for (const CleanupFinding& finding : result.findings) {
            if (!take(finding.path))
                continue;
            CleanupRequest request;
            request.path = finding.path;
            request.origin = CleanupOrigin{CleanupOrigin::Rule{result.rule.id, result.rule.version}};
            request.risk = result.rule.risk;
            // Without an application from the rule, the item's own name is tried as an identifier,
            // which suits a cache folder named "org.example.editor". A file name can hold any
            // bytes, so it is repaired into valid UTF-8 first, and a path without components
            // passes an empty text, which finds nothing.
            request.mustNotBeRunning =
                application ? application
                            : services_.applicationPath(finding.path.components().empty()
                                                            ? std::string()
                                                            : repairedUTF8(finding.path.lastComponent()));
            request.notes = {result.rule.title + ": " + result.rule.impact};
            requests.push_back(std::move(request));
        }
    }
    for (const StagedPath& item : staged_) {
        if (!take(item.first))
            continue;
        // No rule stands behind a staged item, so it gets a fixed risk and note, and no
        // application is looked up for it.
        CleanupRequest request;
        request.path = item.first;
        request.origin = CleanupOrigin{CleanupOrigin::ManualSelection{}};
        request.risk = RiskLevel::reviewRequired;
        request.notes = {"Added by you"};
        requests.push_back(std::move(request));
    }
    // Reached with nothing ticked, and also when the ticked paths are in neither the results nor
    // the staged list; no review opens then.
    if (requests.empty())
        co_return;
    // Counted before the call: the order in which arguments are evaluated is not fixed, so size()
    // inside it could read a list already moved from.
    const auto count = static_cast<std::int64_t>(requests.size());
    auto reviewing = cleanup_.review(
        QStringLiteral("Clean up ") + counted(count, "item"), CleanupRequestList(std::move(requests)), {},
        {QStringLiteral("Every item listed here goes to the Trash, not straight to deletion. Untick anything "
                        "you want to keep."),
         QStringLiteral("Caches and build data are rebuilt when needed; models, installers and project "
                        "packages have to be downloaded again."),
         QStringLiteral(
             "Items of an app that is running are skipped; quit the app and run the cleanup again.")},
        false);
    co_await reviewing;
}

} // namespace brevanto
