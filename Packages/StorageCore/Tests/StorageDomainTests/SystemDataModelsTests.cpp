/*
 * Pins the enumerations and measurement records of the storage model: their order, raw values,
 * titles, derived figures and JSON forms. Tables drive the enumeration tests, several of them
 * through one shared template that also checks that display titles are not accepted as raw values.
 * The record tests build a sparse and a filled value, send both through JSON and back, then remove
 * or damage keys to show which ones are required. The last test ties the categories of the space
 * scan to the categories used here.
 */
#include "StorageDomain/SystemDataModels.h"
#include "SystemDataTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

namespace {

// One expected row of an enumeration. The shared check uses the title only to prove it is refused
// as a raw value; comparing it with the real title is left to each caller, because some tables
// hold title() texts and others darwinTitle() texts.
template <class E>
struct TitleCase {
    E value;
    const char* raw;
    const char* title;
};

template <class E, std::size_t N>
void expectEnumeration(const TitleCase<E> (&cases)[N]) {
    // The row count is deduced from the array, so a case added to the enumeration without a row
    // stops the check here, before the loop pairs cases and rows by index.
    ASSERT_EQ(allCases<E>().size(), N);
    for (std::size_t i = 0; i < N; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        // The position counts as well: rows must follow the order of allCases, so reordering the
        // enumeration fails even if each name stays right.
        EXPECT_EQ(allCases<E>()[i], c.value);
        EXPECT_EQ(rawValue(c.value), c.raw);
        EXPECT_EQ(enumFromRaw<E>(c.raw), c.value);
        EXPECT_EQ(encodeJson(c.value), std::string("\"") + c.raw + "\"");
        EXPECT_EQ(decodeJson<E>(encodeJson(c.value)), c.value);
        // Titles are no raw values (unless a title happens to spell the raw value).
        if (std::string_view(c.title) != c.raw) {
            // For example, "Brevanto scan" must not be read as scan. For diskutil and lsof the
            // title equals the raw value, and the check would contradict the ones above, so it is
            // skipped.
            EXPECT_FALSE(enumFromRaw<E>(c.title).has_value());
            EXPECT_FALSE(decodeJson<E>(std::string("\"") + c.title + "\"").has_value());
        }
    }
}

} // namespace

TEST(EvidenceConfidence, CasesTitlesAndRawValues) {
    const TitleCase<EvidenceConfidence> cases[] = {
        {EvidenceConfidence::measured, "measured", "Measured"},
        {EvidenceConfidence::bounded, "bounded", "Range"},
        {EvidenceConfidence::estimated, "estimated", "Estimate"},
        {EvidenceConfidence::inferred, "inferred", "Inferred"},
        {EvidenceConfidence::unknown, "unknown", "Unknown"},
    };
    expectEnumeration(cases);
    for (const auto& c : cases)
        EXPECT_EQ(title(c.value), c.title);
    // Raw values are case-sensitive. Accepting the capitalised title would let display text into
    // stored data, where a reworded title could no longer be read.
    EXPECT_FALSE(enumFromRaw<EvidenceConfidence>("Measured").has_value());
    EXPECT_EQ(enumFromRaw<EvidenceConfidence>("measured"), EvidenceConfidence::measured);
    EXPECT_FALSE(decodeJson<EvidenceConfidence>(R"("Estimate")").has_value());
}

TEST(MeasurementSource, CasesAndTitles) {
    const TitleCase<MeasurementSource> cases[] = {
        {MeasurementSource::volumeSpaceUsed, "volumeSpaceUsed", "Volume attributes (ATTR_VOL_SPACEUSED)"},
        {MeasurementSource::diskutil, "diskutil", "diskutil"},
        {MeasurementSource::scan, "scan", "Brevanto scan"},
        {MeasurementSource::extentMap, "extentMap", "Physical extent map (F_LOG2PHYS_EXT)"},
        {MeasurementSource::processDescriptors, "processDescriptors", "Process descriptors (proc_pidfdinfo)"},
        {MeasurementSource::lsof, "lsof", "lsof"},
        {MeasurementSource::swapUsage, "swapUsage", "sysctl vm.swapusage"},
        {MeasurementSource::capacityEstimate, "capacityEstimate", "macOS capacity estimate"},
        {MeasurementSource::locationRule, "locationRule", "Location rule"},
        {MeasurementSource::appInventory, "appInventory", "Application inventory"},
        {MeasurementSource::manualEntry, "manualEntry", "Entered by you"},
        {MeasurementSource::derived, "derived", "Derived by subtraction"},
    };
    // This table holds the Darwin titles, which darwinTitle gives on every platform, so it can be
    // checked on Linux too. title() may differ there, as the block below shows for two sources; a
    // source without a Linux wording keeps its text.
    expectEnumeration(cases);
    for (const auto& c : cases)
        EXPECT_EQ(darwinTitle(c.value), c.title);
#ifdef __linux__
    // Here the figures come from Linux interfaces, and the title names them.
    EXPECT_EQ(title(MeasurementSource::volumeSpaceUsed), "File-system statistics (statvfs)");
    EXPECT_EQ(title(MeasurementSource::extentMap), "Physical extent map (FIEMAP)");
    EXPECT_EQ(title(MeasurementSource::manualEntry), "Entered by you");
#endif
}

