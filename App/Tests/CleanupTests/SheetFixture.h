#pragma once
// The cleanup views over a real cleanup model in a temporary home (CleanupHome) and an
// application model over the usual fakes for the unit style, the page and the settings
// tab; texts in US English and the desktop light and still. Receipts a test writes by
// hand reach the sheet as a job's result.

#include "Cleanup/CleanupSheet.h"
#include "Cleanup/ReceiptView.h"
#include "Cleanup/ReviewList.h"
#include "CleanupHome.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

namespace brevanto::test {

struct SheetFixture : CleanupHome {
    ViewTestScope scope;
    AppModelFixture application;
    std::unique_ptr<AppModel> app = application.make();
    int settingsOpened = 0;
    /// The times the sheet used the application's way out.
    int quits = 0;
    std::unique_ptr<CleanupSheet> sheet;

    SheetFixture() = default;
    ~SheetFixture() { sheet.reset(); }

    /// The model (moving allowed unless `safeMode`) and its sheet, laid out at the sheet's
    /// first size.
    CleanupSheet& makeSheet(bool safeMode = false) {
        make(safeMode);
        sheet = std::make_unique<CleanupSheet>(
            *app, *model, [this] { ++settingsOpened; }, [this] { ++quits; });
        sheet->resize(CleanupSheet::firstSize);
        return *sheet;
    }

    /// Every job ends at once with `receipt` (its plan taken from the job's own).
    void endJobsWith(CleanupReceipt receipt) {
        seams.runJob = [receipt](const CleanupExecutor&, const CleanupPlan& plan, const CleanupConfirmation&,
                                 const ScanCancellation&, const CleanupExecutor::Progress&) {
            CleanupReceipt ended = receipt;
            ended.plan = plan;
            return CleanupModel::JobResult(ended);
        };
    }

    /// Reviews `paths`, confirms and waits for the receipt.
    bool finishedWith(std::vector<std::string> paths) {
        reviewed(std::move(paths));
        return confirmed() && model->session() && model->session()->receipt;
    }

    /// The texts of the rows of `view`'s list, in order.
    static std::vector<QString> rowTexts(const QAbstractItemView& view) {
        std::vector<QString> texts;
        const QAbstractItemModel& rows = *view.model();
        for (int row = 0; row < rows.rowCount(); ++row)
            texts.push_back(rows.index(row, 0).data().toString());
        return texts;
    }

    static QStringList texts(const std::vector<WrappedText*>& lines) {
        QStringList shown;
        for (const WrappedText* line : lines)
            shown.push_back(line->text());
        return shown;
    }

    /// Presses `key` on the sheet's current keyboard focus, as a person would.
    void press(Qt::Key key) {
        QWidget* target = sheet->focusWidget() ? sheet->focusWidget() : sheet.get();
        QTest::keyClick(target, key);
    }
};

/// An entry of a receipt made by hand: item `id` at `path`, with `outcome`.
inline CleanupReceipt::Entry entry(std::int64_t id, const std::string& path,
                                   std::optional<ItemOutcome> outcome,
                                   std::vector<RestoreOutcome> restores = {}) {
    CleanupReceipt::Entry made;
    made.item.id = id;
    made.item.location.root = RawPath("/");
    std::string rest = path.substr(1);
    for (size_t start = 0; start <= rest.size();) {
        const size_t slash = rest.find('/', start);
        made.item.location.components.push_back(rest.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    made.item.expected.identity = FileIdentity{1, static_cast<std::uint64_t>(id) + 1};
    made.item.measuredBytes = 4'000;
    made.item.measurementComplete = true;
    made.outcome = std::move(outcome);
    made.restores = std::move(restores);
    return made;
}

inline ItemOutcome movedTo(const std::string& trashName) {
    return ItemOutcome{
        ItemOutcome::MovedToTrash{RawPath("/home/tester/.local/share/Trash/files"), {}, trashName}};
}

} // namespace brevanto::test
