#pragma once
// The navigation bar's "Search filters" button and the form it opens: where to search,
// names or whole paths, the kind of item, an extension, a size range on disk and a range
// of modification dates. Every control writes one field of the explorer's find filter
// through the model's setter, which schedules the search; the form runs no query and
// keeps nothing once it closes, so each opening starts its size fields afresh.

#include "Explorer/ExplorerModel.h"
#include "Explorer/SymbolButton.h"

#include <QDate>
#include <QFrame>
#include <QPointer>
#include <optional>

class QCheckBox;
class QFormLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace brevanto {

class AppModel;
class SizeCriterion;
class WrappedText;

/// The form, a popup under the button.
class FindControlsPopup final : public QFrame {
    Q_OBJECT

public:
    static constexpr int popupWidth = 350;
    static constexpr int inset = 16;
    static constexpr int partSpacing = 12;
    static inline const QString minimumExceedsText = QStringLiteral("Minimum exceeds maximum");

    FindControlsPopup(AppModel& app, QWidget* parent = nullptr);

    QPushButton* resetButton() const { return reset_; }
    QPushButton* doneButton() const { return done_; }
    QComboBox* scopeMenu() const { return scope_; }
    QComboBox* matchMenu() const { return match_; }
    /// Null while the explorer lists files only.
    QComboBox* kindMenu() const { return kind_; }
    QLineEdit* extensionField() const { return extension_; }
    SizeCriterion* minimumCriterion() const { return minimum_; }
    SizeCriterion* maximumCriterion() const { return maximum_; }
    WrappedText* rangeWarning() const { return warning_; }
    QCheckBox* sinceToggle() const { return sinceToggle_; }
    QDateEdit* sinceDate() const { return sinceDate_; }
    QCheckBox* untilToggle() const { return untilToggle_; }
    QDateEdit* untilDate() const { return untilDate_; }

    /// Reads the filter again into every control.
    void refresh();

signals:
    void doneRequested();
    /// The form went away, by "Done", the button or a click elsewhere.
    void hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void edit(const std::function<void(FindFilter&)>& change);
    void dateRow(QFormLayout* form, const QString& title, std::optional<Date> FindFilter::*field,
                 QCheckBox*& toggle, QDateEdit*& picker);

    AppModel& app_;
    ExplorerModel& explorer_;
    bool syncing_ = false;
    QPushButton* reset_ = nullptr;
    QPushButton* done_ = nullptr;
    QComboBox* scope_ = nullptr;
    QComboBox* match_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* extension_ = nullptr;
    SizeCriterion* minimum_ = nullptr;
    SizeCriterion* maximum_ = nullptr;
    WrappedText* warning_ = nullptr;
    QCheckBox* sinceToggle_ = nullptr;
    QDateEdit* sinceDate_ = nullptr;
    QCheckBox* untilToggle_ = nullptr;
    QDateEdit* untilDate_ = nullptr;
};

class FindControls final : public SymbolButton {
    Q_OBJECT

public:
    static constexpr const char* emptySymbol = "line.3.horizontal.decrease.circle";
    static constexpr const char* filledSymbol = "line.3.horizontal.decrease.circle.fill";

    /// The outline symbol for the empty filter, the filled one otherwise.
    static const char* symbol(const FindFilter& filter) {
        return filter == FindFilter{} ? emptySymbol : filledSymbol;
    }
    /// The start of `day` in the local time zone.
    static Date startOfDay(QDate day);
    /// The local calendar day of `date`.
    static QDate day(Date date);

    explicit FindControls(AppModel& app, QWidget* parent = nullptr);

    bool shown() const { return popup_ != nullptr; }
    void setShown(bool shown);
    /// The open form; null while closed.
    FindControlsPopup* popup() const { return popup_; }
    const char* shownSymbol() const { return symbol_; }

private:
    void refreshIcon();

    AppModel& app_;
    ExplorerModel& explorer_;
    QPointer<FindControlsPopup> popup_;
    const char* symbol_ = emptySymbol;
};

} // namespace brevanto