TEST(CleanupDisposition, CasesTitlesAndWhetherCleanupMayBeOffered) {
    // Has its own row type because of the additional mayOffer column, which the shared check does
    // not know.
    struct Row {
        CleanupDisposition value;
        const char* raw;
        const char* title;
        bool mayOffer;
    };
    const Row rows[] = {
        {CleanupDisposition::rebuildable, "rebuildable", "Usually rebuildable", true},
        {CleanupDisposition::reviewRequired, "reviewRequired", "Review required", true},
        {CleanupDisposition::appManaged, "appManaged", "Managed by its app", false},
        {CleanupDisposition::systemManaged, "systemManaged", "Managed by macOS", false},
        {CleanupDisposition::blockedByPermissions, "blockedByPermissions", "Not readable", false},
        {CleanupDisposition::protected_, "protected", "Protected", false},
        {CleanupDisposition::unknown, "unknown", "Unknown", false},
    };
    ASSERT_EQ(allCases<CleanupDisposition>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(allCases<CleanupDisposition>()[i], rows[i].value);
        EXPECT_EQ(rawValue(rows[i].value), rows[i].raw);
        EXPECT_EQ(darwinTitle(rows[i].value), rows[i].title);
        // Cleanup may be offered for just two of the seven dispositions. unknown is not one of
        // them, so an item nobody could classify is never offered by default.
        EXPECT_EQ(mayOfferCleanup(rows[i].value), rows[i].mayOffer);
    }
#ifdef __linux__
    EXPECT_EQ(title(CleanupDisposition::systemManaged), "Managed by the system");
    EXPECT_EQ(title(CleanupDisposition::appManaged), "Managed by its app");
#endif
    // The enumerator carries an underscore because protected is a C++ keyword. The stored text has
    // none, and renaming the enumerator must not change it.
    EXPECT_EQ(decodeJson<CleanupDisposition>(R"("protected")"), CleanupDisposition::protected_);
    EXPECT_FALSE(decodeJson<CleanupDisposition>(R"("Protected")").has_value());
}

TEST(AppleCategoryHint, CasesAndTitles) {
    // The table is compared with title(), so the macOS row depends on the platform. On Linux its
    // title "System" must be refused as a raw value; elsewhere title and raw value are the same
    // text and that part is skipped.
    const TitleCase<AppleCategoryHint> cases[] = {
        {AppleCategoryHint::systemData, "systemData", "System Data"},
#ifdef __linux__
        // What the storage bar calls the system's own files here.
        {AppleCategoryHint::macOS, "macOS", "System"},
#else
        {AppleCategoryHint::macOS, "macOS", "macOS"},
#endif
        {AppleCategoryHint::applications, "applications", "Applications"},
        {AppleCategoryHint::documents, "documents", "Documents"},
        {AppleCategoryHint::developer, "developer", "Developer"},
        {AppleCategoryHint::iOSFiles, "iOSFiles", "iOS Files"},
        {AppleCategoryHint::mailAndMessages, "mailAndMessages", "Mail and Messages"},
        {AppleCategoryHint::photosAndMedia, "photosAndMedia", "Photos, Music and TV"},
        {AppleCategoryHint::iCloudDrive, "iCloudDrive", "iCloud Drive"},
        {AppleCategoryHint::trash, "trash", "Trash"},
    };
    expectEnumeration(cases);
    for (const auto& c : cases)
        EXPECT_EQ(title(c.value), c.title);
    // Differs from the raw value only in the case of its first letter, and is still refused.
    EXPECT_FALSE(decodeJson<AppleCategoryHint>(R"("MacOS")").has_value());
}

