// The queries run through an open index object, beside its other calls and beside a
// duplicate cursor reading on its own connection.

#include "StorageIndex/DuplicateCandidateCursor.h"
#include "StorageIndex/FindQuery.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/StorageIndex.h"
#include "StorageIndex/SystemDataIndexQueries.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

/// Writes a root with `files` files, every size shared by two of them, into scan 1.
void writeNodes(const SQLiteConnection& connection, int files) {
    ASSERT_TRUE(connection.execute("BEGIN").has_value());
    ASSERT_TRUE(
        connection
            .execute("INSERT INTO nodes VALUES(1, 1, NULL, CAST('/s' AS BLOB), 's', 2, 0, 0, 0, 0, 0, 1, 1, "
                     "1, NULL, NULL, 0)")
            .has_value());
    // Three bindings fill the row: ?1 gives the identifier, ?2 the name both as bytes and as text,
    // ?3 the size in two columns. The parent is fixed at 1, so the root row has to carry that
    // identifier.
    auto insert = connection.prepare("INSERT INTO nodes VALUES(1, ?1, 1, CAST(?2 AS BLOB), ?2, 1, 0, ?3, ?3, "
                                     "0, 0, 1, ?1, 1, NULL, NULL, 1)");
    ASSERT_TRUE(insert.has_value());
    for (int i = 0; i < files; ++i) {
        // SQLite refuses new bindings on a statement that was stepped and not reset, so this guard
        // resets it at the end of each round, after a failed step too.
        auto reset = insert->resetOnExit();
        const std::string name = "file " + std::to_string(i);
        insert->bindInt64(1, int64_t{2 + i});
        insert->bindText(2, std::string_view(name));
        // Integer division pairs neighbours: files 0 and 1 get size 1, files 2 and 3 size 2, so
        // ten files give the sizes 1 to 5. An odd count would leave the last size with a single
        // file.
        insert->bindInt64(3, int64_t{1 + i / 2});
        ASSERT_TRUE(insert->step().has_value());
    }
    ASSERT_TRUE(connection.execute("COMMIT").has_value());
}

TEST(StorageIndexReads, QueriesRunOnTheIndexConnection) {
    test::TempTree tree;
    auto index = StorageIndex::open(RawPath(tree.path("Index/index.sqlite")));
    ASSERT_TRUE(index.has_value());
    (*index)->withConnection([](const SQLiteConnection& connection) { writeNodes(connection, 10); });

    auto roots =
        (*index)->withConnection([](const SQLiteConnection& c) { return IndexTreeQueries(c).rootNodes(1); });
    ASSERT_TRUE(roots.has_value());
    ASSERT_EQ(roots->size(), 1u);
    // File 0 has identifier 2, so 11 is the last of ten files, file 9. Its path joins the root's
    // name and its own.
    auto path =
        (*index)->withConnection([](const SQLiteConnection& c) { return IndexTreeQueries(c).path(1, 11); });
    EXPECT_EQ(*path, RawPath("/s/file 9"));
    // The capitals still match. Among file 0 to file 9 only file 1 fits; a larger tree would bring
    // in names such as file 10 and change the count.
    auto page = (*index)->withConnection([](const SQLiteConnection& c) {
        return FindQuery(c).find(1, "FILE 1", {}, true, ChildOrder::largestFirst(), 5, 0);
    });
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->count, 1);
    // Ten files lie below the root, so getting 3 shows that the limit cuts the list.
    auto below = (*index)->withConnection([](const SQLiteConnection& c) {
        const std::vector<RawPath> roots{RawPath("/s")};
        return SystemDataIndexQueries(c).descendants(1, roots, NodeKind::file, 3);
    });
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->size(), 3u);
}

TEST(StorageIndexReads, TheCursorReadsBesideTheIndex) {
    test::TempTree tree;
    auto index = StorageIndex::open(RawPath(tree.path("index.sqlite")));
    ASSERT_TRUE(index.has_value());
    (*index)->withConnection([](const SQLiteConnection& connection) { writeNodes(connection, 2000); });
    auto cursor = DuplicateCandidateCursor::open(**index, 1);
    ASSERT_TRUE(cursor.has_value()) << cursor.error().text();

    std::thread finder([&] {
        for (int i = 0; i < 20; ++i) {
            auto page = (*index)->withConnection([](const SQLiteConnection& c) {
                return FindQuery(c).find(1, "file", {}, false, ChildOrder::largestFirst(), 10, 0);
            });
            EXPECT_TRUE(page.has_value());
        }
    });
    size_t candidates = 0;
    while (true) {
        auto batch = (*cursor)->nextBatch(64);
        ASSERT_TRUE(batch.has_value()) << batch.error().text();
        if (batch->empty())
            break;
        EXPECT_EQ(batch->size() % 2, 0u); // pairs of equal size are never split
        candidates += batch->size();
    }
    // The thread borrows the index by reference and has to end before the locals do. The sizes 1
    // to 1000 occur twice each, which makes all 2000 files candidates.
    finder.join();
    EXPECT_EQ(candidates, 2000u);
}

} // namespace
} // namespace brevanto
