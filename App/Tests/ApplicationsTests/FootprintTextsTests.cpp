// The words and figures of the application detail and the leftovers: the usage text at a
// fixed now, the kinds' Linux names, the size texts' precedence, the summary's figures
// and bar, a receipt's line, the blockers' plurals, a step's caption and which items a
// cache cleanup offers.

#include "AppInventory/UninstallPlanner.h"
#include "Applications/AppUsageText.h"
#include "Applications/FootprintTexts.h"
#include "ApplicationsFixture.h"
#include "Design/DateFormatting.h"
#include "Design/Icons.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Share = FootprintItem::Share;

// The expected sizes go through ByteFormatting itself, so the cases below pin which figure and
// which prefix is chosen, not how digits and units are written.
QString bytes(std::int64_t count) {
    return QString::fromStdString(ByteFormatting::string(count, ByteUnitStyle::decimal));
}

// Every start or last use is computed back from one fixed now, so the wall clock cannot change a
// result.
TEST(FootprintTextsTests, UsageTextAtAFixedNow) {
    const Date now = Date::fromSecondsSince1970(1'800'000'000);
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // The ages sit at and around the unit boundaries, and units are cut off rather than rounded:
    // 59.9 seconds is still "just now", 60 is the first minute and 119 is still 1 minute. An age
    // of -500 puts the last use 500 seconds after now, and such a date reads as "just now" instead
    // of a negative figure.
    for (const Case& c : std::vector<Case>{{-500, "Used just now"},
                                           {0, "Used just now"},
                                           {59.9, "Used just now"},
                                           {60, "Used 1 minute ago"},
                                           {119, "Used 1 minute ago"},
                                           {2 * 3600 + 5, "Used 2 hours ago"},
                                           {3 * 86400 + 5, "Used 3 days ago"},
                                           {7 * 86400, "Used 1 week ago"},
                                           {61 * 86400, "Used 2 months ago"},
                                           {400 * 86400, "Used 1 year ago"}}) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(AppUsageText::used(Date::fromSecondsSince1970(now.secondsSince1970 - c.secondsAgo), now),
                  c.text);
    }
    // Linux knows when a running application started: how long it has run.
    for (const Case& c : std::vector<Case>{{-500, "Running for under a minute"},
                                           {59.9, "Running for under a minute"},
                                           {60, "Running for 1 minute"},
                                           {3 * 60 + 5, "Running for 3 minutes"},
                                           {2 * 86400, "Running for 2 days"}}) {
        SCOPED_TRACE(c.secondsAgo);
        const Date start = Date::fromSecondsSince1970(now.secondsSince1970 - c.secondsAgo);
        EXPECT_EQ(AppUsageText::running(start, now), c.text);
        // The last-use text must agree with the running text for the same start, so a start time
        // does not come out worded as "Used … ago".
        EXPECT_EQ(AppUsageText::lastUse(start, now), c.text);
    }
}