TEST(AppleCategoryConfidence, CasesAndTitles) {
    const TitleCase<AppleCategoryConfidence> cases[] = {
        {AppleCategoryConfidence::observed, "observed", "Observed"},
        {AppleCategoryConfidence::likely, "likely", "Likely"},
        {AppleCategoryConfidence::uncertain, "uncertain", "Uncertain"},
        {AppleCategoryConfidence::unknown, "unknown", "Unknown"},
    };
    // In this table each title differs from its raw value only by the capital, so the refusal of
    // titles amounts to a test of case sensitivity.
    expectEnumeration(cases);
    for (const auto& c : cases)
        EXPECT_EQ(title(c.value), c.title);
}

TEST(SystemDataCategory, TableRowByRow) {
    struct Row {
        SystemDataCategory value;
        const char* raw;
        const char* title;
        const char* symbol;
        // True for six of the 19 categories: snapshots, virtual memory, protected volumes,
        // unlinked open files, restricted and unidentified storage. discovered comes last in the
        // order but is not among them.
        bool isAllocationEvidence;
    };
    const Row rows[] = {
        {SystemDataCategory::applicationData, "applicationData", "Application data", "app.badge", false},
        {SystemDataCategory::caches, "caches", "Caches", "tray.full", false},
        {SystemDataCategory::logs, "logs", "Logs", "doc.text", false},
        {SystemDataCategory::developer, "developer", "Developer storage", "hammer", false},
        {SystemDataCategory::aiModels, "aiModels", "AI models", "cpu", false},
        {SystemDataCategory::virtualMachines, "virtualMachines", "Virtual machines and containers",
         "shippingbox", false},
        {SystemDataCategory::deviceBackups, "deviceBackups", "iPhone and iPad backups", "iphone", false},
        {SystemDataCategory::mailAndMessages, "mailAndMessages", "Mail and Messages", "envelope", false},
        {SystemDataCategory::appLeftovers, "appLeftovers", "Data of uninstalled apps", "trash.slash", false},
        {SystemDataCategory::systemManaged, "systemManaged", "System-managed storage", "gearshape.2", false},
        {SystemDataCategory::temporary, "temporary", "Temporary files", "clock.arrow.circlepath", false},
        {SystemDataCategory::userContent, "userContent", "Your files and apps", "person.crop.square", false},
        {SystemDataCategory::snapshots, "snapshots", "APFS snapshots", "camera.on.rectangle", true},
        {SystemDataCategory::virtualMemory, "virtualMemory", "Virtual memory", "memorychip", true},
        {SystemDataCategory::protectedVolumes, "protectedVolumes", "Protected system volumes", "lock.shield",
         true},
        {SystemDataCategory::unlinkedOpenFiles, "unlinkedOpenFiles", "Deleted files still in use",
         "doc.badge.clock", true},
        {SystemDataCategory::restricted, "restricted", "Restricted locations", "hand.raised", true},
        {SystemDataCategory::unidentified, "unidentified", "Unidentified storage", "questionmark.circle",
         true},
        {SystemDataCategory::discovered, "discovered", "Discovered beyond the catalog",
         "sparkle.magnifyingglass", false},
    };
    // The number is written out for both the enumeration and the table, so adding a category means
    // changing this test on purpose, with a title, a symbol and the evidence flag for the new row.
    ASSERT_EQ(allCases<SystemDataCategory>().size(), 19u);
    ASSERT_EQ(std::size(rows), 19u);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(allCases<SystemDataCategory>()[i], r.value);
        EXPECT_EQ(rawValue(r.value), r.raw);
        EXPECT_EQ(enumFromRaw<SystemDataCategory>(r.raw), r.value);
        // The table keeps the Darwin wording. The next check makes the one exception for the title
        // that is shown, where snapshots lose the "APFS" prefix.
        EXPECT_EQ(darwinTitle(r.value), r.title);
        // Linux lists no APFS snapshots, only snapshots of its own file systems.
        EXPECT_EQ(title(r.value), r.value == SystemDataCategory::snapshots ? "Snapshots" : r.title);
        EXPECT_EQ(symbol(r.value), r.symbol);
        EXPECT_EQ(isAllocationEvidence(r.value), r.isAllocationEvidence);
        EXPECT_EQ(decodeJson<SystemDataCategory>(encodeJson(r.value)), r.value);
    }
    EXPECT_FALSE(decodeJson<SystemDataCategory>(R"("Caches")").has_value());
}

