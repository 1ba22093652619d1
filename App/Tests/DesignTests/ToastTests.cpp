// Toasts on a window: what they show, their close and action buttons, replacement, the
// clicks that must reach the window beside them, and reduced motion.

#include "Design/DiskRing.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/SkeletonRow.h"
#include "Design/StackedBar.h"
#include "Design/StyledButton.h"
#include "Design/ToastOverlay.h"
#include "Design/ToastView.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "TestSupport/FakeClock.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The members are declared in the order they depend on each other: center takes clock, and overlay
// takes center and the host. Each is therefore built after what it uses and destroyed before it,
// so moving a line here can leave the overlay or the center with something not yet built or
// already gone.
struct Window {
    QWidget host;
    QPushButton* below;
    // Countdowns run on this clock and move only when a test calls advance(). Animations run in
    // real time, which is what settle() waits for.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    ToastCenter center{clock};
    ToastOverlay overlay{center, &host};

    Window() {
        host.resize(820, 520);
        auto* layout = new QVBoxLayout(&host);
        // Without margins the button reaches the window's edges, so a click 20 pixels from the
        // corner still lands on it.
        layout->setContentsMargins(0, 0, 0, 0);
        // A control under the whole window, so that any click it gets is one the
        // toast let through.
        below = new QPushButton(QStringLiteral("Below"));
        // A push button's own vertical policy is fixed, which would leave it one line tall in the
        // middle of the window. Expanding makes it fill the height.
        below->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(below);
        host.show();
    }

    // Runs the event loop for the length of an animation plus 150 ms to spare, so that views have
    // arrived or faded out. The fake clock stands still meanwhile, so settling uses up none of a
    // toast's countdown.
    void settle() { QTest::qWait(Motion::easeOutMilliseconds + 150); }
};

// The action's title and the action are separate arguments so that a test can give one without the
// other. Left out, they are an empty optional and an empty function.
Toast toast(QString title, std::optional<QString> actionTitle = std::nullopt,
            std::function<void()> action = {}) {
    Toast t;
    t.kind = Toast::Kind::success;
    t.title = std::move(title);
    t.actionTitle = std::move(actionTitle);
    t.action = std::move(action);
    return t;
}

// Climbs the parents starting from the widget itself, so a widget counts as within itself. Null
// gives false, which covers childAt() finding nothing at a point.
bool within(QWidget* widget, QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor)
            return true;
    return false;
}

TEST(Toasts, TheCloseButtonRemovesTheToastAtOnceAndItsCountdownDoesNothingLater) {
    test::DesktopScope desktop;
    Window window;
    window.center.show(toast(QStringLiteral("Restored 2 items")), 7);
    ToastView* view = window.overlay.currentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->actionButton(), nullptr);
    EXPECT_EQ(view->closeButton()->accessibleName(), QStringLiteral("Dismiss"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->role(), QAccessible::Notification);
    // click() is synchronous and no event loop runs before the two checks, so both the center and
    // the overlay must have dropped the toast by the time it returns.
    view->closeButton()->click();
    EXPECT_FALSE(window.center.current());
    EXPECT_EQ(window.overlay.currentView(), nullptr);
    // Seven seconds is the countdown the toast was shown with, so this reaches the moment it would
    // have ended, now with no toast to remove.
    window.clock->advance(7);
    EXPECT_FALSE(window.center.current());
}

TEST(Toasts, TheActionRunsFirstThenTheToastGoes) {
    test::DesktopScope desktop;
    Window window;
    int ran = 0;
    // Starts false and is set from inside the action, so it ends true only if the action ran while
    // the center still held the toast.
    bool presentWhileRunning = false;
    window.center.show(toast(QStringLiteral("Moved 3 items to the Trash"), QStringLiteral("Undo"),
                             [&] {
                                 ++ran;
                                 presentWhileRunning = window.center.current().has_value();
                             }),
                       10);
    ToastView* view = window.overlay.currentView();
    ASSERT_NE(view->actionButton(), nullptr);
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Undo"));
    view->actionButton()->click();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(presentWhileRunning);
    EXPECT_FALSE(window.center.current());
}

