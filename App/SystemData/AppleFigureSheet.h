#pragma once
// The sheet in which the user types the System Data figure another tool shows, in
// gigabytes, so that the System Data page can show it beside its own figures; it is
// never added to a measured figure. "Save" and "Clear" hand the figure to the System
// Data model, which keeps it, its history and their preferences; the sheet keeps nothing.
// The field reads the user's locale; "Save" is disabled while the field holds no figure
// with a byte count. Return is "Save", Escape "Cancel".

#include "Model/AppModel.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brevanto {

class SystemDataModel;
class WrappedText;

class AppleFigureSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;
    static constexpr int inset = 20;
    static constexpr int spacing = 12;
    static constexpr int fieldWidth = 120;

    AppleFigureSheet(AppModel& model, SystemDataModel& systemData, QWidget* parent = nullptr);
    ~AppleFigureSheet() override;

    /// The figure being edited, in GB; absent while the field is empty or holds no number.
    const std::optional<double>& gigabytes() const { return gigabytes_; }
    void setGigabytes(std::optional<double> gigabytes);
    /// The byte count Save records; absent while Save is disabled.
    std::optional<std::int64_t> bytes() const;

    void save();
    void clear();

    // What a person sees, for tests.
    WrappedText* titleText() const { return title_; }
    WrappedText* explanationText() const { return explanation_; }
    QLineEdit* field() const { return field_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fitHeight();

    AppModel& model_;
    SystemDataModel& systemData_;
    std::optional<double> gigabytes_;

    WrappedText* title_ = nullptr;
    WrappedText* explanation_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace brevanto
