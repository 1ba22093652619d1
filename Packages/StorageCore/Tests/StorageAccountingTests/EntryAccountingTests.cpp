/*
 * Checks how one directory entry turns into figures of a volume's usage. The entry yields flags
 * and a contribution, for which the hard link ledger decides which path of a multiply linked
 * object carries the bytes. The clone ledger gives a separate verdict on whether a full clone
 * repeats one seen before, and the recorder adds contribution and verdict to the counters of a
 * `VolumeUsage`. Both ledgers remember earlier calls, so the order of calls decides the results,
 * and a test that needs a ledger makes its own.
 */
#include "StorageAccounting/BSDFlags.h"
#include "StorageAccounting/EntryAccounting.h"

#include <barrier>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace brevanto {

namespace {

// The identity is the same for each entry built here. With more than one link, two such entries
// are therefore two paths of one object to a ledger; a test that wants separate files must set the
// identity itself.
DirectoryEntry file(std::string name, int64_t logical, int64_t allocated, uint32_t links = 1) {
    DirectoryEntry e;
    e.name = std::move(name);
    e.kind = NodeKind::file;
    e.identity = {7, 1000};
    e.linkCount = links;
    e.logicalBytes = logical;
    e.allocatedBytes = allocated;
    return e;
}

// The logical size is fixed at 100 so that a test can see it dropped: objects that are not files
// contribute only allocated bytes.
DirectoryEntry ofKind(NodeKind kind, std::string name, int64_t allocated = 4096, uint32_t links = 1) {
    DirectoryEntry e = file(std::move(name), 100, allocated, links);
    e.kind = kind;
    return e;
}

// Fills in the extended flags and the clone identifier, which `file` does not set. Whether the
// entry is a full clone, a partial one or neither depends on the bits in `extended`.
DirectoryEntry clone(uint64_t cloneID, uint64_t extended, int64_t allocated = 8192) {
    DirectoryEntry e = file("c", 8000, allocated);
    e.extendedFlags = extended;
    e.cloneID = cloneID;
    return e;
}

constexpr NodeFlags none{};

} // namespace