// The verdict stays the same in all cases; what varies is the package manager, the package name
// and the blocker, and these alone decide the wording.
TEST(FootprintTextsTests, TheVerdictOfAnotherWayOfRemovingNamesIt) {
    using Manager = InstalledApplication::Desktop::Manager;
    UninstallPlan plan;
    plan.verdict = UninstallPlan::Verdict::vendorWorkflow;
    // The desktop entry has to exist before the loop, which writes the manager and the package
    // through it.
    plan.application.desktop =
        InstalledApplication::Desktop{"vim.desktop", RawPath("/usr/share/applications/vim.desktop")};
    // With a manager, the text is that manager's removal command with the package name put in, and
    // a per-user Flatpak adds --user. With no manager, the blocker's text decides: exactly
    // UninstallPlanner::outsideHomeText gives the general advice, while the text naming an
    // uninstaller points to the vendor's.
    const struct {
        std::optional<Manager> manager;
        std::optional<std::string> package;
        std::string blocker;
        const char* verdict;
    } cases[] = {
        {Manager::dpkg, "vim", "", "Remove it with apt remove vim"},
        {Manager::flatpak, "org.gnome.Maps", "", "Remove it with flatpak uninstall org.gnome.Maps"},
        {Manager::flatpakUser, "org.gnome.Maps", "",
         "Remove it with flatpak uninstall --user org.gnome.Maps"},
        {Manager::snap, "spotify", "", "Remove it with snap remove spotify"},
        {std::nullopt, std::nullopt, std::string(UninstallPlanner::outsideHomeText),
         "Remove it the way it was installed"},
        {std::nullopt, std::nullopt, "The vendor provides an uninstaller: /opt/x/Uninstall.",
         "Use the vendor's uninstaller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        plan.application.desktop->manager = c.manager;
        plan.application.desktop->package = c.package;
        // One plan serves every case, so the previous case's blocker has to go first; otherwise
        // blockers would pile up and a later verdict could rest on an earlier case.
        plan.blockers.clear();
        // A case that names no blocker leaves the list empty, so its verdict can come only from
        // the manager and the package.
        if (!c.blocker.empty())
            plan.blockers.push_back(UninstallBlocker{UninstallBlocker::VendorWorkflowRequired{c.blocker}});
        EXPECT_EQ(FootprintTexts::vendorVerdict(plan), QString::fromUtf8(c.verdict));
    }
}

TEST(FootprintTextsTests, EveryKindHasALabelAndABundledIcon) {
    // The loop runs over the enum's own name table, so a kind added there is checked without
    // touching this test, and it fails until it has both a label and an icon.
    for (const auto& [kind, name] : EnumNames<AssociatedItemKind>::values) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(FootprintTexts::kindLabel(kind).shown().empty());
        // A null result means that the symbol chosen for this kind has no icon behind it.
        EXPECT_NE(Icons::find(FootprintTexts::kindSymbol(kind)), nullptr);
    }
    // The names of the other platform's folders read as Linux names them, the originals kept.
    struct Case {
        AssociatedItemKind kind;
        std::string_view linux, darwin;
    };
    // A label carries two texts: shown() gives the Linux one and darwinText the original. Caches
    // is the row where both are the same, so a kind needs no separate Linux name when the original
    // already fits.
    for (const Case& c :
         std::vector<Case>{{AssociatedItemKind::applicationSupport, "App data", "Application Support"},
                           {AssociatedItemKind::savedState, "Saved state", "Saved window state"},
                           {AssociatedItemKind::launchAgent, "Background job", "Launch agent"},
                           {AssociatedItemKind::launchDaemon, "System service", "Launch daemon"},
                           {AssociatedItemKind::caches, "Caches", "Caches"}}) {
        EXPECT_EQ(FootprintTexts::kindLabel(c.kind).shown(), c.linux);
        EXPECT_EQ(FootprintTexts::kindLabel(c.kind).darwinText, c.darwin);
    }
    // Single texts go through the same choice as the kind labels, by way of FootprintTexts::shown.
    EXPECT_EQ(FootprintTexts::shown(FootprintTexts::reveal), "Show in File Manager");
    EXPECT_EQ(FootprintTexts::shown(FootprintTexts::notRemovable), "Part of the system; cannot be removed");
}

// The order of the checks is the point here: a running measurement wins over a stored one, then
// comes a path without a measurement, then a complete size, and last the two forms of an
// incomplete one.
TEST(FootprintTextsTests, SizeTextsTakeMeasuringFirst) {
    const RawPath path("/home/u/.cache/app");
    struct Case {
        const char* name;
        bool measuring;
        std::optional<ItemMeasurement> measurement;
        QString item, leftover;
    };
    // The first row has a finished size of 5000 and is still being measured, so the old figure
    // must stay hidden. The two rows with zero bytes differ only in their last count: with 0 the
    // path is "Not readable", with 3 something was counted and the text is a lower bound of zero.
    for (const Case& c : std::vector<Case>{
             {"measuring", true, sized(5000), QString::fromUtf8("…"), QString::fromUtf8("Measuring…")},
             {"never measured", false, std::nullopt, QString::fromUtf8("—"), "Unknown"},
             {"complete", false, sized(5000), bytes(5000), bytes(5000)},
             {"unreadable", false, sized(0, false, 0), "Not readable", "Not readable"},
             {"files but no bytes", false, sized(0, false, 3), QString::fromUtf8("≥ ") + bytes(0),
              QString::fromUtf8("≥ ") + bytes(0)},
             {"incomplete", false, sized(7000, false), QString::fromUtf8("≥ ") + bytes(7000),
              QString::fromUtf8("≥ ") + bytes(7000)}}) {
        SCOPED_TRACE(c.name);
        std::set<RawPath> measuring;
        if (c.measuring)
            measuring.insert(path);
        // A path that was never measured is simply missing from the map; no placeholder entry
        // stands for it.
        std::map<RawPath, ItemMeasurement> measurements;
        if (c.measurement)
            measurements.emplace(path, *c.measurement);
        // The item text and the leftover text part ways only in the first two rows, where the item
        // uses the short signs "…" and "—" and the leftover spells out "Measuring…" and "Unknown".
        // From there on both give the same text.
        EXPECT_EQ(FootprintTexts::itemSizeText(path, measuring, measurements, ByteUnitStyle::decimal),
                  c.item);
        EXPECT_EQ(FootprintTexts::leftoverSizeText(path, measuring, measurements, ByteUnitStyle::decimal),
                  c.leftover);
    }
}