TEST(StorageEvidence, JsonFormLeavesOutAbsentFigures) {
    StorageEvidence bare{
        MeasurementSource::scan, EvidenceConfidence::bounded, "Measured by the scan.", {}, {}};
    // Absent figures leave no key behind, not even a null, so a reader can tell "not measured"
    // from a measured zero.
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"source", "confidence", "summary"}));
    expectRoundTrip(bare);

    StorageEvidence full{MeasurementSource::manualEntry, EvidenceConfidence::measured, "You entered it.", 42,
                         Date::fromSecondsSinceReferenceDate(100.5)};
    expectRoundTrip(full);
    EXPECT_NE(bare, full);

    // Reading is more lenient than writing: a null counts as absent and an unknown member such as
    // "extra" is ignored. The date 0 means the reference date, not 1970, which is why the expected
    // value is the offset between the two.
    auto decoded = decodeJson<StorageEvidence>(
        R"({"source":"lsof","confidence":"inferred","summary":"s","bytes":null,"observedAt":0,"extra":1})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->source, MeasurementSource::lsof);
    EXPECT_FALSE(decoded->bytes.has_value());
    EXPECT_EQ(decoded->observedAt, Date::fromSecondsSince1970(Date::referenceDateOffset));

    // The two optional figures are not in this list; the three keys here must be present for the
    // evidence to be read.
    for (const char* key : {"source", "confidence", "summary"})
        EXPECT_FALSE(decodeJsonValue<StorageEvidence>(without(full, key)).has_value()) << key;
    EXPECT_FALSE(decodeJson<StorageEvidence>(R"({"source":"scan","confidence":"Estimate","summary":""})"));
}

TEST(VolumeUsageMeasurement, FractionsOfTheSize) {
    VolumeUsageMeasurement m{RawPath("/"), {}, 7, {}, {}, 1000, 250, 200, 1200, Date{}};
    // 1200 used of 1000 gives 1.2: the fraction is not capped at 1, so code that draws it as a
    // share must expect larger values.
    EXPECT_DOUBLE_EQ(*m.usedFraction(), 1.2);
    EXPECT_DOUBLE_EQ(*m.freeFraction(), 0.25);
    EXPECT_DOUBLE_EQ(*m.availableFraction(), 0.2);
    // A size of zero would mean dividing by zero and a negative one has no meaning as a whole, so
    // both give no value instead of 0. Callers have to test the result before using it.
    for (std::int64_t size : {0, -5}) {
        m.sizeBytes = size;
        EXPECT_FALSE(m.usedFraction().has_value());
        EXPECT_FALSE(m.freeFraction().has_value());
        EXPECT_FALSE(m.availableFraction().has_value());
    }
}

TEST(VolumeUsageMeasurement, JsonForm) {
    // The path ends in a byte that is not valid UTF-8, which a file name may contain, and must
    // come back unchanged from JSON. The device number needs more than 32 bits, so a narrower
    // integer on the way would show up as well.
    VolumeUsageMeasurement bare{
        RawPath("/mnt/d\xff"), {}, 0xFFFFFFFFFFFFull, {}, {}, 10, 5, 4, 5, Date{12.25}};
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"mountPath", "device", "sizeBytes", "freeBytes",
                                                     "availableBytes", "usedBytes", "observedAt"}));
    expectRoundTrip(bare);
    // The sparse value lacks just these three texts, so the pair covers the record with and
    // without its optional members.
    VolumeUsageMeasurement full = bare;
    full.uuid = "UUID";
    full.fileSystem = "ext4";
    full.deviceNode = "/dev/sda2";
    expectRoundTrip(full);
    EXPECT_FALSE(decodeJsonValue<VolumeUsageMeasurement>(without(full, "usedBytes")).has_value());
}