TEST(EntryAccounting, BaseFlagsFromFlagWordsNameAndKind) {
    auto withBSD = [](uint32_t bsd) {
        DirectoryEntry e = file("plain", 1, 1);
        e.bsdFlags = bsd;
        return e;
    };
    auto withExtended = [](NodeKind kind, uint64_t bits) {
        DirectoryEntry e = ofKind(kind, "x");
        e.extendedFlags = bits;
        return e;
    };
    // The names matter as much as the bits. "X.App" shows that the extension is compared without
    // regard to case, and ".app" that a name with nothing before the extension is hidden but no
    // package. The package flag is for folders only, the extended bits for files only: 0x1 sets a
    // flag on a file, while 0x9, which contains it, sets none on a folder.
    struct Case {
        const char* label;
        DirectoryEntry entry;
        NodeFlags flags;
    } cases[] = {
        {"nothing", file("plain", 1, 1), none},
        {"dataless", withBSD(BSDFlags::dataless), NodeFlags::dataless},
        {"compressed", withBSD(BSDFlags::compressed), NodeFlags::compressed},
        {"restricted", withBSD(BSDFlags::restricted), NodeFlags::systemRestricted},
        {"hidden bit", withBSD(BSDFlags::hidden), NodeFlags::hidden},
        {"dot name", file(".profile", 1, 1), NodeFlags::hidden},
        {"empty name", file("", 1, 1), none},
        {"package folder", ofKind(NodeKind::directory, "X.App"), NodeFlags::package},
        {"dot-app folder", ofKind(NodeKind::directory, ".app"), NodeFlags::hidden},
        {"file named like a package", file("X.app", 1, 1), none},
        {"link named like a package", ofKind(NodeKind::symlink, "X.app"), none},
        {"may share", withExtended(NodeKind::file, 0x1), NodeFlags::mayShareBlocks},
        {"purgeable", withExtended(NodeKind::file, 0x8 | 0x40), NodeFlags::purgeable},
        {"extended bits of a folder", withExtended(NodeKind::directory, 0x9), none},
        {"all", withBSD(BSDFlags::dataless | BSDFlags::compressed | BSDFlags::restricted | BSDFlags::hidden),
         NodeFlags{NodeFlags::dataless, NodeFlags::compressed, NodeFlags::systemRestricted,
                   NodeFlags::hidden}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryAccounting::baseFlags(c.entry), c.flags) << c.label;
}

TEST(EntryAccounting, ContributionOfEachKind) {
    HardLinkLedger ledger;
    struct Case {
        const char* label;
        DirectoryEntry entry;
        // Reads as logical bytes, allocated bytes, a figure that stays 0 in these tests, and the
        // file count, followed by the flags. Negative sizes become 0 before they are compared: -9
        // is below -5, yet the entry does not get `allocatedBelowLogical`, as 10 and 0 do.
        EntryContribution contribution;
    } cases[] = {
        {"file", file("f", 10, 4096), {{10, 4096, 0, 1}, none}},
        {"sparse file", file("f", 10, 0), {{10, 0, 0, 1}, NodeFlags::allocatedBelowLogical}},
        {"negative figures", file("f", -5, -9), {{0, 0, 0, 1}, none}},
        {"directory with links", ofKind(NodeKind::directory, "d", 4096, 5), {{0, 4096, 0, 0}, none}},
        {"symlink", ofKind(NodeKind::symlink, "l", 512), {{0, 512, 0, 0}, none}},
        {"other", ofKind(NodeKind::other, "p", -1), {{0, 0, 0, 0}, none}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryAccounting::contribution(c.entry, ledger), c.contribution) << c.label;
    // All the entries have the same identity, so a single claim by any of them would show up here.
    EXPECT_EQ(ledger.count(), 0u) << "single links and folders never touch the ledger";
}

TEST(EntryAccounting, AHardLinkedFileCarriesItsBytesOnce) {
    HardLinkLedger ledger;
    DirectoryEntry path = file("a", 10, 4096, 2);
    EXPECT_EQ(EntryAccounting::contribution(path, ledger),
              (EntryContribution{{10, 4096, 0, 1}, NodeFlags::hardLinked}));
    // Only the name changes. The ledger knows the object by its identity, so this is a second path
    // to it: it still counts as a file but brings no bytes.
    path.name = "b";
    EXPECT_EQ(EntryAccounting::contribution(path, ledger),
              (EntryContribution{{0, 0, 0, 1}, {NodeFlags::hardLinked, NodeFlags::hardLinkSecondary}}));
    EXPECT_EQ(ledger.count(), 1u);
    path.identity.device = 8; // the same inode on another device is another file
    EXPECT_EQ(EntryAccounting::contribution(path, ledger).measurement.allocatedBytes, 4096);
}

TEST(EntryAccounting, AnyMultiplyLinkedObjectButAFolderCarriesItsBytesOnce) {
    // A symbolic link with two more names (ln without -s on the link), a FIFO, a socket
    // or a device node: one object on the disk, claimed like a file, counted as no file.
    for (NodeKind kind : {NodeKind::symlink, NodeKind::other}) {
        SCOPED_TRACE(kind == NodeKind::symlink ? "symbolic link" : "other object");
        // A new ledger for each kind, because both use the same identity: with a shared one the
        // second kind would find its object already claimed.
        HardLinkLedger ledger;
        DirectoryEntry path = ofKind(kind, "a", 4096, 3);
        // A claim decides only about the allocated bytes here: the logical 100 is left out and the
        // file count stays 0, as for a single link of these kinds.
        EXPECT_EQ(EntryAccounting::contribution(path, ledger),
                  (EntryContribution{{0, 4096, 0, 0}, NodeFlags::hardLinked}));
        for (const char* other : {"b", "c"}) {
            path.name = other;
            EXPECT_EQ(
                EntryAccounting::contribution(path, ledger),
                (EntryContribution{{0, 0, 0, 0}, {NodeFlags::hardLinked, NodeFlags::hardLinkSecondary}}));
        }
        EXPECT_EQ(ledger.count(), 1u);
    }
    HardLinkLedger ledger;
    EntryAccounting::contribution(ofKind(NodeKind::directory, "d", 4096, 3), ledger);
    EXPECT_EQ(ledger.count(), 0u) << "a folder's link count counts its subfolders";
}

TEST(EntryAccounting, LedgersUnderEightThreadsCountEachFileOnce) {
    constexpr int threads = 8;
    constexpr int files = 400; // each with three links, so three paths
    HardLinkLedger hardLinks;
    CloneLedger clones;
    struct Outcome {
        EntryContribution contribution;
        bool cloneDuplicate = false;
    };
    // Path k of file f goes to thread (f + k) % 8: the three paths of a file are
    // always claimed on three different threads.
    std::vector<std::vector<Outcome>> outcomes(files, std::vector<Outcome>(3));
    // Holds the workers until all eight have arrived, so that they compete for the same files from
    // the start. It is declared outside the block below and so outlives the threads that wait on
    // it.
    std::barrier start(threads);
    {
        // The end of this block destroys the threads and thereby joins them; only then may the
        // outcomes be read.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int f = 0; f < files; ++f)
                    for (int k = 0; k < 3; ++k) {
                        // File 10 has its paths 0, 1 and 2 on threads 2, 3 and 4. Each pair of f
                        // and k belongs to one thread, so each outcome has a single writer and
                        // needs no lock.
                        if ((f + k) % threads != t)
                            continue;
                        DirectoryEntry e = file("link" + std::to_string(k), 1000 + f, 4096, 3);
                        e.identity = {1, static_cast<uint64_t>(f)};
                        e.extendedFlags = ExtendedFileFlags::sharesAllBlocks;
                        // Gives the identifiers 1 to 50, each shared by 8 files and so by 24
                        // paths. The + 1 keeps clear of 0, which never counts as a clone.
                        e.cloneID = static_cast<uint64_t>(f % 50 + 1);
                        outcomes[f][k].contribution = EntryAccounting::contribution(e, hardLinks);
                        outcomes[f][k].cloneDuplicate = EntryAccounting::isCloneDuplicate(e, 1, clones);
                    }
            });
    }
    int firstClones = 0;
    for (int f = 0; f < files; ++f) {
        // Which of the three paths arrives first depends on the timing, so the test counts the
        // roles and does not expect a certain path to carry the bytes.
        int carriers = 0, secondaries = 0;
        for (const Outcome& o : outcomes[f]) {
            EXPECT_TRUE(o.contribution.flags.contains(NodeFlags::hardLinked));
            EXPECT_EQ(o.contribution.measurement.fileCount, 1);
            if (o.contribution.flags.contains(NodeFlags::hardLinkSecondary)) {
                ++secondaries;
                EXPECT_EQ(o.contribution.measurement, (StorageMeasurement{0, 0, 0, 1}));
            } else {
                ++carriers;
                EXPECT_EQ(o.contribution.measurement, (StorageMeasurement{1000 + f, 4096, 0, 1}));
            }
            // The clone verdict is asked for each path, secondary links included: of 1200 answers,
            // 50 must be "not a duplicate", one for each identifier.
            firstClones += !o.cloneDuplicate;
        }
        EXPECT_EQ(carriers, 1) << "file " << f;
        EXPECT_EQ(secondaries, 2) << "file " << f;
    }
    EXPECT_EQ(hardLinks.count(), static_cast<size_t>(files));
    EXPECT_EQ(firstClones, 50) << "one first full clone per clone identifier on the device";
}

