// What `ss -tlnpH` prints, as iproute2 6.1 prints it, read back into one listener a
// process: records a process name carries over several lines, names that look like more
// of the record, sockets several processes hold and records of no process.

#include "SsListeners.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

// Compares whole vectors, so order counts too: the three nginx processes must come out as 1202,
// 1201, 1200, the order in which their record lists them.
TEST(SsListeners, ReadsEachRecordAsSsPrintsItWhateverTheProcessNamesHold) {
    struct Case {
        const char* name;
        std::string output;
        // Process, port and address of each expected entry; empty where every record is dropped as
        // well as where there is no output.
        std::vector<SsEntry> listeners;
    };
    // The name that imitates a record leaves a second line of only four fields, LISTEN, 0, 0 and
    // the rest from "*" on, so it is joined to the record for port 4001. In the case that expects
    // nothing but has output, the first record names no process and the other two are not in state
    // LISTEN.
    const Case cases[] = {
        {"one listener",
         "LISTEN 0      4096   127.0.0.1:631 0.0.0.0:* users:((\"cupsd\",pid=812,fd=7))\n",
         {{812, 631, "127.0.0.1"}}},
        {"a name with a newline carries its record over two lines",
         "LISTEN 0      1      127.0.0.1:57777 0.0.0.0:* users:((\"py\nthon\",pid=29654,fd=3))\n"
         "LISTEN 0      5      127.0.0.1:8000 0.0.0.0:* users:((\"node\",pid=4410,fd=21))\n",
         {{29654, 57777, "127.0.0.1"}, {4410, 8000, "127.0.0.1"}}},
        {"a name of newlines, and one whose next line looks like a record's start",
         "LISTEN 0      1      127.0.0.1:4000 0.0.0.0:* users:((\"\n\n\",pid=71,fd=3))\n"
         "LISTEN 0      1      127.0.0.1:4001 0.0.0.0:* users:((\"\nLISTEN 0 0 *\",pid=72,fd=3))\n",
         {{71, 4000, "127.0.0.1"}, {72, 4001, "127.0.0.1"}}},
        {"a name that holds quotes, commas and pid=",
         "LISTEN 0      1      127.0.0.1:46861 0.0.0.0:* users:((\"x\",pid=9,fd=1\",pid=29740,fd=3))\n"
         "LISTEN 0      1      127.0.0.1:46862 0.0.0.0:* users:((\"pid=5 (a\",pid=29741,fd=3))\n",
         {{29740, 46861, "127.0.0.1"}, {29741, 46862, "127.0.0.1"}}},
        {"a socket that several processes hold",
         "LISTEN 0      511    0.0.0.0:80 0.0.0.0:* "
         "users:((\"nginx\",pid=1202,fd=6),(\"nginx\",pid=1201,fd=6),(\"nginx\",pid=1200,fd=6))\n",
         {{1202, 80, "0.0.0.0"}, {1201, 80, "0.0.0.0"}, {1200, 80, "0.0.0.0"}}},
        {"addresses of IPv6, of any and of an interface",
         "LISTEN 0      128    [::1]:8080 [::]:* users:((\"app\",pid=5,fd=4))\n"
         "LISTEN 0      128    *:22 *:* users:((\"sshd\",pid=6,fd=3))\n"
         "LISTEN 0      128    [fe80::1%eth0]:9000 [::]:* users:((\"app\",pid=7,fd=5))\n"
         "LISTEN 0      4096   127.0.0.53%lo:53 0.0.0.0:* users:((\"systemd-resolve\",pid=8,fd=14))\n",
         {{5, 8080, "::1"}, {6, 22, "*"}, {7, 9000, "fe80::1"}, {8, 53, "127.0.0.53"}}},
        {"a record of no process this user may see, and other states",
         "LISTEN 0      128    0.0.0.0:2024 0.0.0.0:*\n"
         "UNCONN 0      0      0.0.0.0:5353 0.0.0.0:* users:((\"avahi\",pid=9,fd=12))\n"
         "ESTAB  0      0      127.0.0.1:22 127.0.0.1:4123 users:((\"sshd\",pid=10,fd=4))\n",
         {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure inside this pass of the loop, since the line number is
        // the same for all of them.
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so one wrong case does not hide the results of those after
        // it.
        EXPECT_EQ(ssListeners(c.output), c.listeners);
    }
}

} // namespace
} // namespace brevanto::test
