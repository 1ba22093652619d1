/*
 * Builds a scrolling column of sections for a settings pane and the small widgets that fill it.
 * All sections sit in one vertical layout, and each insertion goes through the finished_ flag:
 * before finish() it goes to the end, afterwards just above the closing stretch. The static
 * helpers keep no state; selectableValue() sets the expanding size policy that valueRow() looks
 * for.
 */
#include "Settings/SettingsForm.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace brevanto {

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    sections_ = new QVBoxLayout(content);
    sections_->setContentsMargins(20, 16, 20, 16);
    sections_->setSpacing(6);
    // The layout is in place before the content is handed over, as QScrollArea requires; the
    // scroll area then owns the content.
    setWidget(content);
}

// The closing stretch of a finished form does not count as content. With one section without a
// footer and the stretch, count is 2, so the gap goes in at index 1 and the new group at index 2,
// with the stretch still last.
QVBoxLayout* SettingsForm::addSection(const QString& header, const QString& footer,
                                      WrappedText** footerText) {
    // The first section has nothing above it to keep apart from.
    if (sections_->count() > (finished_ ? 1 : 0))
        sections_->insertSpacing(finished_ ? sections_->count() - 1 : -1, 12);
    auto* group = new QGroupBox(header);
    auto* rows = new QVBoxLayout(group);
    rows->setSpacing(8);
    append(group);
    WrappedText* text = nullptr;
    if (!footer.isEmpty()) {
        text = caption(footer, TextColor::secondary());
        text->setObjectName(QStringLiteral("footer"));
        append(text);
    }
    // Written without a footer too, so the caller's pointer is never left unset.
    if (footerText)
        *footerText = text;
    return rows;
}

void SettingsForm::append(QWidget* widget) {
    sections_->insertWidget(finished_ ? sections_->count() - 1 : -1, widget);
}

// A second call must not add another stretch, as the insert positions allow for exactly one item
// at the end.
void SettingsForm::finish() {
    if (finished_)
        return;
    sections_->addStretch(1);
    finished_ = true;
}

WrappedText* SettingsForm::caption(const QString& text, TextColor color, QWidget* parent) {
    return new WrappedText(text, Typography::font(TextStyle::caption), color, parent);
}

QWidget* SettingsForm::valueRow(const QString& label, QWidget* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    layout->addWidget(name);
    // A value that grows (a path) takes the room the label leaves, so it wraps only when
    // it is longer than that; a control keeps its own width at the trailing edge.
    bool grows = value->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    if (!grows)
        layout->addStretch(1);
    layout->addWidget(value, grows ? 1 : 0);
    name->setBuddy(value);
    row->setAccessibleName(label);
    return row;
}

void SettingsForm::clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // Deleting a layout item leaves its widget alive, so the row is hidden and detached at
            // once and deleted later from the event loop.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        delete item;
    }
}

QPushButton* SettingsForm::destructiveButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, PlatformColor::red.color());
    button->setPalette(palette);
    return button;
}

QLabel* SettingsForm::selectableValue(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain text keeps a value such as a path containing "<b>" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace brevanto
