/*
 * Checks the parsers for the per-process /proc texts (stat, status, control group, descriptor
 * links) and for the kernel's TCP tables, plus the boot time line of the machine-wide stat. The
 * tests pass literal text and compare the result, with nullopt for a text the parser does not
 * accept. Two results belong together: the inode read from a socket link is the same number that a
 * listening row carries, and that is how a port is traced to a process. The captured TCP rows hold
 * addresses in little-endian words, so that test is skipped on other machines.
 */
#include "SystemMonitor/ProcTables.h"
#include "SystemMonitor/ProcessTables.h"

#include <bit>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

/// A stat line as the kernel writes it, the command name and the fields that matter
/// set, everything else as a sleeping shell has it.
std::string statLine(std::string_view command, char state = 'S', int ppid = 1, int session = 4321,
                     std::string_view utime = "25", std::string_view stime = "7",
                     std::string_view starttime = "123456") {
    // The order of the fields is what the parser depends on: counted from the process number as 1,
    // user time is field 14, system time 15 and start time 22. These three are passed as text so
    // that a case can put in "-1" or "x".
    return "4321 (" + std::string(command) + ") " + state + " " + std::to_string(ppid) + " 4321 " +
           std::to_string(session) + " 34816 4321 4194560 2207 0 0 0 " + std::string(utime) + " " +
           std::string(stime) + " 0 0 20 0 1 0 " + std::string(starttime) +
           " 8622080 1296 18446744073709551615 1 1 0 0 0 0 65536 3686404 1266761467 0 0 0 17 3 0 0 0 0 0\n";
}

