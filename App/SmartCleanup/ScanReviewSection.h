#pragma once
// The Cleanup page's review of the bulky developer folders the index recognised in the
// scan on screen (build output, editor caches and extensions, simulator assets): what
// each is, its size, where it is and what to weigh before cleaning it by hand, with a
// button that opens it in the explorer. It moves, ticks and stages nothing.
//
// The rows are built only while the section is open; the list is the application
// model's, in the index's order, and the section starts closed whenever it empties.

#include "StorageDomain/ByteFormatting.h"
#include "StorageIndex/ScanRecommendations.h"

#include <QString>
#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class AnimatedValue;
class AppModel;
class ElidedLine;
class RowButton;
class StyledButton;
class WrappedText;

class ScanReviewSection final : public QWidget {
    Q_OBJECT

public:
    struct Guidance {
        QString title;
        QString advice;
    };
    /// What a kind of folder is called and what to weigh before cleaning it.
    static Guidance guidance(ScanRecommendation::Kind kind);
    /// "From your scan · 3 folders".
    static QString header(std::size_t count);
    /// The size in `style`, after "Partial · " when the scan measured it only in part.
    static QString sizeText(const ScanRecommendation& recommendation, ByteUnitStyle style);
    /// "publisher.name · 3 versions · 1.2 GB included".
    static QString versionsText(const ScanRecommendation::Versions& versions, ByteUnitStyle style);

    explicit ScanReviewSection(AppModel& app, QWidget* parent = nullptr);

    /// One folder's row, while the section is open.
    struct Row {
        ScanRecommendation recommendation;
        QWidget* widget = nullptr;
        WrappedText* title = nullptr;
        WrappedText* size = nullptr;
        StyledButton* inspect = nullptr;
        QWidget* path = nullptr;
        std::vector<WrappedText*> versions;
        WrappedText* advice = nullptr;
    };
    const std::vector<Row>& rows() const { return rows_; }

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    RowButton& disclosure() const { return *disclosure_; }
    QString headerText() const;
    QString noteText() const;

    /// Opens the folder in the explorer's list, when it belongs to the scan on screen.
    void inspect(const ScanRecommendation& recommendation);

private:
    void refresh();
    void rebuild();
    Row makeRow(const ScanRecommendation& recommendation);
    void refreshSizes();

    AppModel& app_;
    bool expanded_ = false;
    RowButton* disclosure_;
    WrappedText* header_;
    QWidget* chevron_;
    AnimatedValue* turn_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    WrappedText* note_;
    std::vector<Row> rows_;
};

} // namespace brevanto