namespace {

// A ledger with every optional figure present; tests take a fresh copy and remove or change what
// they need. The figures agree with each other: 400 reported less 150 and 100 measured gives the
// residual range 250 to 300. It is filled in by hand, so changing one number does not update the
// others.
PhysicalLedger sampleLedger() {
    PhysicalLedger l;
    l.deviceIdentifier = "disk3s5";
    l.volumeUUID = "A-B";
    l.volumeName = "Data";
    l.isStartupData = true;
    l.reportedBytes = 400;
    l.independentReportedBytes = 410;
    l.volumeSizeBytes = 1000;
    l.independentFreeBytes = 300;
    l.independentAvailableBytes = 250;
    l.measuredLowerBytes = 100;
    l.measuredUpperBytes = 150;
    l.residualRange = Int64Range{250, 300};
    l.unreadableItems = 3;
    l.isScanComplete = true;
    l.scanFinishedAt = Date{5};
    l.observedAt = Date{6};
    l.notes = {"first", "second"};
    return l;
}

} // namespace

TEST(PhysicalLedger, FractionsNeedAPositiveSize) {
    PhysicalLedger l = sampleLedger();
    EXPECT_EQ(l.id(), "disk3s5");
    // Each fraction divides by volumeSizeBytes: 400, 300 and 250 of 1000.
    EXPECT_DOUBLE_EQ(*l.reportedFraction(), 0.4);
    EXPECT_DOUBLE_EQ(*l.independentFreeFraction(), 0.3);
    EXPECT_DOUBLE_EQ(*l.independentAvailableFraction(), 0.25);

    // A missing figure removes only its own fraction; the others still have all they need.
    l.independentFreeBytes.reset();
    EXPECT_TRUE(l.reportedFraction().has_value());
    EXPECT_FALSE(l.independentFreeFraction().has_value());

    // An unknown size and a size of zero are treated alike: neither can be divided by, so all
    // three fractions are absent.
    for (std::optional<std::int64_t> size : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0}}) {
        l = sampleLedger();
        l.volumeSizeBytes = size;
        EXPECT_FALSE(l.reportedFraction().has_value());
        EXPECT_FALSE(l.independentFreeFraction().has_value());
        EXPECT_FALSE(l.independentAvailableFraction().has_value());
    }

    l = sampleLedger();
    // Only the size is checked, not the figure above it: -100 of 1000 gives -0.1 instead of no
    // value or 0.
    l.reportedBytes = -100;
    EXPECT_DOUBLE_EQ(*l.reportedFraction(), -0.1);

    PhysicalLedger other = sampleLedger();
    other.volumeName = "Other";
    // The id is the device identifier alone, so two ledgers of one device share it even when they
    // are unequal. Use the id to find a row and equality to notice that its content changed.
    EXPECT_EQ(other.id(), sampleLedger().id());
    EXPECT_NE(other, sampleLedger());
}

TEST(PhysicalLedger, JsonForm) {
    expectRoundTrip(sampleLedger());
    PhysicalLedger bare = sampleLedger();
    bare.independentReportedBytes.reset();
    bare.volumeSizeBytes.reset();
    bare.independentFreeBytes.reset();
    bare.independentAvailableBytes.reset();
    bare.measuredLowerBytes.reset();
    bare.measuredUpperBytes.reset();
    bare.residualRange.reset();
    bare.scanFinishedAt.reset();
    // notes is a plain list, not an optional: emptied, it still has to be written, because
    // decoding without the key fails below.
    bare.notes.clear();
    expectRoundTrip(bare);
    EXPECT_EQ(json::write(sampleLedger())["residualRange"], Json::parse("[250,300]"));

    // A missing range decodes as absent, while a range with its bounds reversed, further down,
    // makes the whole ledger fail. Absent data is accepted, contradictory data is not.
    auto noRange = decodeJsonValue<PhysicalLedger>(without(sampleLedger(), "residualRange"));
    ASSERT_TRUE(noRange.has_value());
    EXPECT_FALSE(noRange->residualRange.has_value());
    for (const char* key : {"notes", "unreadableItems", "deviceIdentifier", "observedAt", "isScanComplete"})
        EXPECT_FALSE(decodeJsonValue<PhysicalLedger>(without(sampleLedger(), key)).has_value()) << key;

    Json reversed = json::write(sampleLedger());
    reversed["residualRange"] = Json::parse("[300,250]");
    EXPECT_FALSE(decodeJsonValue<PhysicalLedger>(reversed).has_value());
}

