#pragma once
// The grouped form every settings pane is laid out as: sections one below the other,
// each a group box with an optional header, its rows, and an optional footer below it
// in the caption style. The pane scrolls when it is taller than the window.

#include "Design/Theme.h"

#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

class QLabel;
class QPushButton;

namespace brevanto {

class WrappedText;

class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    /// A new section at the bottom (above the end of a finished form); its rows go into
    /// the returned layout. `footerText`, when given, receives the footer's line (null
    /// without a footer), for a pane whose footer follows its state.
    QVBoxLayout* addSection(const QString& header, const QString& footer = {},
                            WrappedText** footerText = nullptr);
    /// Ends the form: the sections keep to the top. Sections added later still go below
    /// the others, so one pane may append its sections to another's form.
    void finish();

    /// A caption line: caption font in `color`, wrapping.
    static WrappedText* caption(const QString& text, TextColor color, QWidget* parent = nullptr);
    /// A row of `label` on the leading side and `value` on the trailing one.
    static QWidget* valueRow(const QString& label, QWidget* value, QWidget* parent = nullptr);
    /// Takes every row out of `rows`; a row goes once the event that changed the list
    /// returns, as its own button may have sent it.
    static void clearRows(QVBoxLayout* rows);
    /// A button whose action destroys something, its title in red.
    static QPushButton* destructiveButton(const QString& title, QWidget* parent = nullptr);
    /// A value text the user can select and copy.
    static QLabel* selectableValue(const QString& text, QWidget* parent = nullptr);

private:
    /// Adds at the bottom, before the end once the form is finished.
    void append(QWidget* widget);

    QVBoxLayout* sections_;
    bool finished_ = false;
};

} // namespace brevanto
