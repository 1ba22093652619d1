/*
 * Runs the five-step introduction that ends in a first scan. The state is the current step and the
 * chosen scan target; goTo() and setChoice() change them and then call refresh(), which derives
 * pages, footer buttons and texts from that state and the model. Model signals lead to the same
 * place, with showOptions() first rebuilding the radio buttons when volumes, folders or units
 * change. Both ways out, Skip and Start Scan, pass through finish(), which may delete the view, so
 * anything needed afterwards is copied to locals beforehand.
 */
#include "Settings/OnboardingView.h"

#include "Design/Icons.h"
#include "Design/StatRow.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Settings/SettingsTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace brevanto {
namespace {

// Plain text format matters because volume names and paths end up in such labels: a name
// containing markup is shown as it is and not interpreted.
QLabel* text(const QString& content, QFont font, bool secondary = false) {
    auto* label = new QLabel(content);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* title(const QString& content) {
    return text(content, Typography::font(TextStyle::title, QFont::DemiBold));
}

/// A symbol followed by a text.
QWidget* symbolLabel(const std::string& symbol, const QString& content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QFont font = Typography::font(TextStyle::body);
    layout->addWidget(new SymbolImage(symbol, Icons::edge(font), TextColor::role(Theme::accent)), 0,
                      Qt::AlignTop);
    layout->addWidget(text(content, font), 1);
    return row;
}

// Returns the page and hands its layout out through the pointer, which is set before returning, so
// callers may pass it uninitialised. The page has no parent until the step stack adopts it.
QWidget* stepPage(int spacing, QVBoxLayout** content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    *content = layout;
    return page;
}

QVBoxLayout* labelStack(const std::vector<std::pair<std::string, const QString>>& labels) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(10);
    for (const auto& [symbol, content] : labels)
        stack->addWidget(symbolLabel(symbol, content));
    return stack;
}

} // namespace

// Maps a permission status to what the access step and the ready step show. Granted and denied use
// one text for both places; for unknown the step's text and the shorter row's summary come from
// separate entries.
OnboardingView::AccessLook OnboardingView::accessLook(AppModel::FullDiskAccessStatus status) {
    switch (status) {
    case AppModel::FullDiskAccessStatus::granted: {
        QString text = QStringLiteral("Granted \u2014 protected folders will be included");
        return {text, "checkmark.circle.fill", TextColor::role(PlatformColor::green), text};
    }
    case AppModel::FullDiskAccessStatus::denied: {
        QString text = QStringLiteral("Not granted \u2014 protected folders will be listed as not readable");
        return {text, "lock.circle", TextColor::secondary(), text};
    }
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case AppModel::FullDiskAccessStatus::unknown:
        break;
    }
    return {SettingsTexts::accessUnknown.shown(), "lock.circle", TextColor::secondary(),
            SettingsTexts::accessSummary.shown()};
}

// The used size is asked for only when the capacity is known. A volume named Data without one
// reads "Data — capacity unknown" instead of showing a made-up figure.
QString OnboardingView::volumeOption(const Volume& volume, ByteUnitStyle style) {
    if (!volume.capacity.isKnown)
        return QString::fromStdString(volume.name) + QStringLiteral(" \u2014 capacity unknown");
    int64_t used = volume.capacity.usedBytes();
    return QString::fromStdString(volume.name) + QStringLiteral(" \u2014 ") +
           QString::fromStdString(ByteFormatting::string(used, style)) + QStringLiteral(" used");
}

// A target that is not a volume must hold a folder path, since that pointer is dereferenced
// without a test. A volume named Data mounted at /mnt/data reads "Data (/mnt/data)".
QString OnboardingView::scopeText(const ScanTarget& target) {
    if (const Volume* volume = target.volumeValue())
        return QString::fromStdString(volume->name) + QStringLiteral(" (") +
               QString::fromStdString(volume->mountPath.displayString()) + QStringLiteral(")");
    const RawPath& folder = *target.folderPath();
    return QString::fromStdString(DisplayName::render(folder.lastComponent())) + QStringLiteral(" (") +
           QString::fromStdString(folder.displayString()) + QStringLiteral(")");
}

