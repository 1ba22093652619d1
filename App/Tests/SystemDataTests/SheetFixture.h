#pragma once
// What the tests of the System Data sheets share: an application model over fakes, the
// System Data page model over a fake machine, US English and a light, still desktop;
// and the texts a sheet's rows show.

#include "DesignTests/Pictures.h"
#include "SystemData/SheetRows.h"
#include "SystemData/SystemDataModel.h"
#include "SystemDataFixture.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/ViewTestScope.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace brevanto::test {

struct SheetTest : SystemDataFixture {
    ViewTestScope scope;
    AppModelFixture app;
    std::unique_ptr<AppModel> model = app.make();
    std::unique_ptr<SystemDataModel> systemData = make();

    /// Publishes a report made from `shape` on scan `scanID`, as a refresh does.
    void publish(SystemDataReport shape, std::int64_t scanID = 1) {
        system->shape = std::move(shape);
        storeScan(scanID);
        EXPECT_TRUE(refresh(*systemData));
    }
};

/// The texts of `rows` as shown, one entry per row: its lines joined by " | ", a
/// heading marked "# ", a disclosure row "> " and its open rows indented by "  ".
inline QStringList shownRows(const SheetRowsModel& rows) {
    QStringList texts;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex index = rows.index(i);
        const SheetRow& row = *rows.row(index);
        QStringList lines;
        for (const SheetLine& line : row.lines)
            lines << (line.trailing.isEmpty() ? line.text
                                              : line.text + QStringLiteral(" [") + line.trailing + "]");
        QString prefix = QString(rows.depth(index) * 2, QLatin1Char(' '));
        if (row.kind == SheetRow::Kind::heading)
            prefix += QStringLiteral("# ");
        else if (row.kind == SheetRow::Kind::disclosure)
            prefix += QStringLiteral("> ");
        texts << prefix + lines.join(QStringLiteral(" | "));
    }
    return texts;
}

/// Grabs `sheet` once its lists have laid out their rows, which they do on the next turn
/// of the event loop.
inline QImage picture(QWidget& sheet, const QString& name) {
    QCoreApplication::processEvents();
    return Pictures::grab(sheet, name);
}

inline QStringList shownRows(const std::vector<SheetRow>& content) {
    SheetRowsModel rows;
    rows.setRows(content);
    return shownRows(rows);
}

} // namespace brevanto::test