TEST(FootprintTextsTests, SummaryFiguresAndNotes) {
    // Totals with no entry for a share give a dash, which keeps "not known" apart from a measured
    // zero.
    ApplicationFootprint::Totals totals;
    EXPECT_EQ(FootprintTexts::shareValue(totals, Share::exclusive, ByteUnitStyle::decimal),
              QString::fromUtf8("—"));
    totals.bytes = {{Share::exclusive, 4000}};
    EXPECT_EQ(FootprintTexts::shareValue(totals, Share::exclusive, ByteUnitStyle::decimal), bytes(4000));
    // The flag stays set for the checks that follow, so each figure shown after this point carries
    // the "≥ " mark.
    totals.isLowerBound = true;
    EXPECT_EQ(FootprintTexts::shareValue(totals, Share::exclusive, ByteUnitStyle::decimal),
              QString::fromUtf8("≥ ") + bytes(4000));
    // The figure is the 9000 passed in, not the 4000 held in the totals; the totals only lend the
    // lower-bound mark.
    EXPECT_EQ(FootprintTexts::summarySize(9000, totals, ByteUnitStyle::decimal),
              QString::fromUtf8("≥ ") + bytes(9000));
    // A share without an entry stays a plain dash even while the totals are a lower bound, so "≥ "
    // is put only before a real figure.
    EXPECT_EQ(FootprintTexts::shareValue(totals, Share::shared, ByteUnitStyle::decimal),
              QString::fromUtf8("—"));

    totals.unmeasuredItems = 3;
    EXPECT_EQ(FootprintTexts::unmeasuredNote(totals, false), "3 item(s) could not be measured.");
    EXPECT_EQ(FootprintTexts::unmeasuredNote(totals, true), "") << "not while measuring runs";
    // With a count of zero there is no note at all, rather than one saying "0 item(s)".
    totals.unmeasuredItems = 0;
    EXPECT_EQ(FootprintTexts::unmeasuredNote(totals, false), "");
}

// The exclusive total includes the bundle, so the app's own data is that total less the bundle
// size given as the second argument, and the data segment appears only when something is left
// over.
TEST(FootprintTextsTests, BarSplitsTheAppFromItsData) {
    // Comparing the ids as a list checks the order of the segments as well as which ones are
    // present.
    auto ids = [](const std::vector<StackSegment>& segments) {
        std::vector<QString> found;
        for (const StackSegment& segment : segments)
            found.push_back(segment.id);
        return found;
    };
    ApplicationFootprint::Totals totals;
    EXPECT_TRUE(FootprintTexts::barSegments(totals, 0, Theme::series).empty()) << "nothing measured: no bar";

    // The bundle accounts for the whole exclusive total: 100 - 100 leaves 0 for the data, and no
    // empty segment is added.
    totals.bytes = {{Share::exclusive, 100}};
    EXPECT_EQ(ids(FootprintTexts::barSegments(totals, 100, Theme::series)), std::vector<QString>{"app"})
        << "only the bundle measured";
    // Here 80 - 100 would be negative, and a segment of negative width must not reach the bar.
    totals.bytes = {{Share::exclusive, 80}};
    EXPECT_EQ(ids(FootprintTexts::barSegments(totals, 100, Theme::series)), std::vector<QString>{"app"})
        << "an exclusive total below the bundle gives no data segment";

    totals.bytes = {{Share::exclusive, 300}, {Share::uncertain, 50}, {Share::shared, 20}};
    std::vector<StackSegment> all = FootprintTexts::barSegments(totals, 100, Theme::series);
    ASSERT_EQ(ids(all), (std::vector<QString>{"app", "own", "uncertain", "shared"}));
    // The data segment is 300 exclusive less the bundle's 100; showing 300 would count the bundle
    // twice.
    EXPECT_EQ(all[1].bytes, 200);
    // The uncertain segment takes the fourth series colour although it is the third segment, so
    // colours belong to a kind of share and not to a position in the bar.
    EXPECT_EQ(all[2].color, Theme::series[3]);
    EXPECT_EQ(all[3].color, Theme::other);
    // With three colours there is no index 3 to read, so the uncertain segment must fall back to
    // the neutral colour instead of reading past the end.
    const std::vector<DynamicColor> three(Theme::series.begin(), Theme::series.begin() + 3);
    EXPECT_EQ(FootprintTexts::barSegments(totals, 100, three)[2].color, Theme::other)
        << "fewer than four series colours";
}