OnboardingView::OnboardingView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("onboarding"));
    setFixedSize(fixedSize);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    steps_ = new QStackedWidget;
    // The pages must be added in the order of the Step values, because refresh() uses the step's
    // number as the index in the stack: 0 shows the welcome page. The calls also create the
    // widgets that showOptions() and refresh() write to, so they come before both.
    steps_->addWidget(welcomeStep());
    steps_->addWidget(privacyStep());
    steps_->addWidget(accessStep());
    steps_->addWidget(scopeStep());
    steps_->addWidget(readyStep());
    layout->addWidget(steps_, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    // The column above has no spacing, which a nested row would take on: its buttons keep
    // a control's spacing between them.
    footer->setSpacing(8);
    skip_ = new QPushButton(QStringLiteral("Skip"));
    skip_->setToolTip(QStringLiteral("Close and explore on your own"));
    stepLabel_ = text({}, Typography::font(TextStyle::caption), true);
    stepLabel_->setWordWrap(false);
    back_ = new QPushButton(QStringLiteral("Back"));
    continue_ = new QPushButton(QStringLiteral("Continue"));
    continue_->setObjectName(QStringLiteral("onboarding.continue"));
    start_ = new QPushButton(QStringLiteral("Start Scan"));
    // An auto-default button that has the focus takes Return as its own click. With Back focused,
    // Return would then go back instead of reaching keyPressEvent() and moving on.
    for (QPushButton* button : {skip_, back_, continue_, start_})
        button->setAutoDefault(false);
    footer->addWidget(skip_);
    footer->addStretch(1);
    footer->addWidget(stepLabel_);
    footer->addStretch(1);
    footer->addWidget(back_);
    footer->addWidget(continue_);
    footer->addWidget(start_);
    layout->addLayout(footer);

    // Skipping also marks the introduction as completed, but starts no scan and leaves the model's
    // selection alone.
    connect(skip_, &QPushButton::clicked, this, [this] { finish(); });
    connect(back_, &QPushButton::clicked, this, &OnboardingView::previous);
    connect(continue_, &QPushButton::clicked, this, &OnboardingView::next);
    connect(start_, &QPushButton::clicked, this, &OnboardingView::startScan);
    connect(&model_, &AppModel::selectionChanged, this, &OnboardingView::selectionChanged);
    connect(&model_, &AppModel::volumesChanged, this, &OnboardingView::showOptions);
    connect(&model_, &AppModel::folderTargetsChanged, this, &OnboardingView::showOptions);
    connect(&model_, &AppModel::unitStyleChanged, this, &OnboardingView::showOptions);
    connect(&model_, &AppModel::indexChanged, this, &OnboardingView::refresh);
    connect(&model_, &AppModel::fullDiskAccessChanged, this, &OnboardingView::refresh);
    showOptions();
    refresh();
}

QWidget* OnboardingView::welcomeStep() {
    QVBoxLayout* content;
    QWidget* page = stepPage(16, &content);
    content->addWidget(new SymbolImage("internaldrive", 40, TextColor::role(Theme::accent)));
    content->addWidget(text(QStringLiteral("Welcome to Brevanto"),
                            Typography::font(TextStyle::largeTitle, QFont::DemiBold)));
    content->addWidget(
        text(SettingsTexts::welcomeSubtitle.shown(), Typography::font(TextStyle::title3), true));
    content->addSpacing(4);
    content->addLayout(labelStack({
        {"ruler", QStringLiteral("Measures sizes the way the disk stores them, counting each file once.")},
        {"eye", QStringLiteral("Shows what it could not read instead of guessing.")},
        {"hand.raised", QStringLiteral("Review changes first. Cleanup moves selected items to the Trash.")},
    }));
    return page;
}

QWidget* OnboardingView::privacyStep() {
    QVBoxLayout* content;
    QWidget* page = stepPage(14, &content);
    content->addWidget(title(QStringLiteral("Understand your storage")));
    std::vector<std::pair<std::string, const QString>> labels{
        {"doc.text.magnifyingglass",
         QStringLiteral("Scans read file names, sizes and dates \u2014 never file contents.")},
        {"externaldrive",
         QStringLiteral("Results are kept in a local index you can clear at any time in Settings.")},
        {"wifi.slash", QStringLiteral("No account, no analytics, no network access for scanning.")},
    };
    // Added last and only where the text applies, which is why the labels are a vector and not
    // passed directly as in the welcome step.
    if (SettingsTexts::cloudNeverDownloaded.isShown())
        labels.push_back({"icloud.slash", SettingsTexts::cloudNeverDownloaded.shown()});
    content->addLayout(labelStack(labels));
    // Created empty; refresh() fills it in and hides it while the model has no index.
    indexLocation_ = text({}, Typography::font(TextStyle::caption), true);
    indexLocation_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->addWidget(indexLocation_);
    return page;
}

