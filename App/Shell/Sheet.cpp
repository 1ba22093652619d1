#include "Shell/Sheet.h"

#include "Design/Theme.h"
#include "Shell/ViewContext.h"

#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

namespace {

/// The window behind a sheet, dimmed; it takes the clicks meant for the page.
class Scrim final : public QWidget {
public:
    explicit Scrim(QWidget* window)
        : QWidget(window) {
        setObjectName(QStringLiteral("sheet.scrim"));
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::scrim.color());
    }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
};

/// The edge of the sheet, inside which its content lies.
constexpr int edge = 1;

} // namespace

SheetDialog::SheetDialog(QWidget* window, std::function<bool()> dismissible, std::function<void()> dismissed)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
    , window_(window)
    , dismissible_(std::move(dismissible))
    , dismissed_(std::move(dismissed)) {
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("sheet"));
    if (window_)
        window_->installEventFilter(this);
}

SheetDialog::~SheetDialog() {
    delete scrim_;
}

void SheetDialog::reject() {
    if (dismissible_ && !dismissible_())
        return;
    QDialog::reject();
    if (dismissed_)
        dismissed_();
}

namespace {

/// The top of the window's content, below its menus and toolbar.
const QWidget& contentOf(const QWidget& window) {
    if (const auto* main = qobject_cast<const QMainWindow*>(&window); main && main->centralWidget())
        return *main->centralWidget();
    return window;
}

} // namespace

QPoint SheetDialog::placement(const QWidget& window, QSize sheet) {
    QPoint top = contentOf(window).mapToGlobal(QPoint(0, 0));
    QPoint left = window.mapToGlobal(QPoint(0, 0));
    return {left.x() + (window.width() - sheet.width()) / 2, top.y()};
}

QSize SheetDialog::room(const QWidget& window) {
    const int top = contentOf(window).mapTo(&window, QPoint(0, 0)).y();
    return {window.width(), std::max(0, window.height() - top)};
}

void SheetDialog::place() {
    if (!window_)
        return;
    // What its content asks for: a layout of wrapping texts reports only the height its
    // width needs at the least.
    QSize wanted = sizeHint();
    if (QLayout* content = layout(); content && content->count() > 0)
        if (QWidget* view = content->itemAt(0)->widget())
            wanted = wanted.expandedTo(view->sizeHint() + QSize(2 * edge, 2 * edge));
    const QSize fitted = wanted.boundedTo(room(*window_)).expandedTo(minimumSizeHint());
    if (fitted != size())
        resize(fitted);
    move(placement(*window_, size()));
    if (scrim_) {
        scrim_->setGeometry(window_->rect());
        scrim_->raise();
    }
}

void SheetDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::card.color());
    painter.setPen(QPen(Theme::sheetEdge.color(), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SheetDialog::showEvent(QShowEvent* event) {
    if (window_ && !scrim_) {
        scrim_ = new Scrim(window_);
        scrim_->show();
    }
    place();
    QDialog::showEvent(event);
}

void SheetDialog::hideEvent(QHideEvent* event) {
    delete scrim_;
    QDialog::hideEvent(event);
}

bool SheetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QDialog::eventFilter(watched, event);
}

SheetPresenter::SheetPresenter(QWidget* window, ViewContext& context, ViewFactory content, Rules rules)
    : QObject(window)
    , window_(window)
    , context_(context)
    , content_(std::move(content))
    , rules_(std::move(rules)) {}

SheetPresenter::~SheetPresenter() {
    delete dialog_;
}

void SheetPresenter::sync() {
    bool wanted = content_ && rules_.presented() && window_->isVisible();
    if (wanted && !dialog_) {
        QPointer<SheetPresenter> self(this);
        dialog_ = new SheetDialog(window_, rules_.dismissible, [self] {
            if (!self)
                return;
            self->rules_.dismissed();
            self->sync();
        });
        auto* layout = new QVBoxLayout(dialog_);
        layout->setContentsMargins(edge, edge, edge, edge);
        QWidget* view = content_(context_);
        if (view)
            layout->addWidget(view);
        // The window under the sheet takes no key while it is up, File › Quit's neither,
        // though it may have the focus: Ctrl+Q quits from every window all the same. A view
        // that answers it itself (asking first while something runs) keeps it.
        const QKeySequence quitKeys(Qt::CTRL | Qt::Key_Q);
        const QList<QShortcut*> own = view ? view->findChildren<QShortcut*>() : QList<QShortcut*>{};
        if (std::none_of(own.begin(), own.end(), [&](const QShortcut* s) { return s->key() == quitKeys; })) {
            auto* quit = new QShortcut(quitKeys, dialog_, nullptr, nullptr, Qt::ApplicationShortcut);
            connect(quit, &QShortcut::activated, dialog_, [self] {
                if (self)
                    self->context_.quit();
            });
        }
        dialog_->adjustSize();
        dialog_->open();
    } else if (dialog_ && (!wanted || dialog_->isHidden())) {
        // Closed by the model, or by the user a moment ago: the sheet and its view go.
        SheetDialog* closing = dialog_;
        dialog_ = nullptr;
        closing->hide();
        closing->deleteLater();
        // The user closed it but the model still asks for it: open it anew.
        if (wanted)
            sync();
    }
}

} // namespace brevanto
