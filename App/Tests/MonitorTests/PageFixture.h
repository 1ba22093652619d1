#pragma once
// The Monitor page (or the tray's panel) over an application model of fakes and a monitor
// model of the fixture's, in U.S. English and the light appearance, with the ways a
// person reaches its controls: the stop button of a row, the stop dialog's buttons.

#include "Monitor/MonitorView.h"
#include "Monitor/PortList.h"
#include "Monitor/PortTableModel.h"
#include "Monitor/ProcessList.h"
#include "Monitor/ProcessTableModel.h"
#include "Monitor/StopButton.h"
#include "MonitorFixture.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace brevanto::test {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override { model = app.make(); }

    std::unique_ptr<MonitorView> page(QSize size = {1100, 900}) {
        if (!monitors.monitor)
            monitors.make();
        auto view = std::make_unique<MonitorView>(*model, *monitors.monitor);
        view->resize(size);
        return view;
    }
    MonitorModel& monitor() const { return *monitors.monitor; }

    /// The cell of `pid`'s stop button in a table of stop rows; invalid when not listed.
    static QModelIndex stopCell(QTableView& table, std::int32_t pid) {
        auto* rows = dynamic_cast<StopRows*>(table.model());
        for (int row = 0; row < table.model()->rowCount(); ++row) {
            const ProcessRow* shown = rows->stopRow(row);
            if (shown && shown->identity.pid == pid)
                return table.model()->index(row, table.model()->columnCount() - 1);
        }
        return {};
    }
    /// What the stop cell of `pid` shows now.
    static StopButton::Look stopLook(QTableView& table, std::int32_t pid) {
        QModelIndex cell = stopCell(table, pid);
        if (!cell.isValid())
            return {};
        auto* rows = dynamic_cast<StopRows*>(table.model());
        return StopButton::look(rows->monitor(), *rows->stopRow(cell.row()));
    }
    /// Clicks the stop button of `pid` where a person would; false when it has none.
    static bool clickStop(QTableView& table, std::int32_t pid) {
        QModelIndex cell = stopCell(table, pid);
        if (!cell.isValid())
            return false;
        StopButton::Look look = stopLook(table, pid);
        if (look.kind != StopButton::Kind::stop && look.kind != StopButton::Kind::forceStop)
            return false;
        table.scrollTo(cell);
        QRect button = StopButtonDelegate::buttonRect(look, table.visualRect(cell), &table);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, button.center());
        return true;
    }
    /// The dialog's button that stops, found by its name.
    static QAbstractButton* confirmButton(MonitorView& view) {
        return view.stopDialog()
                   ? view.stopDialog()->findChild<QAbstractButton*>(QStringLiteral("monitor.confirmStop"))
                   : nullptr;
    }

    ViewTestScope scope;
    EnglishTexts english;
    AppModelFixture app;
    std::unique_ptr<AppModel> model;
    MonitorFixture monitors;
};

} // namespace brevanto::test