QWidget* OnboardingView::accessStep() {
    QVBoxLayout* content;
    QWidget* page = stepPage(14, &content);
    content->addWidget(title(SettingsTexts::accessTitle.shown()));
    content->addWidget(text(SettingsTexts::accessExplanation.shown(), Typography::font(TextStyle::body)));
    if (SettingsTexts::accessHowTo.isShown())
        content->addWidget(text(SettingsTexts::accessHowTo.shown(), Typography::font(TextStyle::body), true));
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    QFont font = Typography::font(TextStyle::callout, QFont::Medium);
    // The symbol and colour are placeholders until refresh() applies accessLook() to them.
    accessSymbol_ = new SymbolImage("lock.circle", Icons::edge(font), TextColor::secondary());
    accessStatus_ = text({}, font);
    status->addWidget(accessSymbol_, 0, Qt::AlignVCenter);
    status->addWidget(accessStatus_, 1, Qt::AlignVCenter);
    content->addLayout(status);
    auto* buttons = new QHBoxLayout;
    if (SettingsTexts::openPrivacySettings.isShown())
        buttons->addWidget(new QPushButton(SettingsTexts::openPrivacySettings.shown()));
    // Where there is no such permission, checking again could change nothing.
    if (platformHasFullDiskAccess) {
        checkAgain_ = new QPushButton(QStringLiteral("Check Again"));
        checkAgain_->setAutoDefault(false);
        // The result is not awaited here: a change of status comes back through
        // fullDiskAccessChanged and refresh().
        connect(checkAgain_, &QPushButton::clicked, this, [this] { model_.refreshPermissions(); });
        buttons->addWidget(checkAgain_);
    }
    buttons->addStretch(1);
    content->addLayout(buttons);
    return page;
}

QWidget* OnboardingView::scopeStep() {
    QVBoxLayout* content;
    QWidget* page = stepPage(14, &content);
    content->addWidget(title(QStringLiteral("What should be measured first?")));
    content->addWidget(
        text(QStringLiteral("Scanning the startup disk takes from seconds to a few minutes, depending "
                            "on how many files it holds."),
             Typography::font(TextStyle::body), true));
    optionGroup_ = new QButtonGroup(this);
    optionGroup_->setExclusive(true);
    // A button's id is its position in optionTargets_, as showOptions() numbers them, and the
    // range test also rejects negative ids. idClicked() comes from a click and not from
    // setChecked(), so the marks set in refresh() do not call setChoice() again.
    connect(optionGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < static_cast<int>(optionTargets_.size()))
            setChoice(optionTargets_[static_cast<size_t>(id)]);
    });
    auto* options = new QWidget;
    options->setAccessibleName(QStringLiteral("Scope"));
    optionRows_ = new QVBoxLayout(options);
    optionRows_->setContentsMargins(0, 0, 0, 0);
    optionRows_->setSpacing(6);
    content->addWidget(options);
    chooseFolder_ = new QPushButton(QStringLiteral("Choose a Folder\u2026"));
    chooseFolder_->setAutoDefault(false);
    connect(chooseFolder_, &QPushButton::clicked, this, &OnboardingView::chooseFolder);
    auto* row = new QHBoxLayout;
    row->addWidget(chooseFolder_);
    row->addStretch(1);
    content->addLayout(row);
    return page;
}