TEST(ExtentAnalysisSummary, SharedBytes) {
    ExtentAnalysisSummary s;
    // A summary that nobody filled in must read as zero, not as leftover memory.
    EXPECT_EQ(s.separateBytes, 0);
    EXPECT_EQ(s.combinedBytes, 0);
    EXPECT_EQ(s.sharedBytes(), 0);
    EXPECT_EQ(s.incompleteFiles, 0);

    s.separateBytes = 30'000'000;
    s.combinedBytes = 18'000'000;
    // Sharing is the difference between counting files one by one and counting them together: 30
    // million less 18 million leaves 12 million bytes that several files have in common.
    EXPECT_EQ(s.sharedBytes(), 12'000'000);
    s.combinedBytes = 30'000'000;
    EXPECT_EQ(s.sharedBytes(), 0);
    s.combinedBytes = 31'000'000; // not clamped
    EXPECT_EQ(s.sharedBytes(), -1'000'000);
}

TEST(ExtentAnalysisSummary, JsonForm) {
    // The entries fit the totals: the unique bytes 4096, 4096 and 0 add up to 8192, and 2 counts
    // the files whose state is not "complete". The state is free text that carries its reason, so
    // it is stored as written.
    ExtentAnalysisSummary s{{{RawPath("/a"), 4096, 4000, 4096, "complete"},
                             {RawPath("/b"), 8192, 100, 4096, "partial: time limit reached"},
                             {RawPath("/c"), 10, 0, 0, "unavailable: not a regular file"}},
                            8192,
                            4096,
                            2,
                            0.75,
                            Date{3}};
    expectRoundTrip(s);
    EXPECT_EQ(jsonKeys(s.files[0]), (std::set<std::string>{"path", "allocatedBytes", "mappedBytes",
                                                           "uniquePhysicalBytes", "state"}));

    Json noState = json::write(s);
    // One damaged entry fails the whole summary. Dropping just that file would leave totals that
    // no longer match the list.
    noState["files"][1].erase("state");
    EXPECT_FALSE(decodeJsonValue<ExtentAnalysisSummary>(noState).has_value());
    EXPECT_FALSE(decodeJsonValue<ExtentAnalysisSummary>(without(s, "elapsedSeconds")).has_value());

    ExtentAnalysisSummary negativeZero = s;
    // Both zeros compare equal although their bits differ. A hash taken over the raw bits would
    // give equal summaries different hashes and break unordered containers.
    negativeZero.elapsedSeconds = -0.0;
    ExtentAnalysisSummary zero = s;
    zero.elapsedSeconds = 0.0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(std::hash<ExtentAnalysisSummary>{}(negativeZero), std::hash<ExtentAnalysisSummary>{}(zero));
}

