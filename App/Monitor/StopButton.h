#pragma once
// The last column of the process and port lists: the one control through which a person
// asks to stop a process. Each time it is drawn it shows one of four things, in this
// order: "Force Stop…" once a stop of this very process has been pending five seconds;
// "Stopping…" while one is pending; "Stop…" for the user's own process that the
// terminator would stop now; else a lock whose tooltip says why not. A button only
// raises a request (`MonitorModel::requestStop`); the Monitor page asks for the
// confirmation.
//
// Painted by `StopButtonDelegate`, not a widget per row; the button of the "Stop…" look is
// named "monitor.stop.<pid>" (the cell's `identifierRole`).

#include "Monitor/MonitorModel.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

namespace brevanto {

/// A table model whose rows may hold a stop button: the row each button stops.
class StopRows {
public:
    /// The role of the stop cell's accessibility identifier ("monitor.stop.812"); empty
    /// unless the cell shows "Stop…".
    static constexpr int identifierRole = Qt::UserRole + 40;

    virtual ~StopRows() = default;
    /// The process of table row `row`; null when the row has no stop button.
    virtual const ProcessRow* stopRow(int row) const = 0;
    virtual const MonitorModel& monitor() const = 0;
    virtual MonitorModel& monitor() = 0;
};

struct StopButton {
    enum class Kind { forceStop, stopping, stop, locked };
    struct Look {
        Kind kind = Kind::locked;
        /// The button's title, or the text shown; empty for the lock.
        QString text;
        /// The lock's reason.
        QString tooltip;

        bool operator==(const Look&) const = default;
    };

    /// "monitor.stop.<pid>".
    static QString identifier(std::int32_t pid);
    /// What the cell of `row` shows now. Another user's row is refused without asking the
    /// terminator; the user's own is asked each time.
    static Look look(const MonitorModel& monitor, const ProcessRow& row);
};

class StopButtonDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// The button's height; the text of "Stopping…" is the caption style.
    static constexpr int buttonHeight = 22;
    static constexpr int lockEdge = 14;

    explicit StopButtonDelegate(QObject* parent = nullptr);

    /// Where the button of the look lies in `cell`: its natural width, at the cell's
    /// leading edge, centred down.
    static QRect buttonRect(const StopButton::Look& look, const QRect& cell, const QWidget* widget);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    /// Runs the button of `index` as it shows now.
    static void press(const QModelIndex& index);

    QPersistentModelIndex pressed_;
    QPersistentModelIndex hovered_;
};

} // namespace brevanto