QWidget* OnboardingView::readyStep() {
    QVBoxLayout* content;
    QWidget* page = stepPage(14, &content);
    content->addWidget(title(QStringLiteral("Ready to scan")));
    scopeRow_ = new StatRow(QStringLiteral("Scope"), {});
    accessRow_ = new StatRow(SettingsTexts::accessRow.shown(), {});
    content->addWidget(scopeRow_);
    content->addWidget(accessRow_);
    content->addWidget(
        text(QStringLiteral("Results appear while the scan runs and you can stop at any time. Stopped "
                            "scans are labelled partial."),
             Typography::font(TextStyle::body), true));
    return page;
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // Return is the default action of every step: the buttons leave it to the sheet.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        primaryAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rest runs on the first showing only. A later one, such as after the window was
    // minimised, must not replace what the user has chosen since.
    if (appeared_)
        return;
    appeared_ = true;
    // Focus that already lies inside the view stays where it is.
    if (!isAncestorOf(QApplication::focusWidget()))
        continue_->setFocus();
    // The sheet keeps the keyboard while it is open: the window it covers is brought
    // forward after the sheet opens, and without a window manager to keep the sheet
    // above it, it would stay beneath, and Return would reach neither.
    if (window() != this) {
        // The zero timer waits until control is back in the event loop, so the sheet is raised
        // after the events now being handled.
        QTimer::singleShot(0, this, &OnboardingView::takeKeyboard);
        // Takes the keyboard back just from the window this sheet belongs to. A null focus window,
        // as when another application is active, or some other window such as a folder chooser is
        // left alone.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (focused && focused != window()->windowHandle() && window()->isVisible() &&
                focused == window()->windowHandle()->transientParent())
                takeKeyboard();
        });
    }
    // Preselects the model's selection, or else the first volume. With neither, the choice stays
    // empty and the scope step cannot be left forwards until one is made.
    if (model_.selection())
        setChoice(model_.selection());
    else if (!model_.volumes().empty())
        setChoice(ScanTarget::volume(model_.volumes().front()));
    model_.refreshPermissions();
}

void OnboardingView::finish() {
    // Closing the sheet deletes this view; the window it covered gets the keyboard back.
    QPointer<QWidget> covered = window() != this ? window()->parentWidget() : nullptr;
    // Taken as a local reference because setShowOnboarding(false) may delete this view, after
    // which model_ could not be read. The covered window is held in a QPointer for a similar
    // reason: it may go away as well.
    AppModel& model = model_;
    model.defaults().setValue(AppModel::onboardingCompletedKey, true);
    model.setShowOnboarding(false);
    if (covered)
        covered->activateWindow();
}

void OnboardingView::takeKeyboard() {
    window()->raise();
    window()->activateWindow();
}

void OnboardingView::selectionChanged() {
    // Only an empty choice follows the model: what the user picked stays.
    if (!appeared_ || choice_)
        return;
    if (model_.selection())
        setChoice(model_.selection());
    else if (!model_.volumes().empty())
        setChoice(ScanTarget::volume(model_.volumes().front()));
}

void OnboardingView::goTo(Step step) {
    step_ = step;
    refresh();
}

void OnboardingView::next() {
    // Continue is disabled in this case, but Return arrives through primaryAction() without the
    // button, so the test is needed here too.
    if (step_ == Step::scope && !choice_)
        return;
    // Stepping adds 1 to the enum's number, so the steps must be numbered without gaps. Stopping
    // at ready keeps the result within them.
    if (step_ != Step::ready)
        goTo(static_cast<Step>(static_cast<int>(step_) + 1));
}

void OnboardingView::previous() {
    // Stopping at welcome keeps the number from becoming -1.
    if (step_ != Step::welcome)
        goTo(static_cast<Step>(static_cast<int>(step_) - 1));
}

// Return does what the visible forward button does: Continue is hidden on the ready step, where
// Start Scan takes its place.
void OnboardingView::primaryAction() {
    if (step_ == Step::ready)
        startScan();
    else
        next();
}

// Every change of the choice goes through here, so the radio buttons, the enabled buttons and the
// scope row follow it. An empty value clears the choice.
void OnboardingView::setChoice(std::optional<ScanTarget> choice) {
    choice_ = std::move(choice);
    refresh();
}

void OnboardingView::chooseFolder() {
    // The chooser's result is not passed along; once it is done, the choice is read from the
    // model's selection.
    whenReady(model_.chooseFolder(), this, [this] { setChoice(model_.selection()); });
}

std::vector<RawPath> OnboardingView::optionFolders() const {
    std::vector<RawPath> folders = model_.folderTargets();
    // The home is what most people measure first, whether or not it is a target yet.
    const std::optional<RawPath>& home = model_.home();
    // A home that is already a target keeps its place in the list. Otherwise it goes in front:
    // with targets /data and /srv and the home /home/me, the options are /home/me, /data, /srv.
    if (home && home->isAbsolute() && std::find(folders.begin(), folders.end(), *home) == folders.end())
        folders.insert(folders.begin(), *home);
    return folders;
}