// The result holds command, state, parent, session, user plus system ticks, and start ticks. With
// the defaults the processor time is 25 + 7 = 32.
TEST(ProcessTables, StatTakesTheCommandToTheLastParenthesis) {
    struct Case {
        std::string text;
        std::optional<ProcessStat> expected;
    };
    // Stopping at the first ")" would read "a) S 9 (b" as a process "a" with parent 9, so a
    // program could disguise its parent by its name. The "busy" sum, 18446744073709551000 + 600,
    // ends just below 2^64 and must stay exact. The "cut" line still has both processor times but
    // ends before the start time, and without that field there is no result. In ")bash(" both
    // parentheses exist but in the wrong order.
    const Case cases[] = {
        {statLine("bash"), ProcessStat{"bash", 'S', 1, 4321, 32, 123456}},
        {statLine("Web Content"), ProcessStat{"Web Content", 'S', 1, 4321, 32, 123456}},
        // A name may hold ")", "(" and spaces: only the last ")" ends it.
        {statLine("a) S 9 (b"), ProcessStat{"a) S 9 (b", 'S', 1, 4321, 32, 123456}},
        {statLine(") R 1 2 3 "), ProcessStat{") R 1 2 3 ", 'S', 1, 4321, 32, 123456}},
        {statLine(""), ProcessStat{"", 'S', 1, 4321, 32, 123456}},
        // A kernel thread: parent 2, no session; a zombie.
        {statLine("kworker/0:1", 'I', 2, 0), ProcessStat{"kworker/0:1", 'I', 2, 0, 32, 123456}},
        {statLine("defunct", 'Z'), ProcessStat{"defunct", 'Z', 1, 4321, 32, 123456}},
        // Counters of a process that ran for years do not wrap.
        {statLine("busy", 'R', 1, 4321, "18446744073709551000", "600", "4000000000000"),
         ProcessStat{"busy", 'R', 1, 4321, 18446744073709551600u, 4000000000000}},
        {"4321 (cut) S 1 4321 4321 0 -1 0 1 2 3 4 5 6\n", std::nullopt},
        {"4321 no parentheses S 1 2 3\n", std::nullopt},
        {"4321 )bash( S 1\n", std::nullopt},
        {statLine("bash", 'S', 1, 4321, "-1"), std::nullopt},
        {statLine("bash", 'S', 1, 4321, "25", "7", "x"), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessTables::stat(c.text), c.expected) << c.text;
    // A name of two words is one field, however many spaces it has.
    std::string wide = statLine("a  b");
    EXPECT_EQ(ProcessTables::stat(wide)->command, "a  b");
}

// The Uid line lists real, effective, saved and file system user, and the first two are taken.
// VmRSS is in units of 1024 bytes, so 5184 kB becomes 5308416 bytes.
TEST(ProcessTables, StatusGivesTheRealAndEffectiveUserAndTheResidentMemory) {
    struct Case {
        std::string_view text;
        std::optional<ProcessStatus> expected;
    };
    // The two lines are not equally important: without VmRSS only the memory is nullopt, but
    // without a usable Uid line the whole result is. User numbers are 32 bits wide, so 4294967295
    // is the largest accepted and 4294967296 is refused instead of wrapping to 0, which would be
    // root. A single figure is too few, since the effective user would be unknown.
    const Case cases[] = {
        {"Name:\tbash\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t1000\t1000\t1000\t1000\n"
         "Gid:\t1000\t1000\t1000\t1000\nVmPeak:\t   10000 kB\nVmRSS:\t    5184 kB\nRssAnon:\t 1744 kB\n",
         ProcessStatus{1000, 1000, 5184 * 1024}},
        // A set-user-ID program: the real user started it, the effective one owns it.
        {"Name:\tpasswd\nUid:\t1000\t0\t0\t0\nVmRSS:\t 100 kB\n", ProcessStatus{1000, 0, 100 * 1024}},
        // Kernel threads and zombies have no memory lines.
        {"Name:\tkthreadd\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\n", ProcessStatus{0, 0, std::nullopt}},
        {"Name:\tx\nUid:\t4294967295\t4294967294\t0\t0\n",
         ProcessStatus{4294967295u, 4294967294u, std::nullopt}},
        {"Name:\tx\nUid:\t4294967296\t0\t0\t0\n", std::nullopt},
        {"Name:\tx\nUid:\t1000\n", std::nullopt},
        {"Name:\tx\nUid:\tabc\t1000\t0\t0\n", std::nullopt},
        {"Name:\tx\nVmRSS:\t 100 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessTables::status(c.text), c.expected) << c.text;
}

// Lines have the form hierarchy:controllers:path, and version 2 is the one with number 0 and no
// controllers. The path is everything after "0::" without the line end.
TEST(ProcessTables, TheUnifiedControlGroupIsTheZeroLine) {
    EXPECT_EQ(ProcessTables::unifiedControlGroup("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                                 "app-org.gnome.Terminal.slice/vte-spawn-1.scope\n"),
              "/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/"
              "vte-spawn-1.scope");
    // Hybrid: the version 1 hierarchies come first.
    EXPECT_EQ(ProcessTables::unifiedControlGroup(
                  "12:pids:/user.slice\n1:name=systemd:/user.slice\n0::/init.scope\n"),
              "/init.scope");
    // The root group is a real answer, "/", and differs from the nullopt of a machine that has
    // version 1 hierarchies only.
    EXPECT_EQ(ProcessTables::unifiedControlGroup("0::/\n"), "/");
    EXPECT_EQ(ProcessTables::unifiedControlGroup("4:memory:/docker/abc\n1:cpu:/\n"), std::nullopt);
    EXPECT_EQ(ProcessTables::unifiedControlGroup(""), std::nullopt);
}

// The argument is the target of a descriptor link, which for a socket reads "socket:[inode]".
TEST(ProcessTables, OnlySocketLinksGiveAnInode) {
    EXPECT_EQ(ProcessTables::socketInode("socket:[40213]"), 40213u);
    // The text must match from its first to its last character. A file really named
    // "/tmp/socket:[1]" ends like a socket link, and "1x" begins with a valid number, yet neither
    // may give an inode.
    for (std::string_view other : {"pipe:[40213]", "anon_inode:[eventfd]", "/tmp/socket:[1]", "socket:[]",
                                   "socket:[12", "socket:[-1]", "socket:[1x]"})
        EXPECT_EQ(ProcessTables::socketInode(other), std::nullopt) << other;
}

// Rows captured from a little-endian machine's /proc/net/tcp and tcp6.
constexpr std::string_view tcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
constexpr std::string_view tcp6Header = "  sl  local_address                         remote_address          "
                                        "              st tx_queue rx_queue tr "
                                        "tm->when retrnsmt   uid  timeout inode\n";

TEST(ProcessTables, ListeningRowsOfTheTCPTables) {
    // The kernel prints each address as 32-bit words in the machine's own byte order, so the same
    // hex digits would mean other addresses on a big-endian machine.
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the captured rows hold a little-endian machine's words";
    // The address 0100007F is read byte by byte from the end, 7F 00 00 01, which is 127.0.0.1. The
    // port is not swapped: 1F90 is 8080 and 0016 is 22. State 0A marks a listener, while 01 and 06
    // are dropped without making the table invalid. The inode is the tenth field, 48211 in the
    // first row.
    std::string tcp =
        std::string(tcpHeader) +
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
        "48211 1 0000000000000000 100 0 0 10 0\n"
        "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
        "1571 1 0000000000000000 100 0 0 10 0\n"
        // An established connection and one waiting to close are not listeners.
        "   2: 0100007F:1F90 0100007F:D2F4 01 00000000:00000000 00:00000000 00000000  1000        0 "
        "48999 1 0000000000000000 20 4 30 10 -1\n"
        "   3: 0F02000A:8CA6 22D8BA8E:01BB 06 00000000:00000000 03:00000F1E 00000000     0        0 0 "
        "3 0000000000000000\n";
    EXPECT_EQ(
        ProcessTables::listeningSockets(tcp, false),
        (std::vector<ListeningSocket>{{48211, 8080, "127.0.0.1", false}, {1571, 22, "0.0.0.0", false}}));

    // An IPv6 address is four such words, and the bytes are turned round within each word, not
    // across the whole address. In the last row 000080FE, FF005452 and 123456FE become fe80:0000,
    // 5254:00ff and fe56:3412, with the zero word between the first two, so it is written
    // fe80::5254:ff:fe56:3412. An IPv4 address mapped into IPv6 keeps its dotted form after
    // ::ffff:.
    std::string tcp6 =
        std::string(tcp6Header) +
        "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000  1000        0 48212 1 0000000000000000 100 0 0 10 0\n"
        "   1: 00000000000000000000000000000000:0016 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000     0        0 1573 1 0000000000000000 100 0 0 10 0\n"
        "   2: 0000000000000000FFFF00000100007F:0035 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000   101        0 9001 1 0000000000000000 100 0 0 10 0\n"
        "   3: 000080FE00000000FF005452123456FE:1F90 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000  1000        0 9002 1 0000000000000000 100 0 0 10 0\n";
    EXPECT_EQ(ProcessTables::listeningSockets(tcp6, true),
              (std::vector<ListeningSocket>{{48212, 8080, "::1", true},
                                            {1573, 22, "::", true},
                                            {9001, 53, "::ffff:127.0.0.1", true},
                                            {9002, 8080, "fe80::5254:ff:fe56:3412", true}}));
}

// Either all rows are understood or there is no result, so a changed format cannot pass as a
// machine with few listeners.
TEST(ProcessTables, ATCPTableItDoesNotKnowGivesNothing) {
    // The header alone is a valid table with no sockets. Empty text, the first of the broken ones,
    // lacks even the header and gives nullopt.
    EXPECT_EQ(ProcessTables::listeningSockets(tcpHeader, false), std::vector<ListeningSocket>{});
    // After the two texts without a header, each row has one thing wrong: it ends after the state,
    // has no colon between address and port, has an address of seven digits, a port of five
    // digits, a "G" among the hex digits, a word as inode, or a row number without its colon.
    const std::string broken[] = {
        "",
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000 1000 0 48211\n",
        std::string(tcpHeader) + "   0: 0100007F:1F90 00000000:0000 0A\n",
        std::string(tcpHeader) + "   0: 0100007F1F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
        std::string(tcpHeader) + "   0: 100007F:1F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
        std::string(tcpHeader) + "   0: 0100007F:11F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
        std::string(tcpHeader) + "   0: 0100007G:1F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
        std::string(tcpHeader) + "   0: 0100007F:1F90 00000000:0000 0A 0:0 00:0 0 1000 0 inode 1\n",
        std::string(tcpHeader) + "   0 0100007F:1F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
    };
    for (const std::string& text : broken)
        EXPECT_EQ(ProcessTables::listeningSockets(text, false), std::nullopt) << text;
    // An IPv4 address is not an IPv6 one.
    EXPECT_EQ(
        ProcessTables::listeningSockets(
            std::string(tcp6Header) + "   0: 0100007F:1F90 00000000:0000 0A 0:0 00:0 0 1000 0 48211 1\n",
            true),
        std::nullopt);
}

// The btime line gives whole seconds since 1970 and is found by its label, wherever it stands
// among the other lines. A missing or negative figure gives nullopt, not 0, which would place the
// boot in 1970.
TEST(ProcTables, TheBootTimeOfStat) {
    EXPECT_EQ(ProcTables::bootTime("cpu  1 2 3 4\ncpu0 1 2 3 4\nintr 5 0\nctxt 7\nbtime 1717171717\n"
                                   "processes 99\n"),
              1717171717u);
    EXPECT_EQ(ProcTables::bootTime("cpu  1 2 3 4\nctxt 7\n"), std::nullopt);
    EXPECT_EQ(ProcTables::bootTime("btime -5\n"), std::nullopt);
}

} // namespace
} // namespace brevanto
