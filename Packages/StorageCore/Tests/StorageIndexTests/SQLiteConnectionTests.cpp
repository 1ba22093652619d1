/*
 * Pins down how SQLiteConnection and its statements behave on a real SQLite, and how a node's kind
 * and name become a label. Apart from the test that opens files, the connection tests work on an
 * in-memory database from openMemory, run SQL and check results as well as error codes. The
 * cancellation tests have a running query poll a token through SQLiteCancellationScope. The label
 * tests hold the SQL function file_kind and the C++ label functions to the same answers, because
 * sorting in SQL and labelling in memory must agree.
 */
#include "StorageIndex/KindLabel.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/SQLiteConnection.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>

namespace brevanto {
namespace {

// Every ":memory:" connection is a separate, empty database, so tests can't see each other's
// tables. The check is an EXPECT because ASSERT can't be used in a function that returns a value.
SQLiteConnection openMemory() {
    auto connection = SQLiteConnection::open(RawPath(":memory:"), false);
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
}

TEST(SQLiteConnection, FileKindGivesTheKindLabel) {
    struct Case {
        int kind;
        std::optional<std::string> name;
        std::optional<std::string> label;
    };
    // Kinds 2, 3 and 4 give a fixed label whatever the name says; kind 1 takes the text after the
    // last dot, in capitals. A leading dot (".profile") or a trailing one ("name.") gives no
    // extension and falls back to "File". Kinds 0 and 5 lie outside the known range and give NULL,
    // as does a NULL name.
    const Case cases[] = {
        {2, "anything.pdf", "Folder"},
        {3, "link.txt", "Link"},
        {4, "socket", "Other"},
        {1, "report.pdf", "PDF"},
        {1, "archive.tar.gz", "GZ"},
        {1, "readme", "File"},
        {1, ".profile", "File"},
        {1, "name.", "File"},
        {1, "Photo.JpEg", "JPEG"},
        {1,
         "letter.stra\xC3\x9F"
         "e",
         "STRASSE"},                                        // full case mapping: ß becomes SS
        {1, "menu.\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}, // été
        {1, "data.i", "I"},                                 // no locale: never a dotted capital
        {0, "report.pdf", std::nullopt},
        {5, "report.pdf", std::nullopt},
        {1, std::nullopt, std::nullopt},
    };
    SQLiteConnection connection = openMemory();
    // The test registers no function itself, so this also shows that an opened connection already
    // knows file_kind.
    auto statement = connection.prepare("SELECT file_kind(?, ?)");
    ASSERT_TRUE(statement.has_value());
    for (const Case& c : cases) {
        auto guard = statement->resetOnExit();
        statement->bindInt64(1, int64_t{c.kind});
        statement->bindText(2, c.name);
        auto row = statement->step();
        ASSERT_TRUE(row.has_value()) << row.error().text();
        ASSERT_TRUE(*row);
        EXPECT_EQ(statement->columnOptionalText(0), c.label) << c.kind << " " << c.name.value_or("NULL");
        // The C++ function takes a plain string and can't see a NULL name, so the name's presence
        // is added by hand. For kind 1 with no name, the right side is false and so is the left.
        EXPECT_EQ(kindLabelOfRawKind(c.kind, c.name.value_or("")).has_value() && c.name.has_value(),
                  c.label.has_value());
    }
}

TEST(SQLiteConnection, FileKindOfAColumnOrdersLikeTheInMemoryLabel) {
    SQLiteConnection connection = openMemory();
    ASSERT_TRUE(connection.execute("CREATE TABLE t(kind INTEGER, name TEXT);"
                                   "INSERT INTO t VALUES (1, 'b.zip'), (2, 'folder'), (1, 'a.PDF'), (3, 'l'),"
                                   "(1, 'plain');"));
    // ORDER BY 1 sorts by the first result column, the label, and not by the stored name: 'a.PDF'
    // comes out fourth as "PDF", after "Link".
    auto statement = connection.prepare("SELECT file_kind(kind, name) FROM t ORDER BY 1");
    ASSERT_TRUE(statement.has_value());
    std::vector<std::string> labels;
    while (true) {
        auto row = statement->step();
        ASSERT_TRUE(row.has_value());
        if (!*row)
            break;
        labels.push_back(statement->columnText(0));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"File", "Folder", "Link", "PDF", "ZIP"}));
}

TEST(SQLiteConnection, ScalarIntReadsTheFirstColumnOrAbsent) {
    struct Case {
        const char* sql;
        std::optional<int64_t> value;
    };
    // Zero is a value, while no row and a NULL both read as absent. The largest 64-bit integer
    // shows that nothing passes through a narrower type or a double.
    const Case cases[] = {
        {"PRAGMA user_version", 0},
        {"SELECT 42", 42},
        {"SELECT 9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"SELECT 1 WHERE 0", std::nullopt},
        {"SELECT NULL", std::nullopt},
    };
    SQLiteConnection connection = openMemory();
    for (const Case& c : cases) {
        auto value = connection.scalarInt(c.sql);
        ASSERT_TRUE(value.has_value()) << c.sql;
        EXPECT_EQ(*value, c.value) << c.sql;
    }
    // An SQL error is kept apart from an absent value: here the outer result fails, where "SELECT
    // NULL" succeeds with an empty optional.
    auto failed = connection.scalarInt("SELECT * FROM missing");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, SQLITE_ERROR);
}

TEST(SQLiteConnection, PrepareOfATextWithoutAStatementFails) {
    SQLiteConnection connection = openMemory();
    // SQLite itself reports success for such text and hands back a null statement; the wrapper has
    // to turn that into a failure, or callers would step a statement that doesn't exist.
    for (const char* text : {"", "   ", "-- only a comment"}) {
        auto statement = connection.prepare(text);
        EXPECT_FALSE(statement.has_value()) << '"' << text << '"';
    }
    auto wrong = connection.prepare("SELEC 1");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().code, SQLITE_ERROR);
    EXPECT_NE(wrong.error().message.find("syntax error"), std::string::npos);
}