void OnboardingView::startScan() {
    // Return can arrive here without the button, so an empty choice is turned away although Start
    // Scan is disabled then.
    if (!choice_)
        return;
    // Closing the sheet deletes this view: what the scan needs is taken first.
    ScanTarget target = *choice_;
    AppModel& model = model_;
    // The home offered before it was a target becomes one, as the sidebar's Home makes it.
    if (const RawPath* folder = target.folderPath())
        model.addFolderTarget(*folder);
    finish();
    // The model is the context and the capture, since this view may no longer exist when the
    // selection is ready. The scan is requested after that, so that it applies to the new target.
    whenReady(model.select(std::move(target), Page::overview), &model, [&model] { model.requestScan(); });
}

// Rebuilds the option rows from the model. Volumes come first, then the folders with the home
// among them.
void OnboardingView::showOptions() {
    for (QAbstractButton* button : optionButtons_) {
        optionGroup_->removeButton(button);
        button->hide();
        // Unparenting takes the button off the page at once, while deleteLater() leaves its
        // destruction to the event loop, in case one of its own signals led here.
        button->setParent(nullptr);
        button->deleteLater();
    }
    optionButtons_.clear();
    optionTargets_.clear();
    // Targets and buttons are appended in pairs, so one index addresses both. Two volumes and one
    // folder get the ids 0, 1 and 2.
    for (const Volume& volume : model_.volumes()) {
        optionTargets_.push_back(ScanTarget::volume(volume));
        optionButtons_.push_back(new QRadioButton(volumeOption(volume, model_.unitStyle())));
    }
    for (const RawPath& folder : optionFolders()) {
        optionTargets_.push_back(ScanTarget::folder(folder));
        optionButtons_.push_back(new QRadioButton(QString::fromStdString(folder.displayString())));
    }
    for (size_t i = 0; i < optionButtons_.size(); ++i) {
        optionGroup_->addButton(optionButtons_[i], static_cast<int>(i));
        optionRows_->addWidget(optionButtons_[i]);
    }
    // The new buttons start unchecked; refresh() marks the one that matches the choice, which
    // outlives the rebuild.
    refresh();
}

// Sets everything that depends on the step, the choice or the model, whatever triggered it. It
// changes widgets and no state, so calling it more often than needed does no harm.
void OnboardingView::refresh() {
    int number = static_cast<int>(step_);
    steps_->setCurrentIndex(number);
    // Steps count from 0 in code and from 1 on screen, so number 3, the scope step, is shown as
    // step 4.
    stepLabel_->setText(QStringLiteral("Step %1 of %2").arg(number + 1).arg(stepCount));
    back_->setVisible(step_ != Step::welcome);
    continue_->setVisible(step_ != Step::ready);
    start_->setVisible(step_ == Step::ready);
    // Only the scope step holds Continue back, and just until there is a choice.
    continue_->setEnabled(step_ != Step::scope || choice_.has_value());
    start_->setEnabled(choice_.has_value());

    const auto& index = model_.index();
    indexLocation_->setVisible(index != nullptr);
    if (index)
        indexLocation_->setText(QStringLiteral("Index location: ") +
                                QString::fromStdString(index->url().displayString()));

    AccessLook access = accessLook(model_.fullDiskAccess());
    accessSymbol_->setSymbol(access.symbol);
    accessSymbol_->setColor(access.color);
    accessStatus_->setText(access.text);
    accessRow_->setValue(access.summary);

    // The group is exclusive: the chosen option is checked, or none when the choice is
    // not among them.
    optionGroup_->setExclusive(false);
    // With exclusivity lifted, setChecked(false) also works on the button now checked; an
    // exclusive group would keep it checked. That matters when the choice has no row of its own,
    // such as a chosen folder that is not among the targets.
    for (size_t i = 0; i < optionButtons_.size(); ++i)
        optionButtons_[i]->setChecked(choice_ && optionTargets_[i] == *choice_);
    optionGroup_->setExclusive(true);
    // Without a choice the row hides, and its old value is not touched.
    scopeRow_->setVisible(choice_.has_value());
    if (choice_)
        scopeRow_->setValue(scopeText(*choice_));
}

} // namespace brevanto
