/*
 * Builds the header and the body of a report sheet into a column layout that the caller owns, and
 * hands back the widgets the sheet still needs. A sheet calls `addHeader` before `addBody`, since
 * each appends to the end of the column. The returned structs hold plain pointers; the widgets
 * belong to their Qt parents.
 */
#include "SystemData/SheetChrome.h"

#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "SystemData/SheetRows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevanto::SheetChrome {

WrappedText* caption(const QString& text, QWidget* parent) {
    return new WrappedText(text, Typography::font(TextStyle::caption), TextColor::secondary(), parent);
}

Header addHeader(QDialog& sheet, QVBoxLayout& column, const QString& title, QWidget* subtitle) {
    Header parts;
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    parts.title = new WrappedText(title, Typography::font(TextStyle::title3, QFont::DemiBold),
                                  TextColor::primary(), &sheet);
    parts.title->setMaximumLines(1);
    titles->addWidget(parts.title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    parts.done = SheetLook::button(QStringLiteral("Done"), &sheet, true);
    header->addWidget(parts.done, 0, Qt::AlignVCenter);
    QObject::connect(parts.done, &QPushButton::clicked, &sheet, &QDialog::accept);
    // The nested layouts have no parent until this call, which also places `subtitle` under the
    // column's widget.
    column.addLayout(header);
    column.addWidget(new Divider(&sheet));
    return parts;
}

Body addBody(QDialog& sheet, QVBoxLayout& column, const std::string& symbol, const QString& placeholderTitle,
             const QString& detail, const QString& listName) {
    Body parts;
    parts.stack = new QStackedWidget(&sheet);
    parts.placeholder = new EmptyState(symbol, placeholderTitle, detail, nullptr, parts.stack);
    parts.stack->addWidget(parts.placeholder);
    // The placeholder was added first and so is the current page until the sheet switches. With an
    // empty name `list` stays null and the sheet adds its own second page.
    if (!listName.isEmpty()) {
        parts.list = new SheetRowsView(parts.stack);
        parts.list->setObjectName(listName);
        parts.list->setFrameShape(QFrame::NoFrame);
        parts.stack->addWidget(parts.list);
    }
    column.addWidget(parts.stack, 1);
    return parts;
}

} // namespace brevanto::SheetChrome
