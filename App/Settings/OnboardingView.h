#pragma once
// The first-run sheet: five steps (what Brevanto does, what it reads and keeps, access,
// what to measure first, a summary), a footer with Skip, the step number, Back and
// Continue or Start Scan, at a fixed 560 × 440. It keeps only the step shown and the
// target the first scan will measure; Skip and Start Scan record that onboarding is
// done and close the sheet through the model.

#include "Design/Theme.h"
#include "Model/AppModel.h"

#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brevanto {

class StatRow;
class SymbolImage;

class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    enum class Step { welcome, privacy, access, scope, ready };
    static constexpr int stepCount = 5;
    static constexpr QSize fixedSize{560, 440};

    struct AccessLook {
        QString text;
        std::string symbol;
        TextColor color;
        /// The value of the last step's row: the text, or a shorter one where the text
        /// is a sentence.
        QString summary;
    };
    static AccessLook accessLook(AppModel::FullDiskAccessStatus status);
    /// A volume's option: its name, " — ", what its file system counts in use (never
    /// below 0) and " used".
    static QString volumeOption(const Volume& volume, ByteUnitStyle style);
    /// The Scope value of the last step: a name and, in brackets, the path.
    static QString scopeText(const ScanTarget& target);

    explicit OnboardingView(AppModel& model, QWidget* parent = nullptr);

    Step step() const { return step_; }
    const std::optional<ScanTarget>& choice() const { return choice_; }

    /// The Start Scan action.
    void startScan();

    QPushButton* skipButton() const { return skip_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* startButton() const { return start_; }
    QLabel* stepLabel() const { return stepLabel_; }
    /// The scope step's options, in order, and the target of each.
    const std::vector<QAbstractButton*>& options() const { return optionButtons_; }
    const std::vector<ScanTarget>& optionTargets() const { return optionTargets_; }
    QPushButton* chooseFolderButton() const { return chooseFolder_; }
    QLabel* indexLocation() const { return indexLocation_; }
    StatRow* scopeRow() const { return scopeRow_; }
    StatRow* accessRow() const { return accessRow_; }
    QLabel* accessStatus() const { return accessStatus_; }
    QPushButton* checkAgainButton() const { return checkAgain_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* welcomeStep();
    QWidget* privacyStep();
    QWidget* accessStep();
    QWidget* scopeStep();
    QWidget* readyStep();

    void goTo(Step step);
    void next();
    void previous();
    void primaryAction();
    void setChoice(std::optional<ScanTarget> choice);
    void selectionChanged();
    /// Records that onboarding is done and closes the sheet.
    void finish();
    /// Brings the sheet forward with the keyboard.
    void takeKeyboard();
    void chooseFolder();
    void showOptions();
    /// The folders offered after the volumes: the home (when known), then the folder
    /// targets.
    std::vector<RawPath> optionFolders() const;
    void refresh();

    AppModel& model_;
    Step step_ = Step::welcome;
    std::optional<ScanTarget> choice_;
    bool appeared_ = false;

    QStackedWidget* steps_;
    QPushButton* skip_;
    QLabel* stepLabel_;
    QPushButton* back_;
    QPushButton* continue_;
    QPushButton* start_;
    QLabel* indexLocation_ = nullptr;
    SymbolImage* accessSymbol_ = nullptr;
    QLabel* accessStatus_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
    QVBoxLayout* optionRows_ = nullptr;
    QButtonGroup* optionGroup_ = nullptr;
    std::vector<QAbstractButton*> optionButtons_;
    std::vector<ScanTarget> optionTargets_;
    QPushButton* chooseFolder_ = nullptr;
    StatRow* scopeRow_ = nullptr;
    StatRow* accessRow_ = nullptr;
};

} // namespace brevanto