// The action runs before its toast is removed, so by the time of the removal the current toast is
// already the new one. The removal must take away only the toast whose button was clicked, not
// whichever is current.
TEST(Toasts, AnActionThatShowsAnotherToastKeepsTheNewOne) {
    test::DesktopScope desktop;
    Window window;
    window.center.show(toast(QStringLiteral("Moved 3 items to the Trash"), QStringLiteral("Undo"),
                             [&] { window.center.show(toast(QStringLiteral("Restored 3 items")), 7); }),
                       10);
    window.overlay.currentView()->actionButton()->click();
    ASSERT_TRUE(window.center.current());
    EXPECT_EQ(window.center.current()->title, QStringLiteral("Restored 3 items"));
    // Seven seconds ends the new toast's countdown but not the first one's ten, so it is the new
    // toast's own countdown that removes it.
    window.clock->advance(7);
    EXPECT_FALSE(window.center.current());
}

// Both halves are needed for a button. The second toast replaces the first at once, so
// currentView() can be asked without settling.
TEST(Toasts, AnActionTitleWithoutAnActionOrTheReverseShowsNoButton) {
    test::DesktopScope desktop;
    Window window;
    window.center.show(toast(QStringLiteral("A"), QStringLiteral("Undo")), 7);
    EXPECT_EQ(window.overlay.currentView()->actionButton(), nullptr);
    window.center.show(toast(QStringLiteral("B"), std::nullopt, [] {}), 7);
    EXPECT_EQ(window.overlay.currentView()->actionButton(), nullptr);
}

TEST(Toasts, ANewToastReplacesTheOldOneWhichLeaves) {
    test::DesktopScope desktop;
    Window window;
    Toast first = toast(QStringLiteral("First"));
    Toast second = toast(QStringLiteral("Second"));
    window.center.show(first, 10);
    // Lets the first toast finish arriving, so that the two views counted below are one at rest
    // that starts to leave and one that starts to arrive.
    window.settle();
    window.center.show(second, 10);
    EXPECT_EQ(window.overlay.currentView()->toastID(), second.id);
    EXPECT_EQ(window.overlay.views().size(), 2u); // the first one is fading out
    window.settle();
    ASSERT_EQ(window.overlay.views().size(), 1u);
    EXPECT_EQ(window.overlay.views()[0]->toastID(), second.id);
    // The first countdown does not remove the second toast.
    window.clock->advance(9);
    EXPECT_TRUE(window.center.current());
}

// The clicks go to the window's handle in window coordinates, so Qt itself works out which widget
// is under the point. Sent straight to a widget they would skip that search and prove nothing
// about what the toast covers.
TEST(Toasts, OnlyTheToastTakesThePointerAndTheRestOfTheWindowGetsItsClicks) {
    test::DesktopScope desktop;
    Window window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.host));
    int clicks = 0;
    QObject::connect(window.below, &QPushButton::clicked, [&] { ++clicks; });
    QPoint bottomLeft(20, window.host.height() - 20);
    QPoint bottomCentre(window.host.width() / 2, window.host.height() - 30);

    // Taken before there is a toast: it shows that this point belongs to the button, so that a
    // later click missing there can only be the toast's doing.
    QTest::mouseClick(window.host.windowHandle(), Qt::LeftButton, {}, bottomCentre);
    EXPECT_EQ(clicks, 1);

    window.center.show(toast(QStringLiteral("Moved 3 items to the Trash")), 10);
    window.settle();
    ToastView* view = window.overlay.currentView();
    QRect toastRect = view->geometry();
    EXPECT_TRUE(toastRect.contains(bottomCentre));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the 1.
    EXPECT_EQ(toastRect.bottom() + 1, window.host.height() - ToastOverlay::bottomPadding);
    EXPECT_TRUE(within(window.host.childAt(bottomCentre), view));
    EXPECT_EQ(window.host.childAt(bottomLeft), window.below);
    // Just outside the toast, where its shadow falls.
    QPoint shadow(toastRect.center().x(), toastRect.bottom() + 4);
    EXPECT_EQ(window.host.childAt(shadow), window.below);
    QTest::mouseClick(window.host.windowHandle(), Qt::LeftButton, {}, bottomLeft);
    QTest::mouseClick(window.host.windowHandle(), Qt::LeftButton, {}, shadow);
    QTest::mouseClick(window.host.windowHandle(), Qt::LeftButton, {}, bottomCentre);
    // One click from before the toast, then the corner and the shadow. The last click, at the
    // bottom centre, stays with the toast and adds nothing.
    EXPECT_EQ(clicks, 3);
}

