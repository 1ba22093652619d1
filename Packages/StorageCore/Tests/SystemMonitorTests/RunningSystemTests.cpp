// The sampler against the kernel it runs on. Figures of a shared machine move between
// any two looks, so these compare with independent sources within a tolerance, or check
// a bound that other programs' activity can only widen.

#include "SystemMonitor/SystemSampler.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace brevanto {
namespace {

TEST(RunningSystem, ProcessorsMemoryLoadAndUptimeAgreeWithTheKernelsOtherAnswers) {
    SystemSampler sampler;
    Date start = Date::now();
    SystemReading first = sampler.read(start);
    EXPECT_FALSE(first.cpu);

    // Enough ticks for every processor's counters to move.
    ::usleep(200'000);
    SystemReading second = sampler.read(start.adding(0.2));
    ASSERT_TRUE(second.cpu);
    EXPECT_EQ(second.cpu->perCore.size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_NEAR(second.cpu->total, second.cpu->user + second.cpu->system, 1e-9);
    for (double busy : second.cpu->perCore) {
        EXPECT_GE(busy, 0.0);
        EXPECT_LE(busy, 1.0);
    }

    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    ASSERT_TRUE(second.memory);
    EXPECT_EQ(second.memory->physicalBytes, static_cast<std::int64_t>(info.totalram) * info.mem_unit);
    EXPECT_GT(second.memory->usedBytes, 0);
    EXPECT_LE(second.memory->usedBytes, second.memory->physicalBytes);

    ASSERT_TRUE(second.loadAverage);
    for (double load : *second.loadAverage)
        EXPECT_GE(load, 0.0);

    timespec boot{};
    ASSERT_EQ(::clock_gettime(CLOCK_BOOTTIME, &boot), 0);
    ASSERT_TRUE(second.uptime);
    EXPECT_NEAR(*second.uptime, static_cast<double>(boot.tv_sec) + boot.tv_nsec / 1e9, 1.0);
}

/// Whether writes to files on this device reach a disk the sampler counts: its block
/// device (or the disk its partition lies on) is hardware, not loop, zram, dm or md.
bool onCountedDisk(dev_t device) {
    std::error_code error;
    std::filesystem::path block = std::filesystem::canonical(
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)), error);
    if (error)
        return false;
    if (std::filesystem::exists(block / "partition"))
        block = block.parent_path();
    return std::filesystem::exists("/sys/block/" + block.filename().string() + "/device");
}

TEST(RunningSystem, BytesWrittenToDiskShowInTheWriteRate) {
    test::TempTree tree;
    std::string path = tree.path("written");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EINVAL)
        GTEST_SKIP() << "the temporary folder's file system does not write past its cache";
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    if (!onCountedDisk(status.st_dev)) {
        ::close(fd);
        GTEST_SKIP() << "the temporary folder is not on a hardware disk";
    }

    constexpr std::size_t chunk = 1 << 20;
    constexpr int chunks = 16;
    void* buffer = std::aligned_alloc(4096, chunk);
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0x5a, chunk);

    SystemSampler sampler;
    Date start = Date::now();
    sampler.read(start);
    bool written = true;
    for (int i = 0; i < chunks && written; ++i)
        written = ::write(fd, buffer, chunk) == static_cast<ssize_t>(chunk);
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    std::free(buffer);
    ASSERT_TRUE(written);
    Date end = Date::now();
    SystemReading reading = sampler.read(end);

    ASSERT_TRUE(reading.diskWriteRate);
    // Other programs' writes only add to what this one wrote.
    EXPECT_GE(*reading.diskWriteRate * end.secondsSince(start), static_cast<double>(chunk) * chunks);
}

} // namespace
} // namespace brevanto
