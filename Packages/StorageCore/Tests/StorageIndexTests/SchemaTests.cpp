#include "StorageIndex/Schema.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>

namespace brevanto {
namespace {

// Leaves out the names SQLite reserves for itself, such as the automatic indexes behind UNIQUE
// constraints, so the expected sets list only what the scripts create. A failed step ends the loop
// just as the last row does.
std::set<std::string> namesOf(const SQLiteConnection& connection, const char* type) {
    auto statement =
        connection.prepare("SELECT name FROM sqlite_schema WHERE type = ?1 AND name NOT LIKE 'sqlite_%'");
    EXPECT_TRUE(statement.has_value());
    statement->bindText(1, std::string_view(type));
    std::set<std::string> names;
    while (statement->step().value_or(false))
        names.insert(statement->columnText(0));
    return names;
}

bool hasColumn(const SQLiteConnection& connection, const char* table, const char* column) {
    auto statement = connection.prepare("SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2");
    statement->bindText(1, std::string_view(table));
    statement->bindText(2, std::string_view(column));
    return statement->step().value_or(false) && statement->columnInt64(0) == 1;
}

// Neither configure nor migrate has run on the connection yet, and a new SQLite file reports
// user_version 0. Callers declare the tree first, so the connection is destroyed before it.
SQLiteConnection openFile(const test::TempTree& tree) {
    auto connection = SQLiteConnection::open(RawPath(tree.path("index.sqlite")), false);
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
}

/// A file brought to `version` by the first migrations only.
void makeFileAtVersion(const SQLiteConnection& connection, int32_t version) {
    for (const auto& migration : Schema::migrations) {
        if (migration.version <= version) {
            ASSERT_TRUE(connection.execute(migration.script));
        }
    }
    // The scripts were run directly rather than through migrate, so the version has to be set by
    // hand; migrate goes by it to find the missing steps.
    ASSERT_TRUE(connection.execute("PRAGMA user_version = " + std::to_string(version)));
}

TEST(Schema, ANewFileGetsEveryTableAndIndexAtVersionThree) {
    test::TempTree tree;
    SQLiteConnection connection = openFile(tree);
    ASSERT_TRUE(Schema::configure(connection));
    auto migrated = Schema::migrate(connection);
    ASSERT_TRUE(migrated.has_value());
    EXPECT_EQ(Schema::version(connection).value(), 3);
    EXPECT_EQ(connection.scalarInt("PRAGMA user_version").value(), 3);
    auto mode = connection.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode->step().value());
    EXPECT_EQ(mode->columnText(0), "wal");
    EXPECT_EQ(connection.scalarInt("PRAGMA synchronous").value(), 1); // NORMAL
    EXPECT_EQ(connection.scalarInt("PRAGMA foreign_keys").value(), 0);
    EXPECT_EQ(connection.scalarInt("PRAGMA temp_store").value(), 2); // MEMORY
    // A negative cache size counts KiB instead of pages, so this is 16000 KiB, about 16 MB.
    EXPECT_EQ(connection.scalarInt("PRAGMA cache_size").value(), -16000);
    EXPECT_EQ(namesOf(connection, "table"),
              (std::set<std::string>{"settings", "volumes", "scans", "nodes", "coverage_issues"}));
    EXPECT_EQ(namesOf(connection, "index"),
              (std::set<std::string>{"scans_scope", "nodes_parent", "nodes_files_allocated",
                                     "nodes_dirs_allocated", "coverage_kind"}));
    EXPECT_TRUE(hasColumn(connection, "scans", "volume_usage_json"));
    // The shared column lists name real columns in the order the row mappings read them.
    EXPECT_TRUE(connection.prepare("SELECT " + std::string(Schema::nodeColumns) + " FROM nodes").has_value());
    // Preparing is enough: SQLite resolves column names at that point, so an unknown one fails
    // without any row in the table.
    EXPECT_TRUE(connection.prepare("SELECT " + std::string(Schema::scanColumns) + " FROM scans").has_value());
}

TEST(Schema, MigratingAgainChangesNothing) {
    test::TempTree tree;
    SQLiteConnection connection = openFile(tree);
    ASSERT_TRUE(Schema::migrate(connection).has_value());
    auto changesBefore = connection.scalarInt("PRAGMA data_version").value();
    // The file is already at version 3, so no step is due, and the call must still report success.
    ASSERT_TRUE(Schema::migrate(connection).has_value());
    EXPECT_EQ(connection.scalarInt("PRAGMA user_version").value(), 3);
    EXPECT_EQ(connection.scalarInt("PRAGMA data_version").value(), changesBefore);
}

TEST(Schema, OlderFilesReceiveOnlyTheMissingMigrations) {
    struct Case {
        int32_t from;
        std::set<std::string> gainedIndexes;
        bool gainsUsageColumn;
    };
    // Step 2 adds the usage column and step 3 adds nodes_dirs_allocated, so a file at version 1
    // gains both and one at version 2 only the index.
    const Case cases[] = {
        {1, {"nodes_dirs_allocated"}, true},
        {2, {"nodes_dirs_allocated"}, false},
    };
    for (const Case& c : cases) {
        test::TempTree tree;
        SQLiteConnection connection = openFile(tree);
        makeFileAtVersion(connection, c.from);
        auto before = namesOf(connection, "index");
        bool hadUsage = hasColumn(connection, "scans", "volume_usage_json");
        ASSERT_TRUE(Schema::migrate(connection).has_value());
        auto after = namesOf(connection, "index");
        std::set<std::string> gained;
        for (const auto& name : after)
            if (!before.contains(name))
                gained.insert(name);
        EXPECT_EQ(gained, c.gainedIndexes) << "from " << c.from;
        EXPECT_EQ(!hadUsage && hasColumn(connection, "scans", "volume_usage_json"), c.gainsUsageColumn);
        EXPECT_EQ(Schema::version(connection).value(), 3);
    }
}

TEST(Schema, ANewerFileIsRefusedAndLeftAlone) {
    test::TempTree tree;
    SQLiteConnection connection = openFile(tree);
    // One above the newest known version, with a table of its own: had any table been created
    // before the refusal, its name would show up beside this one.
    ASSERT_TRUE(connection.execute("CREATE TABLE future(x); PRAGMA user_version = 4;"));
    auto refused = Schema::migrate(connection);
    ASSERT_FALSE(refused.has_value());
    ASSERT_TRUE(std::holds_alternative<IndexError>(refused.error()));
    EXPECT_EQ(std::get<IndexError>(refused.error()), IndexError::schemaTooNew(4, 3));
    EXPECT_EQ(failureText(refused.error()),
              "The index was created by a newer version (schema 4, this build supports 3).");
    EXPECT_EQ(namesOf(connection, "table"), std::set<std::string>{"future"});
    EXPECT_EQ(Schema::version(connection).value(), 4);
    EXPECT_FALSE(Schema::checkNotTooNew(connection).has_value());
}

TEST(Schema, AFailingMigrationIsRolledBackAndKeepsThePreviousVersion) {
    test::TempTree tree;
    SQLiteConnection connection = openFile(tree);
    ASSERT_TRUE(Schema::migrate(connection).has_value());
    // The file is at version 3, so step 1 is not due and step 4 comes next. It creates the table
    // and its index, then fails on the second CREATE TABLE of the same name. Those first two
    // statements have to vanish with it, and step 5 must not start.
    const Schema::Migration steps[] = {
        {1, Schema::migrations[0].script},
        {4, "CREATE TABLE extra(x); CREATE INDEX extra_x ON extra(x); CREATE TABLE extra(y);"},
        {5, "CREATE TABLE never(x);"},
    };
    auto failed = Schema::migrate(connection, steps, 5);
    ASSERT_FALSE(failed.has_value());
    ASSERT_TRUE(std::holds_alternative<SQLiteError>(failed.error()));
    EXPECT_EQ(std::get<SQLiteError>(failed.error()).code, SQLITE_ERROR);
    EXPECT_EQ(Schema::version(connection).value(), 3);
    // A transaction left open would make the next BEGIN on this connection fail.
    EXPECT_FALSE(connection.inTransaction());
    auto tables = namesOf(connection, "table");
    EXPECT_FALSE(tables.contains("extra"));
    EXPECT_FALSE(tables.contains("never"));
    EXPECT_FALSE(namesOf(connection, "index").contains("extra_x"));
}

TEST(Schema, TheIndexErrorTexts) {
    EXPECT_EQ(IndexError::scanNotFound(42).text(), "Scan 42 is not in the index.");
    EXPECT_EQ(IndexError::schemaTooNew(7, 3).text(),
              "The index was created by a newer version (schema 7, this build supports 3).");
    // Matches only the phrase, which leaves the rest of the wording open.
    EXPECT_NE(
        IndexError::inUse(RawPath("/data/index.sqlite")).text().find("in use by another Brevanto process"),
        std::string::npos);
    EXPECT_EQ(failureText(SQLiteError{5, "database is locked"}), "SQLite error 5: database is locked");
}

} // namespace
} // namespace brevanto