TEST(SnapshotKind, KindFromTheBeginningOfTheName) {
    // Only the beginning of the name counts, case included. Whether a prefix ends in a dot or a
    // dash matters: "com.apple.TimeMachine" without its dot is other, whereas "com.bombich.ccc"
    // has no closing dot and so also matches "com.bombich.cccx". A backup app's prefix later in
    // the name changes nothing.
    const std::pair<const char*, SnapshotKind> cases[] = {
        {"com.apple.TimeMachine.2024-01-01-000000.local", SnapshotKind::timeMachine},
        {"com.apple.TimeMachine.", SnapshotKind::timeMachine},
        {"com.apple.timemachine.2024", SnapshotKind::other},
        {"com.apple.TimeMachine", SnapshotKind::other},
        {"com.apple.os.update-ABCDEF", SnapshotKind::osUpdate},
        {"com.apple.os.update", SnapshotKind::other},
        {"com.bombich.ccc.1", SnapshotKind::thirdPartyBackup},
        {"com.bombich.cccx", SnapshotKind::thirdPartyBackup},
        {"com.bombich.ccc", SnapshotKind::thirdPartyBackup},
        {"com.shirt-pocket.sd", SnapshotKind::thirdPartyBackup},
        {"com.arqbackup.1", SnapshotKind::thirdPartyBackup},
        {"com.carbonite.x", SnapshotKind::thirdPartyBackup},
        {"com.carbonite", SnapshotKind::other},
        {"", SnapshotKind::other},
        {"com.apple.TimeMachine.com.bombich.ccc", SnapshotKind::timeMachine},
        {"x.com.bombich.ccc", SnapshotKind::other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(snapshotKind(name), kind) << name;

    // Pins the prefixes as well as their order. The missing dot after the first one is what the
    // "cccx" row relies on.
    EXPECT_EQ(snapshotThirdPartyPrefixes,
              (std::array<std::string_view, 4>{"com.bombich.ccc", "com.shirt-pocket.", "com.arqbackup.",
                                               "com.carbonite."}));
    const TitleCase<SnapshotKind> titles[] = {
        {SnapshotKind::timeMachine, "timeMachine", "Time Machine"},
        {SnapshotKind::osUpdate, "osUpdate", "macOS update (protected)"},
        {SnapshotKind::thirdPartyBackup, "thirdPartyBackup", "Backup app"},
        {SnapshotKind::other, "other", "Other snapshot"},
    };
    expectEnumeration(titles);
    for (const auto& c : titles)
        EXPECT_EQ(title(c.value), c.title);
}

TEST(SnapshotMeasurement, IdentityAndJsonForm) {
    SnapshotMeasurement s;
    s.volumeIdentifier = "disk3s5";
    s.name = "com.apple.TimeMachine.x";
    s.kind = snapshotKind(s.name);
    s.source = MeasurementSource::diskutil;
    s.observedAt = Date{1};
    s.confidence = EvidenceConfidence::unknown;
    s.sizeNote = "macOS does not report snapshot sizes to apps.";
    // Without a snapshot UUID the id falls back to the name, prefixed by the volume so that equal
    // names on two volumes stay apart.
    EXPECT_EQ(s.id(), "disk3s5/com.apple.TimeMachine.x");
    EXPECT_EQ(jsonKeys(s), (std::set<std::string>{"volumeIdentifier", "name", "kind", "source", "observedAt",
                                                  "confidence", "sizeNote"}));
    expectRoundTrip(s);

    SnapshotMeasurement twin = s;
    // A later observation of the same snapshot keeps its id but is not equal to the earlier one.
    twin.observedAt = Date{2};
    EXPECT_EQ(twin.id(), s.id());
    EXPECT_NE(twin, s);

    s.snapshotUUID = "1234-ABCD";
    s.volumeUUID = "VOL";
    s.transactionID = 99;
    s.privateBytes = 10;
    s.cumulativeBytes = 20;
    s.isPurgeable = false;
    // Once the UUID is known it replaces the name, so the id of one snapshot changes when a later
    // reading supplies the UUID. Code that keeps ids across readings has to allow for that.
    EXPECT_EQ(s.id(), "disk3s5/1234-ABCD");
    expectRoundTrip(s);

    EXPECT_FALSE(decodeJsonValue<SnapshotMeasurement>(without(s, "sizeNote")).has_value());
    // Missing means unknown, which is different from the false set above: the decoded value must
    // be empty, not false.
    auto noPurgeable = decodeJsonValue<SnapshotMeasurement>(without(s, "isPurgeable"));
    ASSERT_TRUE(noPurgeable.has_value());
    EXPECT_FALSE(noPurgeable->isPurgeable.has_value());
    Json badKind = json::write(s);
    // This looks like the raw value "timeMachine" but differs in case. An unknown kind is an error
    // here and is not turned into other, although snapshotKind does that for unknown names.
    badKind["kind"] = "TimeMachine";
    EXPECT_FALSE(decodeJsonValue<SnapshotMeasurement>(badKind).has_value());
}

TEST(SwapUsage, JsonFormRequiresEveryKey) {
    SwapUsage s{3, 2, 1, true, Date{4}};
    expectRoundTrip(s);
    // No member of this record is optional, so leaving out any one of the five keys fails, even
    // the flag that could have defaulted to false.
    for (const char* key : {"totalBytes", "usedBytes", "availableBytes", "isEncrypted", "observedAt"})
        EXPECT_FALSE(decodeJsonValue<SwapUsage>(without(s, key)).has_value()) << key;
}

TEST(CapacityEstimate, EstimatedPurgeableBytes) {
    struct Case {
        std::optional<std::int64_t> important;
        std::optional<std::int64_t> free;
        std::optional<std::int64_t> expected;
    };
    // The estimate is the important-usage figure less the free figure, never below zero: 10000
    // less 4000 gives 6000, and 4000 less 10000 gives 0. If either is missing the result is
    // absent, not 0. This differs from sharedBytes, which may go negative.
    const Case cases[] = {
        {10'000, 4'000, 6'000}, {4'000, 10'000, 0}, {5'000, 5'000, 0},
        {{}, 4'000, {}},        {10'000, {}, {}},   {{}, {}, {}},
    };
    for (const auto& c : cases) {
        CapacityEstimate e{RawPath("/"), c.free, 1, c.important, 2, Date{}};
        EXPECT_EQ(e.estimatedPurgeableBytes(), c.expected);
        // Neither of these two figures may influence the estimate: one is removed, the other made
        // far larger than the rest, and the result must stay the same.
        e.availableBytes.reset();
        e.availableForOpportunisticUsage = 999'999;
        EXPECT_EQ(e.estimatedPurgeableBytes(), c.expected);
    }
}

TEST(CapacityEstimate, JsonForm) {
    CapacityEstimate bare{RawPath("/"), {}, {}, {}, {}, Date{8}};
    // Four of the six members are optional and vanish from the JSON; the path and the time remain
    // and identify the reading.
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"volumePath", "observedAt"}));
    expectRoundTrip(bare);
    expectRoundTrip(CapacityEstimate{RawPath("/home"), 1, 2, 3, 4, Date{8}});
    EXPECT_FALSE(decodeJson<CapacityEstimate>(R"({"observedAt":0})").has_value());
}

