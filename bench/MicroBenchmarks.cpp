// Micro-benchmarks of the scan's hot paths: placing an entry in its space category,
// accounting an entry, claiming hard links from many threads at once, folding a name
// into its search key, storing node rows through the index writer, and building the
// mount table of a host with thousands of container mounts.
//
//   micro-benchmarks [--benchmark_filter=REGEX] [other Google Benchmark flags]

#include "Scanner/MountTable.h"
#include "ScannerTests/MountTableFixture.h"
#include "StorageAccounting/CategoryMatcher.h"
#include "StorageAccounting/EntryAccounting.h"
#include "StorageAccounting/HardLinkLedger.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

/// Names of the kinds a scan meets: plain, hidden, well-known folders, long ones, and a
/// few that need the full Unicode folding.
const std::vector<std::string>& sampleNames() {
    static const std::vector<std::string> names = {
        "Documents",
        ".cache",
        "node_modules",
        "IMG_20240611_101112.jpg",
        "libfoo.so.1.2",
        ".local",
        "Downloads",
        "report-final-v3 (copy).pdf",
        "src",
        "CMakeLists.txt",
        "R\xC3\xA9sum\xC3\xA9.PDF",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
        "Trash",
        "target",
        "__pycache__",
        "STRA\xC3\x9F"
        "E.md",
    };
    return names;
}