TEST(SQLiteConnection, PrepareCompilesOnlyTheFirstStatement) {
    SQLiteConnection connection = openMemory();
    ASSERT_TRUE(connection.execute("CREATE TABLE t(x)"));
    auto statement = connection.prepare("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
    ASSERT_TRUE(statement.has_value());
    ASSERT_TRUE(statement->step().has_value());
    // A count of 1 shows that the text after the first semicolon was dropped without an error;
    // text with several statements belongs in execute.
    EXPECT_EQ(connection.scalarInt("SELECT count(*) FROM t").value(), 1);
}

TEST(SQLiteConnection, ExecuteRunsEveryStatementAndReportsTheFailure) {
    SQLiteConnection connection = openMemory();
    ASSERT_TRUE(
        connection.execute("CREATE TABLE t(x UNIQUE); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
    EXPECT_EQ(connection.scalarInt("SELECT sum(x) FROM t").value(), 3);
    // No transaction is open, so each INSERT commits by itself. The 3 goes in, the second 1 breaks
    // the UNIQUE rule and the 4 is not reached, which makes the sum 1 + 2 + 3 = 6.
    auto failed =
        connection.execute("INSERT INTO t VALUES (3); INSERT INTO t VALUES (1); INSERT INTO t VALUES (4);");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, SQLITE_CONSTRAINT);
    EXPECT_NE(failed.error().message.find("UNIQUE"), std::string::npos);
    // The text carries the primary result code, 19 for SQLITE_CONSTRAINT, followed by SQLite's own
    // message.
    EXPECT_EQ(failed.error().text(), "SQLite error 19: " + failed.error().message);
    EXPECT_EQ(connection.scalarInt("SELECT sum(x) FROM t").value(), 6); // the statements before it ran
}

TEST(SQLiteConnection, OpeningReadOnlyNeedsTheFileAndReadWriteCreatesIt) {
    test::TempTree tree;
    RawPath path(tree.path("db.sqlite"));
    // The file doesn't exist yet, and a read-only open must not create it.
    auto readOnly = SQLiteConnection::open(path, true);
    ASSERT_FALSE(readOnly.has_value());
    EXPECT_EQ(readOnly.error().code, SQLITE_CANTOPEN);
    {
        // The inner scope ends the writable connection before the file is opened again for
        // reading.
        auto readWrite = SQLiteConnection::open(path, false);
        ASSERT_TRUE(readWrite.has_value()) << readWrite.error().text();
        ASSERT_TRUE(readWrite->execute("CREATE TABLE t(x)"));
    }
    struct stat st {};
    EXPECT_EQ(::stat(tree.path("db.sqlite").c_str(), &st), 0);
    auto again = SQLiteConnection::open(path, true);
    ASSERT_TRUE(again.has_value());
    auto refused = again->execute("INSERT INTO t VALUES (1)");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, SQLITE_READONLY);

    // The explicit length 4 keeps the NUL inside the string. SQLite takes the path as a C string
    // and would stop at "db", opening a different file than the one asked for, so the open has to
    // fail.
    auto withNul = SQLiteConnection::open(RawPath(std::string("db\0x", 4)), false);
    EXPECT_FALSE(withNul.has_value());
}

TEST(SQLiteConnection, ValuesRoundTripThroughBindingAndColumns) {
    SQLiteConnection connection = openMemory();
    ASSERT_TRUE(connection.execute("CREATE TABLE t(i INTEGER, d REAL, s TEXT, b BLOB NOT NULL)"));
    auto insert = connection.prepare("INSERT INTO t VALUES (?, ?, ?, ?)");
    ASSERT_TRUE(insert.has_value());
    // Five bytes, with a NUL in the middle and two that are not valid UTF-8; they survive only if
    // the blob is bound and read by length, as raw bytes.
    const std::string nonUtf8("\xFF\x00/a\x80", 5);
    struct Row {
        std::optional<int64_t> i;
        std::optional<double> d;
        std::optional<std::string> s;
        std::string b;
    };
    // The empty blob in the second row goes into a NOT NULL column, so it must be bound as a blob
    // of length zero: bound as NULL, the insert would fail. The doubles 1.5e9 and -0.25 are exact
    // in binary, which allows plain equality below.
    const Row rows[] = {
        {std::numeric_limits<int64_t>::min(), 1.5e9, "plain", nonUtf8},
        {std::numeric_limits<int64_t>::max(), -0.25, "\xC3\xA9t\xC3\xA9", ""},
        {std::nullopt, std::nullopt, std::nullopt, "x"},
    };
    for (const Row& row : rows) {
        auto guard = insert->resetOnExit();
        insert->bindInt64(1, row.i);
        insert->bindDouble(2, row.d);
        insert->bindText(3, row.s);
        insert->bindBlob(4, row.b);
        auto done = insert->step();
        ASSERT_TRUE(done.has_value()) << done.error().text();
        // A step gives true when a row is ready and false when the statement has finished; an
        // INSERT has no rows to give.
        EXPECT_FALSE(*done);
    }
    auto select = connection.prepare("SELECT i, d, s, b, NULL FROM t ORDER BY rowid");
    ASSERT_TRUE(select.has_value());
    for (const Row& row : rows) {
        ASSERT_TRUE(select->step().value());
        EXPECT_EQ(select->columnOptionalInt64(0), row.i);
        EXPECT_EQ(select->columnOptionalDouble(1), row.d);
        EXPECT_EQ(select->columnOptionalText(2), row.s);
        EXPECT_EQ(select->columnBlob(3), row.b);
        // columnBlob reads NULL as an empty string, the same as a blob of length zero, so isNull
        // is needed to tell them apart.
        EXPECT_EQ(select->columnBlob(4), "");
        EXPECT_TRUE(select->isNull(4));
    }
    EXPECT_FALSE(select->step().value());
}

TEST(SQLiteConnection, ResetClearsTheBindingsAndARefusedBindFailsTheStep) {
    SQLiteConnection connection = openMemory();
    auto statement = connection.prepare("SELECT ?");
    ASSERT_TRUE(statement.has_value());
    statement->bindInt64(1, int64_t{7});
    ASSERT_TRUE(statement->step().value());
    EXPECT_EQ(statement->columnInt64(0), 7);
    // SQLite's own reset keeps bound values. The wrapper clears them too, so the parameter reads
    // as NULL on the next run and a value from an earlier row can't leak into a later one.
    statement->reset();
    ASSERT_TRUE(statement->step().value());
    EXPECT_TRUE(statement->isNull(0));
    statement->reset();

    statement->bindInt64(2, int64_t{1}); // there is no second parameter
    // A bind that SQLite refuses shows up here, as the error of the next step, so callers can bind
    // a whole row and check once. The reset after it forgets the error and the statement works
    // again.
    auto refused = statement->step();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, SQLITE_RANGE);
    statement->reset();
    EXPECT_TRUE(statement->step().has_value());
}