// The line is joined from up to three parts, and a part that is missing takes its comma with it.
TEST(FootprintTextsTests, ReceiptDetail) {
    const Date installed = Date::fromSecondsSince1970(1'700'000'000);
    // The date text comes from the app's own formatter, so the test does not fix how a date is
    // written.
    const QString date = DateFormatting::date(installed);
    struct Case {
        std::optional<std::string> version;
        std::optional<Date> installDate;
        EvidenceStrength strength;
        QString text;
    };
    // A receipt without a version starts directly with the lower-case "installed", and without a
    // date that part drops out. The strength of the evidence picks the closing words: strong means
    // the receipt lists the app at this very location, weak that only the name matches.
    for (const Case& c : std::vector<Case>{
             {"2.1", installed, EvidenceStrength::strong,
              "Version 2.1, installed " + date + ", lists the app at this location"},
             {std::nullopt, installed, EvidenceStrength::strong,
              "installed " + date + ", lists the app at this location"},
             {"", std::nullopt, EvidenceStrength::strong, "Version , lists the app at this location"},
             {std::nullopt, std::nullopt, EvidenceStrength::weak,
              "lists an app with this name elsewhere (moved or staged)"},
             {"3", std::nullopt, EvidenceStrength::weak,
              "Version 3, lists an app with this name elsewhere (moved or staged)"}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FootprintTexts::receiptDetail(
                      PackageReceipt{"org.example.app", c.version, c.installDate, {}}, c.strength),
                  c.text);
    }
}

TEST(FootprintTextsTests, BlockersStepsAndCacheItems) {
    const RunningProcess process{7, RawPath("/opt/a/bin")};
    struct Case {
        UninstallBlocker blocker;
        QString text;
    };
    // Running processes and system extensions are counted, and the count selects the singular or
    // the plural. The same process given twice counts as 2, so entries are counted and not
    // distinct processes. The last two kinds of blocker bring their own sentence, which is passed
    // on unchanged.
    for (const Case& c : std::vector<Case>{
             {{UninstallBlocker::Running{{process}}}, "Running (1 process). Quit it before removing it."},
             {{UninstallBlocker::Running{{process, process}}},
              "Running (2 processes). Quit it before removing it."},
             {{UninstallBlocker::SystemExtensions{{RawPath("/a")}}},
              "Contains 1 system extension, which macOS removes only through the app or System Settings."},
             {{UninstallBlocker::SystemExtensions{{RawPath("/a"), RawPath("/b")}}},
              "Contains 2 system extensions, which macOS removes only through the app or System Settings."},
             {{UninstallBlocker::ProtectedSystemApp{"Part of the base system."}}, "Part of the base system."},
             {{UninstallBlocker::VendorWorkflowRequired{"Use its own remover."}}, "Use its own remover."}}) {
        EXPECT_EQ(FootprintTexts::blockerText(c.blocker), c.text);
    }

    UninstallStep step{item("/home/u/.cache/app", AssociatedItemKind::caches, EvidenceStrength::strong),
                       UninstallStep::Proposal::moveToTrash, false, ""};
    EXPECT_EQ(FootprintTexts::stepCaption(step), "Caches. ") << "an empty reason";
    // Only the flag and the reason change on the same step: the flag adds " · selected by default"
    // after the kind, and the reason follows the full stop.
    step.selectedByDefault = true;
    step.reason = "It rebuilds itself.";
    EXPECT_EQ(FootprintTexts::stepCaption(step),
              QString::fromUtf8("Caches · selected by default. It rebuilds itself."));

    // Each item that must be left out fails for one reason: the bundle and the preferences are of
    // the wrong kind, "both" also belongs to /opt/b, and "named" has only weak evidence. What
    // remains is a cache and a log, so logs count as cache items too.
    ApplicationFootprint footprint{
        RawPath("/opt/a"),
        {item("/opt/a", AssociatedItemKind::bundle, EvidenceStrength::strong),
         item("/home/u/.cache/a", AssociatedItemKind::caches, EvidenceStrength::strong),
         item("/home/u/.cache/both", AssociatedItemKind::caches, EvidenceStrength::strong,
              {RawPath("/opt/b")}),
         item("/home/u/.cache/named", AssociatedItemKind::caches, EvidenceStrength::weak),
         item("/home/u/.local/state/a/log", AssociatedItemKind::logs, EvidenceStrength::strong),
         item("/home/u/.config/a", AssociatedItemKind::preferences, EvidenceStrength::strong)}};
    // The paths are collected as they are returned, so the comparison also holds the result to the
    // footprint's order.
    std::vector<RawPath> offered;
    for (const FootprintItem& cache : FootprintTexts::cacheItems(footprint))
        offered.push_back(cache.path);
    EXPECT_EQ(offered,
              (std::vector<RawPath>{RawPath("/home/u/.cache/a"), RawPath("/home/u/.local/state/a/log")}))
        << "shared and uncertain caches are not offered";
}

} // namespace
} // namespace brevanto::test