TEST(EntryAccounting, CloneDuplicateVerdicts) {
    CloneLedger clones;
    const uint64_t all = ExtendedFileFlags::sharesAllBlocks;
    // The first question also registers the family, so the same call gives another answer the
    // second time. The key is the device together with the identifier: identifier 5 starts afresh
    // on device 2.
    EXPECT_FALSE(EntryAccounting::isCloneDuplicate(clone(5, all), 1, clones)) << "first of its family";
    EXPECT_TRUE(EntryAccounting::isCloneDuplicate(clone(5, all), 1, clones));
    EXPECT_FALSE(EntryAccounting::isCloneDuplicate(clone(5, all), 2, clones)) << "first on another device";
    EXPECT_TRUE(EntryAccounting::isCloneDuplicate(clone(5, all), 2, clones));

    // Each of the lambdas starts from a full clone and takes away one property, so that this
    // property alone must turn the verdict.
    struct Case {
        const char* label;
        DirectoryEntry entry;
    } never[] = {
        {"identifier 0", clone(0, all)},
        {"partial clone", clone(9, ExtendedFileFlags::mayShareBlocks)},
        {"no extended flags",
         [] {
             DirectoryEntry e = clone(9, all);
             e.extendedFlags.reset();
             return e;
         }()},
        {"no identifier",
         [] {
             DirectoryEntry e = clone(9, all);
             e.cloneID.reset();
             return e;
         }()},
        {"a folder",
         [] {
             DirectoryEntry e = clone(9, all);
             e.kind = NodeKind::directory;
             return e;
         }()},
    };
    // Asked twice on purpose: the first answer is false for any new family, and only the second
    // shows that the entry was not registered.
    for (const Case& c : never)
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(EntryAccounting::isCloneDuplicate(c.entry, 1, clones)) << c.label;
}