TEST(SQLiteConnection, ChangesAndLastInsertRowID) {
    SQLiteConnection connection = openMemory();
    ASSERT_TRUE(connection.execute(
        "CREATE TABLE t(id INTEGER PRIMARY KEY, x); INSERT INTO t(x) VALUES (1), (2), (3);"));
    EXPECT_EQ(connection.lastInsertRowID(), 3);
    ASSERT_TRUE(connection.execute("UPDATE t SET x = 0 WHERE id > 1"));
    // Ids 2 and 3 match id > 1, so two rows count as changed.
    EXPECT_EQ(connection.changes(), 2);
    EXPECT_FALSE(connection.inTransaction());
    ASSERT_TRUE(connection.execute("BEGIN"));
    EXPECT_TRUE(connection.inTransaction());
    ASSERT_TRUE(connection.execute("ROLLBACK"));
}

/// A token that reports cancellation once it has been asked a given number of times.
struct CountingToken {
    // Mutable because isCancelled is const, and atomic so that a poll may come from any thread.
    mutable std::atomic<int> polls{0};
    int cancelAfter;
    bool isCancelled() const { return ++polls > cancelAfter; }
};

// Far more work than the test needs: it must still be running when the token is polled for the
// fourth time.
constexpr const char* longQuery =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000000) SELECT sum(i) FROM n";