TEST(SystemDataRecords, HashesFollowEquality) {
    // The first two values are equal and must collapse into one entry; the third differs only in
    // isEncrypted and must stay, which gives 2. Equal values with different hashes could end up as
    // separate entries.
    std::unordered_set<SwapUsage> swaps{SwapUsage{1, 1, 0, false, Date{}}, SwapUsage{1, 1, 0, false, Date{}},
                                        SwapUsage{1, 1, 0, true, Date{}}};
    EXPECT_EQ(swaps.size(), 2u);
    // The same for a record with optionals, a range and a list of texts: two separately built
    // copies must hash alike.
    std::unordered_set<PhysicalLedger> ledgers{sampleLedger(), sampleLedger()};
    EXPECT_EQ(ledgers.size(), 1u);
}

TEST(SystemDataCategory, MappingFromEverySpaceCategory) {
    using S = SpaceCategory;
    using D = SystemDataCategory;
    // Several space categories share one target, so the mapping can't be reversed: seven rows lead
    // to userContent and four to applicationData. The catch-all categories split too, with the
    // library ones counted as application data and the rest as the user's own content.
    const std::pair<S, D> table[] = {
        {S::macOS, D::systemManaged},
        {S::downloadedSystemAssets, D::systemManaged},
        {S::osManaged, D::systemManaged},
        {S::systemIndexes, D::systemManaged},
        {S::documentVersions, D::systemManaged},
        {S::systemServiceData, D::systemManaged},
        {S::updateStaging, D::systemManaged},
        {S::temporary, D::temporary},
        {S::userCaches, D::caches},
        {S::logs, D::logs},
        {S::applications, D::userContent},
        {S::appData, D::applicationData},
        {S::appContainers, D::applicationData},
        {S::developer, D::developer},
        {S::virtualMachines, D::virtualMachines},
        {S::aiModels, D::aiModels},
        {S::deviceBackups, D::deviceBackups},
        {S::mailMessages, D::mailAndMessages},
        {S::documents, D::userContent},
        {S::media, D::userContent},
        {S::cloudStorage, D::userContent},
        {S::trash, D::userContent},
        {S::userLibraryOther, D::applicationData},
        {S::homeOther, D::userContent},
        {S::libraryOther, D::applicationData},
        {S::other, D::userContent},
    };
    // Total: one row for every space category, in its declaration order.
    auto spaceCategories = allCases<SpaceCategory>();
    // A new space category without a row stops the test here, before the loop would leave it
    // unchecked.
    ASSERT_EQ(spaceCategories.size(), std::size(table));
    std::set<D> reached;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(spaceCategories[i], table[i].first);
        EXPECT_EQ(systemDataCategory(table[i].first), table[i].second) << rawValue(table[i].first);
        // Collects the targets from the enumeration itself, so the check below rests on what the
        // function returns and not on the table.
        reached.insert(systemDataCategory(spaceCategories[i]));
    }
    // The 26 rows reach 11 of the 19 categories, and these are the other eight. Mapping a space
    // category to one of them fails here even if the table is changed to agree.
    for (D filledElsewhere : {D::appLeftovers, D::snapshots, D::virtualMemory, D::protectedVolumes,
                              D::unlinkedOpenFiles, D::restricted, D::unidentified, D::discovered})
        EXPECT_FALSE(reached.contains(filledElsewhere)) << rawValue(filledElsewhere);
}