void categoryChildLookup(benchmark::State& state) {
    const CategoryMatcher& matcher = CategoryMatcher::standard();
    std::vector<CategoryMatcher::Position> folders = {
        matcher.position(RawPath("/home/someone")),
        matcher.position(RawPath("/home/someone/.cache")),
        matcher.position(RawPath("/var")),
        matcher.position(RawPath("/home/someone/projects/app")),
    };
    const auto& names = sampleNames();
    size_t i = 0;
    for (auto _ : state) {
        auto position = matcher.child(folders[i % folders.size()], names[i % names.size()]);
        benchmark::DoNotOptimize(position);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(categoryChildLookup);

DirectoryEntry fileEntry(uint64_t inode, uint32_t links) {
    DirectoryEntry entry;
    entry.name = "IMG_20240611_101112.jpg";
    entry.kind = NodeKind::file;
    entry.identity = FileIdentity{2049, inode};
    entry.linkCount = links;
    entry.logicalBytes = 123'456;
    entry.allocatedBytes = 126'976;
    entry.modificationTime = 1.7e9;
    return entry;
}

/// Single-link files (the common case) and, with the argument 2, files with two links
/// that go through the hard-link ledger.
void entryAccounting(benchmark::State& state) {
    HardLinkLedger ledger;
    uint32_t links = static_cast<uint32_t>(state.range(0));
    uint64_t inode = 1;
    for (auto _ : state) {
        DirectoryEntry entry = fileEntry(inode++ % 1'000'000, links);
        benchmark::DoNotOptimize(EntryAccounting::contribution(entry, ledger));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(entryAccounting)->Arg(1)->Arg(2);

/// One ledger shared by every thread, as by the workers of one scan. Each thread claims
/// identities of its own, and comes back to them, so that first and repeated claims mix.
void ledgerClaimContended(benchmark::State& state) {
    static HardLinkLedger* ledger = nullptr;
    if (state.thread_index() == 0)
        ledger = new HardLinkLedger();
    uint64_t base = static_cast<uint64_t>(state.thread_index()) << 40;
    uint64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ledger->claim(FileIdentity{2049, base + (i++ % 200'000)}));
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Every thread has left the loop once the main thread has; the next run makes a new one.
        delete ledger;
        ledger = nullptr;
    }
}
BENCHMARK(ledgerClaimContended)->Threads(1)->Threads(8)->UseRealTime();

void searchKeyFolding(benchmark::State& state) {
    // 0: plain ASCII names only; 1: names that need the Unicode folding.
    std::vector<std::string> names;
    for (const std::string& name : sampleNames()) {
        bool plain = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (plain == (state.range(0) == 0))
            names.push_back(name);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DisplayName::searchKey(names[i++ % names.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(searchKeyFolding)->Arg(0)->Arg(1);

/// Node rows per second through the real writer, into an index that grows by one scan
/// per iteration. Each iteration hands over 100,000 rows in batches of 100 from one
/// thread and finishes the scan; opening the writer is not timed.
void indexWriterRows(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "brevanto-micro-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    RawPath path(folder + "/index.sqlite");
    auto index = StorageIndex::open(path);
    if (!index) {
        state.SkipWithError("cannot open the index");
        return;
    }
    constexpr int64_t rows = 100'000, batchSize = 100;
    std::vector<std::vector<NodeRecord>> batches;
    const auto& names = sampleNames();
    for (int64_t first = 2; first < rows + 2; first += batchSize) {
        std::vector<NodeRecord> batch;
        for (int64_t id = first; id < first + batchSize; ++id) {
            NodeRecord node;
            node.id = id;
            node.parentID = 1 + (id - 2) / batchSize;
            node.name = names[static_cast<size_t>(id) % names.size()] + std::to_string(id);
            node.kind = id % 12 == 0 ? NodeKind::directory : NodeKind::file;
            // Sizes spread over many magnitudes, so the size indexes fill out of order.
            node.measurement =
                StorageMeasurement{(id * 2'654'435'761) % 50'000'000, (id * 40'503) % 60'000'000, 0, 1};
            node.identity = FileIdentity{2049, static_cast<uint64_t>(id)};
            node.linkCount = 1;
            node.modificationTime = 1.7e9 + static_cast<double>(id);
            node.depth = 3;
            batch.push_back(std::move(node));
        }
        batches.push_back(std::move(batch));
    }
    ScanOptions options({ScanRoot{RawPath("/bench"), ScanRoot::Purpose::selected, {}}},
                        DirectoryReaderKind::bulk, 8, false, {});
    for (auto _ : state) {
        state.PauseTiming();
        int64_t scanID = (*index)->beginScan(options, std::nullopt).value();
        auto writer = (*index)->makeWriter(scanID, IndexSpacePolicy::standard());
        if (!writer) {
            state.SkipWithError("cannot open the writer");
            break;
        }
        state.ResumeTiming();
        for (const auto& batch : batches)
            (*writer)->accept(batch);
        ScanSummary summary;
        summary.finishedAt = Date::now();
        benchmark::DoNotOptimize((*writer)->finish(summary));
        state.PauseTiming();
        writer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    index->reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(indexWriterRows)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The mount table of a host with thousands of mounts, as every scan builds it: which
/// mounts are visible, and the set of their paths. Argument 0: containers (nested
/// overlays, covered and shadowed mounts); 1: volumes, all directly below the root. The
/// visible set is first checked against the rules read plainly, every pair compared.
std::vector<MountEntry> benchmarkMounts(const benchmark::State& state) {
    auto count = static_cast<size_t>(state.range(1));
    return state.range(0) == 0 ? test::containerHostMounts(count) : test::volumeHostMounts(count);
}

void mountTableOfAHost(benchmark::State& state) {
    std::vector<MountEntry> entries = benchmarkMounts(state);
    if (MountTable::visibility(entries) != test::referenceVisibility(entries)) {
        state.SkipWithError("the visible set differs from the reference");
        return;
    }
    for (auto _ : state) {
        MountTable table(entries, FirmlinkMap::empty());
        benchmark::DoNotOptimize(table.mountPaths().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(mountTableOfAHost)->Args({0, 5000})->Args({1, 5000})->Unit(benchmark::kMillisecond);

/// The plain reading of the rules, for scale: quadratic in the mounts.
void mountVisibilityReference(benchmark::State& state) {
    std::vector<MountEntry> entries = benchmarkMounts(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(test::referenceVisibility(entries));
}
BENCHMARK(mountVisibilityReference)->Args({0, 5000})->Args({1, 5000})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