TEST(SQLiteConnection, ACancelledTokenInterruptsALongQueryAndTheHandlerIsRemovedAfterwards) {
    SQLiteConnection connection = openMemory();
    // With cancelAfter = 3 the polls numbered 1, 2 and 3 say no and the fourth says yes.
    CountingToken token{.cancelAfter = 3};
    {
        SQLiteCancellationScope scope(connection, token);
        auto statement = connection.prepare(longQuery);
        ASSERT_TRUE(statement.has_value());
        auto result = statement->step();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, SQLITE_INTERRUPT);
    }
    EXPECT_EQ(token.polls.load(), 4); // polled until it said yes, then the step ended

    // The scope also accepts a plain callable. This one says yes from the start, so a handler left
    // behind after the scope would interrupt the query that follows.
    bool cancelled = true;
    {
        SQLiteCancellationScope scope(connection, [&cancelled] { return cancelled; });
    }
    // Without a handler the same connection runs queries to the end.
    auto statement =
        connection.prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           "20000) SELECT sum(i) FROM n");
    ASSERT_TRUE(statement.has_value());
    auto row = statement->step();
    ASSERT_TRUE(row.has_value()) << row.error().text();
    // The sum of 1 to n is n(n + 1) / 2, here 200010000; the exact value proves that the query ran
    // to its end.
    EXPECT_EQ(statement->columnInt64(0), int64_t{20000} * 20001 / 2);
}