TEST(VolumeUsageRecording, RecordsEachCounterAsTheEntryDeserves) {
    HardLinkLedger ledger;
    // Each call records into a fresh usage, so its counters show one entry alone. The clone
    // verdict is passed in by hand, without a clone ledger, which lets a test combine any entry
    // with either answer.
    auto recorded = [&](const DirectoryEntry& e, bool duplicate) {
        VolumeUsage usage(1);
        VolumeUsageRecording::record(usage, e, EntryAccounting::contribution(e, ledger), duplicate,
                                     SpaceCategory::media);
        return usage;
    };

    VolumeUsage plain = recorded(file("f", 10, 4096), false);
    EXPECT_EQ(plain.allocatedBytes, 4096);
    EXPECT_EQ(plain.logicalBytes, 10);
    EXPECT_EQ(plain.files, 1);
    EXPECT_EQ(plain.filesWithoutCloneInfo, 1);
    EXPECT_EQ(plain.categoryBytes, (std::map<SpaceCategory, int64_t>{{SpaceCategory::media, 4096}}));

    // Without allocated bytes there is nothing that clone information could explain, so the file
    // is not counted as lacking it, and the category gets no entry at all, not even one of 0.
    VolumeUsage empty = recorded(file("f", 10, 0), false);
    EXPECT_EQ(empty.files, 1);
    EXPECT_EQ(empty.filesWithoutCloneInfo, 0);
    EXPECT_TRUE(empty.categoryBytes.empty());

    // The two counters are independent: the same 8192 bytes are counted both as duplicate and as
    // purgeable.
    VolumeUsage duplicate =
        recorded(clone(3, ExtendedFileFlags::sharesAllBlocks | ExtendedFileFlags::isPurgeable), true);
    EXPECT_EQ(duplicate.fullCloneDuplicateBytes, 8192);
    EXPECT_EQ(duplicate.fullCloneDuplicateFiles, 1);
    EXPECT_EQ(duplicate.purgeableAllocatedBytes, 8192);
    EXPECT_EQ(duplicate.purgeableFiles, 1);
    EXPECT_EQ(duplicate.partialCloneFiles, 0);
    EXPECT_EQ(duplicate.filesWithoutCloneInfo, 0);

    VolumeUsage firstFull =
        recorded(clone(3, ExtendedFileFlags::sharesAllBlocks | ExtendedFileFlags::mayShareBlocks), false);
    EXPECT_EQ(firstFull.fullCloneDuplicateFiles, 0);
    EXPECT_EQ(firstFull.partialCloneFiles, 0) << "a full clone is never partial";

    // The private bytes are kept between 0 and the allocated 4096: 5000 is cut to 4096, 1000
    // passes, and a missing or negative figure counts as 0. The file and its allocated bytes are
    // counted as a partial clone in each case.
    struct PrivateCase {
        std::optional<int64_t> privateBytes;
        int64_t counted;
    } privateCases[] = {{5000, 4096}, {1000, 1000}, {std::nullopt, 0}, {-3, 0}};
    for (const PrivateCase& c : privateCases) {
        DirectoryEntry partial = clone(4, ExtendedFileFlags::mayShareBlocks, 4096);
        partial.privateBytes = c.privateBytes;
        VolumeUsage usage = recorded(partial, false);
        EXPECT_EQ(usage.partialCloneAllocatedBytes, 4096);
        EXPECT_EQ(usage.partialCloneFiles, 1);
        EXPECT_EQ(usage.partialClonePrivateBytes, c.counted);
    }

    // A symbolic link takes space on the volume but appears in none of the file counters.
    VolumeUsage link = recorded(ofKind(NodeKind::symlink, "l", 512), false);
    EXPECT_EQ(link.allocatedBytes, 512);
    EXPECT_EQ(link.files, 0);
    EXPECT_EQ(link.filesWithoutCloneInfo, 0);
}

