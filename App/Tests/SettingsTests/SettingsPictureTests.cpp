// The settings tabs and the onboarding steps as a person sees them, saved for looking
// at (BREVANTO_KEEP_PICTURES=1), and the colours of the captions that warn.

#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Settings/ActivitySettings.h"
#include "Settings/OnboardingView.h"
#include "Settings/SettingsView.h"
#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

/// Whether some pixel of `image` is within `tolerance` of `colour`.
bool shows(const QImage& image, const QColor& colour, int tolerance = 40) {
    // The scan goes row by row and stops at the first match, so a single fitting pixel of
    // antialiased text is enough. An image without pixels gives false, which would also satisfy a
    // caller that expects the colour to be absent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance))
                return true;
    return false;
}

TEST(SettingsPictures, EveryTabAndEveryOnboardingStep) {
    SettingsFixture fixture;
    // A fixed count keeps the pictures the same on machines with different numbers of processors.
    fixture.processorCount = [] { return 4; };
    auto model = fixture.make();
    model->setIndex(fixture.indexOpener->index);
    // The exclusion, the tracked folder, the granted access and the volume are there so that the
    // panes are pictured with content rather than in their empty states.
    model->exclude(RawPath("/home/tester/Videos/Old projects"));
    model->tracking().addFolder(RawPath("/home/tester/Projects"));
    model->setFullDiskAccess(AppModel::FullDiskAccessStatus::granted);
    Volume root = volume("volume:root", "/", {VolumeRole::startupData}, 200'000'000'000);
    root.name = "Debian";
    root.capacity.totalBytes = 500'000'000'000;
    model->setVolumes({root});

    SettingsView settings(*model, SettingsServices{});
    // The loop goes through the view's own tab table, so a tab added there is pictured too. The
    // tab is chosen through the model, which makes the binding between model and view part of what
    // is exercised.
    for (const SettingsView::Tab& tab : SettingsView::tabs) {
        model->setSettingsTab(tab.tab);
        QImage image = Pictures::grab(settings, QStringLiteral("settings-") + QString::fromUtf8(tab.title));
        // The grabbed image is measured in device pixels, so it is divided by its pixel ratio
        // before the comparison: at a ratio of 2, an image of 1200 by 960 stands for a view of 600
        // by 480.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), SettingsView::fixedSize);
    }

    model->setShowOnboarding(true);
    OnboardingView onboarding(*model);
    onboarding.show();
    // The picture is taken before the click, and the last step gets no click, so n steps take n -
    // 1 clicks and the view is still open on its final step afterwards.
    for (int step = 1; step <= OnboardingView::stepCount; ++step) {
        Pictures::grab(onboarding, QStringLiteral("onboarding-%1").arg(step));
        if (step < OnboardingView::stepCount)
            onboarding.continueButton()->click();
    }
    // A Continue button that was disabled on some step would ignore its click and leave the view
    // short of this step, with the same step pictured twice.
    EXPECT_EQ(onboarding.step(), OnboardingView::Step::ready);
}

// The step that asks what to scan: every radio button's circle, chosen or not, stands out
// from the sheet by at least 3 : 1, light and dark.
TEST(SettingsPictures, TheScopeStepsRadioButtonsReadInBothAppearances) {
    SettingsFixture fixture;
    auto model = fixture.make();
    Volume root = volume("volume:root", "/", {VolumeRole::startupData}, 200'000'000'000);
    root.name = "Debian";
    root.capacity.totalBytes = 500'000'000'000;
    Volume data = volume("volume:data", "/srv", {VolumeRole::userVolume}, 90'000'000'000);
    data.name = "Data";
    data.capacity.totalBytes = 250'000'000'000;
    model->setVolumes({root, data});
    model->setShowOnboarding(true);
    // The appearance is set before the view is built, so each round draws from the start in its
    // own colours. The new view also has to be walked to the scope step again.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? fixture.scope.desktop.dark() : fixture.scope.desktop.light();
        OnboardingView onboarding(*model);
        onboarding.show();
        // The walk goes by the step's identity and not by a number of clicks, so steps added or
        // removed before it do not matter.
        while (onboarding.step() != OnboardingView::Step::scope)
            onboarding.continueButton()->click();
        // This has to stop the test, because the loop over the options would check nothing at all
        // if the list were empty.
        ASSERT_GE(onboarding.options().size(), 3u);
        QImage image = Pictures::grab(onboarding, dark ? QStringLiteral("onboarding-scope-dark")
                                                       : QStringLiteral("onboarding-scope-light"));
        for (QAbstractButton* option : onboarding.options()) {
            SCOPED_TRACE(option->text().toStdString());
            // The circle's area is asked for relative to the onboarding view, since that is what
            // the picture shows. The contrast is measured against the surface beside the circle in
            // the same picture, not against a theme colour.
            QRect circle = indicatorArea(*option, onboarding);
            EXPECT_GE(strongestContrast(image, circle, surfaceBeside(image, circle)), 3.0);
        }
    }
}

TEST(SettingsPictures, TheTabIconsFollowADarkToLightSwitch) {
    SettingsFixture fixture;
    auto model = fixture.make();
    // The view is built and grabbed while the desktop is dark, so its icons have had a chance to
    // be drawn in the dark colour. Without that the later check could pass on icons that were
    // drawn for the first time in light.
    fixture.scope.desktop.dark();
    SettingsView settings(*model, SettingsServices{});
    settings.show();
    QColor onDark = Foreground::primary();
    Pictures::grab(settings, QStringLiteral("settings-tabs-dark"));
    fixture.scope.desktop.light();
    QColor onLight = Foreground::primary();
    // If both appearances had nearly the same text colour, icons that kept the old one would pass
    // below, so the test stops here.
    ASSERT_FALSE(near(onDark, onLight, 60)) << "the appearances draw text apart";
    Pictures::grab(settings, QStringLiteral("settings-tabs-light"));
    for (int tab = 0; tab < settings.count(); ++tab) {
        QImage icon = settings.tabIcon(tab).pixmap(14).toImage();
        int drawn = 0;
        // Only pixels with an alpha of at least 160 are compared. Fainter ones are the soft edges
        // of the strokes, whose stored colour is less exact.
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (QColor colour = icon.pixelColor(x, y); colour.alpha() >= 160) {
                    ++drawn;
                    EXPECT_TRUE(near(colour, onLight, 8)) << tab;
                }
        // A blank icon would pass the colour check without a single comparison, so more than ten
        // solid pixels are required.
        EXPECT_GT(drawn, 10) << tab;
    }
}

TEST(SettingsPictures, TheLoginProblemIsRedAndTheApprovalOrange) {
    SettingsFixture fixture;
    fixture.loginItem->current = TrackingModelInterface::LaunchAtLoginStatus::requiresApproval;
    auto model = fixture.make();
    ActivitySettings activity(*model, SettingsServices{});
    // The refusal is set after the pane is built, so it is the click below that meets it and
    // brings up the problem caption, while the approval caption comes from the status set before.
    fixture.loginItem->refusal = "Permission denied";
    activity.openAtLogin()->click();
    activity.resize(600, 900);
    activity.show();
    Pictures::grab(activity, QStringLiteral("activity-login-problem"));
    EXPECT_TRUE(shows(activity.loginProblem()->grab().toImage(), PlatformColor::red.color()));
    EXPECT_TRUE(shows(activity.approvalCaption()->grab().toImage(), PlatformColor::orange.color()));
    // Orange lies fairly near red, so the tolerance drops from the default 40 to 10: a pixel has
    // to be almost exactly red to count here.
    EXPECT_FALSE(shows(activity.approvalCaption()->grab().toImage(), PlatformColor::red.color(), 10));
}

} // namespace
} // namespace brevanto::test