TEST(SQLiteConnection, ATokenNeverCancelledLetsTheQueryFinish) {
    SQLiteConnection connection = openMemory();
    CountingToken token{.cancelAfter = std::numeric_limits<int>::max()};
    SQLiteCancellationScope scope(connection, token);
    auto statement =
        connection.prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           "100000) SELECT count(*) FROM n");
    ASSERT_TRUE(statement.has_value());
    ASSERT_TRUE(statement->step().value());
    EXPECT_EQ(statement->columnInt64(0), 100000);
    // Without this check the test would also pass if the handler were never installed; 100000 rows
    // are enough work for at least one poll.
    EXPECT_GT(token.polls.load(), 0);
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST(KindLabel, TheInMemoryLabelFoldsTheNameFirst) {
    struct Case {
        NodeKind kind;
        std::string name;
        std::string label;
    };
    // Folding comes before the extension is read, so full-width letters give the same label as
    // their ASCII forms. The directory "Photos.library" stays "Folder": extensions matter for
    // files alone.
    const Case cases[] = {
        {NodeKind::file, "R\xC3\xA9sum\xC3\xA9.PDF", "PDF"},
        {NodeKind::file, "Movie.\xEF\xBC\xAD\xEF\xBC\xB0\xEF\xBC\x94",
         "MP4"}, // full-width letters fold to ASCII
        {NodeKind::file, "noextension", "File"},
        {NodeKind::directory, "Photos.library", "Folder"},
        {NodeKind::symlink, "a.txt", "Link"},
        {NodeKind::other, "fifo.pipe", "Other"},
    };
    for (const Case& c : cases) {
        FileNode node(1, 2, 1, c.name, c.kind, NodeFlags{}, StorageMeasurement{}, FileIdentity{}, 1,
                      std::nullopt, std::nullopt, 1);
        EXPECT_EQ(indexedKind(node), c.label) << c.name;
        // Typed and raw kinds must lead to one label for the same folded name, since the index
        // stores the kind as a number.
        EXPECT_EQ(kindLabel(c.kind, DisplayName::searchKey(c.name)),
                  kindLabelOfRawKind(rawValue(c.kind), DisplayName::searchKey(c.name)));
    }
}

TEST(KindLabel, AVersionSuffixIsNotAKind) {
    struct Case {
        std::string name;
        std::string label;
    };
    // Trailing parts that are a version are dropped before the extension is taken:
    // "libfoo.so.1.2.3" loses 3, 2 and 1 and ends at "so". Digits followed by "_" or "-" still
    // count as a version, but digits running straight into a letter, as in "7z" or "3gp", are an
    // extension. "python3.11" is left with "python3", which has no dot, and ".so.1" with ".so",
    // whose dot leads the name; both give "File".
    const Case cases[] = {
        {"libcublasLt.so.13", "SO"}, {"libfoo.so.1.2.3", "SO"},
        {"libbar.so.0_X5", "SO"},    {"libbaz.so.0-STABLE", "SO"},
        {"kern.log.1", "LOG"},       {"archive.7z", "7Z"}, // digits then a letter: an extension of its own
        {"clip.3gp", "3GP"},         {"movie.mkv.001", "MKV"},
        {"python3.11", "File"}, // nothing but a version after the name
        {".so.1", "File"},           {"report.pdf", "PDF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileKindLabel(c.name), c.label) << c.name;
        // The raw-kind path must apply the same version rule, or labels made in SQL would differ
        // from those made in memory.
        EXPECT_EQ(kindLabelOfRawKind(rawValue(NodeKind::file), c.name), c.label) << c.name;
    }
}

} // namespace
} // namespace brevanto