TEST(VolumeUsageRecording, SecondaryHardLinksCountAsFilesWithoutBytes) {
    HardLinkLedger ledger;
    VolumeUsage usage(1);
    for (const char* name : {"a", "b", "c"}) {
        DirectoryEntry e = file(name, 10, 4096, 3);
        VolumeUsageRecording::record(usage, e, EntryAccounting::contribution(e, ledger), false,
                                     SpaceCategory::documents);
    }
    EXPECT_EQ(usage.files, 3);
    EXPECT_EQ(usage.allocatedBytes, 4096);
    EXPECT_EQ(usage.logicalBytes, 10);
    // Only the first path has allocated bytes, and only such a path can count as lacking clone
    // information.
    EXPECT_EQ(usage.filesWithoutCloneInfo, 1);
}

TEST(VolumeUsageRecording, DirectoriesAddOnlyTheirOwnAllocation) {
    VolumeUsage usage(1);
    VolumeUsageRecording::recordDirectory(usage, -1, SpaceCategory::logs);
    // Comparing with a new usage covers all that equality looks at, where checking one counter
    // could miss a stray change in another.
    EXPECT_EQ(usage, VolumeUsage(1));
    VolumeUsageRecording::recordDirectory(usage, 0, SpaceCategory::logs);
    EXPECT_EQ(usage, VolumeUsage(1));
    VolumeUsageRecording::recordDirectory(usage, 4096, SpaceCategory::logs);
    VolumeUsageRecording::recordDirectory(usage, 4096, SpaceCategory::logs);
    EXPECT_EQ(usage.allocatedBytes, 8192);
    EXPECT_EQ(usage.logicalBytes, 0);
    EXPECT_EQ(usage.files, 0);
    EXPECT_EQ(usage.categoryBytes, (std::map<SpaceCategory, int64_t>{{SpaceCategory::logs, 8192}}));
}

TEST(VolumeUsageRecording, CountersStopAtTheLimitInsteadOfOverflowing) {
    VolumeUsage usage(1);
    // Adding 4096 here would pass the limit by 4086. Signed overflow is undefined in C++, so the
    // sum has to be checked before it is made, not afterwards.
    usage.allocatedBytes = std::numeric_limits<int64_t>::max() - 10;
    VolumeUsageRecording::recordDirectory(usage, 4096, SpaceCategory::logs);
    EXPECT_EQ(usage.allocatedBytes, std::numeric_limits<int64_t>::max());
}

TEST(EntryContribution, EqualContributionsHashAlike) {
    EntryContribution a{{1, 2, 3, 4}, NodeFlags::hidden}, b{{1, 2, 3, 4}, NodeFlags::hidden};
    EXPECT_EQ(a, b);
    // Hashed containers rely on this: if equal values hashed differently, a lookup could miss an
    // element that is there. Nothing is asked of the hashes of unequal values, which may coincide.
    EXPECT_EQ(std::hash<EntryContribution>{}(a), std::hash<EntryContribution>{}(b));
    EXPECT_NE(a, (EntryContribution{{1, 2, 3, 4}, NodeFlags::package}));
}

} // namespace brevanto
