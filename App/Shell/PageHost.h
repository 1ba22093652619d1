#pragma once
// The page area of the main window: the view of the page on screen, built from the
// page's factory when the page is shown and deleted when another is, so that a page's
// own view state (selection, sort order, expanded rows) starts afresh on every visit.
// What must outlive a visit lives in the page models. A page with no view yet shows a
// placeholder naming it. The page's toolbar items go with it.

#include "Model/Page.h"
#include "Shell/ShellViews.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class PageHost final : public QWidget {
    Q_OBJECT

public:
    /// "This page is not part of this build yet."
    static const QString placeholderMessage;
    /// What stands in for `page`'s view: its symbol, its title and `placeholderMessage`.
    /// It keeps its own height; place it in the middle of the page area.
    static QWidget* placeholder(Page page, QWidget* parent);

    /// Shows `context.model().page()` now and follows it; the pages' toolbar groups are
    /// placed in `toolbarSlot`'s layout.
    PageHost(ViewContext& context, std::map<Page, ViewFactory> views, QWidget* toolbarSlot,
             QWidget* parent = nullptr);

    /// The view on screen, a placeholder included.
    QWidget* currentView() const { return view_; }
    /// The page that view shows.
    Page currentPage() const { return shown_; }
    /// The title the view gives itself, else the page's name; and the view's subtitle.
    QString currentTitle() const;
    QString currentSubtitle() const;

signals:
    /// Another page is shown, or the one shown renamed itself.
    void titleChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(Page page);

    ViewContext& context_;
    std::map<Page, ViewFactory> views_;
    QPointer<QWidget> toolbarSlot_;
    QVBoxLayout* layout_;
    QPointer<QWidget> view_;
    QPointer<QWidget> toolbar_;
    Page shown_ = Page::overview;
};

} // namespace brevanto
