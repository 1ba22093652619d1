#pragma once
// The explorer's reads over a tree of nodes the test lays out. Every read is answered
// from the nodes as they stand when it is asked, by a queued call as the real index
// answers; while `holding` is set the answers wait until the test releases them, one by
// one in any order. A read named in `failing` fails with that error. Every read is
// logged with its arguments.

#include "Explorer/ExplorerIndex.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

class FakeExplorerIndex final : public ExplorerIndex {
public:
    /// One read and what it was asked with.
    struct Call {
        std::string operation{};
        int64_t scanID = 0;
        int64_t nodeID = 0; // the node, parent or folder asked about
        std::vector<int64_t> parentIDs{};
        std::string query{};
        FindFilter filter{};
        ChildOrder order{};
        bool includeHidden = false;
        int64_t limit = 0;
        int64_t offset = 0;
        std::optional<int64_t> after{}; // the row a page of matches continues after
        std::optional<int64_t> under{};
        Date date{}; // the histogram's now, the untouched files' cut-off
        Cancellation cancellation{};
    };

    /// The nodes of every scan.
    std::vector<FileNode> nodes;
    bool holding = false;
    /// Reads by operation name ("children", "find", ...) that fail with the error.
    std::map<std::string, IndexQueryError> failing;
    std::vector<Call> calls;

    FakeExplorerIndex();
    ~FakeExplorerIndex() override;

    /// The reads of one operation, in the order they were made.
    std::vector<Call> callsOf(const std::string& operation) const;
    int countOf(const std::string& operation) const { return static_cast<int>(callsOf(operation).size()); }
    /// Forgets the log.
    void resetCalls() { calls.clear(); }

    size_t heldCount() const { return held_.size(); }
    /// The operation of the `index`-th held read.
    std::string heldOperation(size_t index) const { return held_.at(index).operation; }
    /// Answers the `index`-th held read (0 the oldest) and no other.
    void release(size_t index);
    /// Answers every held read, oldest first.
    void releaseAll();

    QFuture<Result<NodeList>> rootNodes(int64_t scanID) override;
    QFuture<Result<NodeList>> ancestors(int64_t scanID, int64_t nodeID) override;
    QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t nodeID) override;
    QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, ChildOrder order, bool includeHidden,
                                       int64_t limit, int64_t offset, Cancellation cancellation) override;
    QFuture<Result<int64_t>> childCount(int64_t scanID, int64_t parentID, bool includeHidden) override;
    QFuture<Result<HiddenChildrenTotal>> hiddenChildrenTotal(int64_t scanID, int64_t parentID) override;
    QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric, bool includeHidden,
                    int64_t limitPerParent) override;
    QFuture<Result<FindPage>> find(int64_t scanID, std::string query, FindFilter filter, bool includeHidden,
                                   ChildOrder order, int64_t limit, int64_t offset,
                                   Cancellation cancellation) override;
    QFuture<Result<NodeList>> findAfter(int64_t scanID, std::string query, FindFilter filter,
                                        bool includeHidden, ChildOrder order, int64_t limit, int64_t after,
                                        int64_t offset, Cancellation cancellation) override;
    QFuture<std::unordered_map<int64_t, std::string>> parentLocations(int64_t scanID, NodeList rows,
                                                                      Cancellation cancellation) override;
    QFuture<Result<NodeList>> largestFiles(int64_t scanID, SizeMetric metric, bool includeHidden,
                                           int64_t limit, Cancellation cancellation) override;
    QFuture<Result<NodeList>> largestDirectories(int64_t scanID, int64_t limit, int64_t offset) override;
    /// Counts only `totalBytes`: the allocated bytes of the files in the scope.
    QFuture<Result<AgeHistogram>> ageHistogram(int64_t scanID, std::optional<int64_t> under, Date now,
                                               AgeHistogram::Calendar calendar,
                                               Cancellation cancellation) override;
    QFuture<Result<NodeList>> largeUntouchedFiles(int64_t scanID, Date olderThan, int64_t minimumBytes,
                                                  int64_t limit) override;

    /// The node's path: the root's name and each name below it.
    std::optional<RawPath> pathOf(int64_t scanID, int64_t nodeID) const;

private:
    struct Held {
        std::string operation;
        std::function<void()> deliver;
    };

    template <class T>
    QFuture<T> answer(Call call, std::function<T()> compute);
    template <class T>
    QFuture<Result<T>> answerOrFail(Call call, std::function<T()> compute);

    const FileNode* node(int64_t scanID, int64_t nodeID) const;
    bool inSubtree(const FileNode& node, int64_t folderID) const;
    bool hiddenOnTheWay(const FileNode& node) const;
    NodeList sorted(NodeList list, const ChildOrder& order) const;
    static Call findCall(int64_t scanID, const std::string& query, const FindFilter& filter,
                         bool includeHidden, const ChildOrder& order, int64_t limit, int64_t offset,
                         const Cancellation& cancellation);
    /// Every match of a find, in its order.
    NodeList matches(int64_t scanID, const std::string& query, const FindFilter& filter, bool includeHidden,
                     const ChildOrder& order) const;

    QObject context_; // the queued answers go through its thread
    std::vector<Held> held_;
};

} // namespace brevanto::test