TEST(Toasts, TheToastKeepsBetweenItsNarrowestAndWidestWidth) {
    test::DesktopScope desktop;
    Window window;
    window.center.show(toast(QStringLiteral("Done")), 7);
    EXPECT_EQ(window.overlay.currentView()->toastSize().width(), 340);
    // Twelve times 23 characters is 276, far more than one line of a toast 520 wide can hold, so
    // the width reaches its limit and the text has to wrap.
    QString longTitle;
    for (int i = 0; i < 12; ++i)
        longTitle += QStringLiteral("A rather long message. ");
    window.center.show(toast(longTitle, QStringLiteral("Undo"), [] {}), 7);
    QSize size = window.overlay.currentView()->toastSize();
    EXPECT_EQ(size.width(), 520);
    EXPECT_GT(size.height(), 60); // the title wraps instead of being cut
    window.settle();
    test::Pictures::grab(window.host, QStringLiteral("toast-long"));
}

// The search goes through all descendants, so it finds an animation only if its chain of parents
// leads to root. Each one that is running adds 1.
int runningAnimations(QObject& root) {
    int running = 0;
    for (QAbstractAnimation* animation : root.findChildren<QAbstractAnimation*>())
        running += animation->state() == QAbstractAnimation::Running;
    return running;
}

// Works in two halves. First everything is set moving and reduced motion is switched on, which
// must bring each value to its end; then more changes are made with it on, and they must take
// effect without starting an animation.
TEST(Motion, ReducedMotionStopsEveryAnimationAndLaterChangesApplyAtOnce) {
    test::DesktopScope desktop;
    Window window;
    auto* layout = static_cast<QVBoxLayout*>(window.host.layout());
    std::vector<StackSegment> segments = {{"a", "Video", 600, Theme::series[4], false},
                                          {"b", "Audio", 400, Theme::series[6], false}};
    auto* bar = new StackedBar(segments, 1000, ByteUnitStyle::decimal, 12, true);
    auto* ring = new DiskRing(10, 100, 80, 8);
    auto* button = new StyledButton(QStringLiteral("Review"), PrimaryButtonStyle{});
    auto* row = new RowButton();
    auto* skeleton = new SkeletonRow();
    // Adding them to the host's layout makes the host their parent. It deletes them, and
    // runningAnimations() can find their animations beneath it.
    for (QWidget* widget : std::initializer_list<QWidget*>{bar, ring, button, row, skeleton})
        layout->addWidget(widget);
    // Children added to a shown window show on the next turn of the event loop.
    QCoreApplication::processEvents();

    // Hovering "a" dims the other segments, so "b" is the one whose opacity moves.
    bar->hover("a", true);
    ring->setFigures(90, 100);
    for (QWidget* widget : std::initializer_list<QWidget*>{button, row}) {
        // The real pointer is not over these widgets, so the enter event that starts their hover
        // effect is made by hand.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    }
    window.center.show(toast(QStringLiteral("Moved 3 items to the Trash")), 10);
    EXPECT_TRUE(skeleton->isPulsing());
    // The bar, ring, button, row, skeleton and toast have all been set going by now, which makes
    // six.
    EXPECT_GE(runningAnimations(window.host), 6);

    desktop.reduceMotion(true);
    // Checked before any event is processed, so the change of setting has to stop the animations
    // within the call itself.
    EXPECT_EQ(runningAnimations(window.host), 0);
    EXPECT_FALSE(skeleton->isPulsing());
    EXPECT_EQ(skeleton->opacity(), 1.0);
    // 90 of 100: the ring jumps to its target and does not freeze at the fraction it had reached
    // on the way from 0.1.
    EXPECT_DOUBLE_EQ(ring->shownFraction(), 0.9);
    EXPECT_EQ(bar->opacityOf("b"), StackedBar::dimmedOpacity);
    EXPECT_DOUBLE_EQ(row->tintOpacity(), 0.08);

    ring->setFigures(30, 100);
    bar->hover("a", false);
    window.center.show(toast(QStringLiteral("Restored 3 items")), 7);
    EXPECT_EQ(runningAnimations(window.host), 0);
    EXPECT_DOUBLE_EQ(ring->shownFraction(), 0.3);
    EXPECT_EQ(bar->opacityOf("b"), 1.0);
    // The new toast is in place and the old one gone, without waiting.
    QTest::qWait(0);
    // With motion on, a replaced toast would still be fading out here and the count would be 2.
    ASSERT_EQ(window.overlay.views().size(), 1u);
    ToastView* view = window.overlay.currentView();
    EXPECT_EQ(view->geometry().bottom() + 1, window.host.height() - ToastOverlay::bottomPadding);
}

} // namespace
} // namespace brevanto
