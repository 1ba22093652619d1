#pragma once
// One bound of the find controls' size range ("At least", "At most"): a whole number in
// the user's locale and a unit menu of four units (bytes to gigabytes, decimal or binary
// by the unit style). The unit shown is the one the user pinned, else the largest that
// divides the bound exactly, so 3,000,000,000 bytes reopen as 3 GB. A text that is no
// whole number, a negative number, or one whose product with the unit overflows a byte
// count, is refused with a message and the bound keeps its value. The rules are static functions beside the
// widget.

#include "Design/SortMenu.h"
#include "StorageDomain/ByteFormatting.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;

namespace brevanto {

class WrappedText;

class SizeCriterion final : public QWidget {
    Q_OBJECT

public:
    struct Unit {
        const char* name;
        int64_t factor;
    };
    static constexpr int unitCount = 4;
    /// The unit used while nothing is pinned and no bound is set: MB or MiB.
    static constexpr int defaultUnit = 2;
    static constexpr int unitMenuWidth = 82;
    static inline const QString invalidText = QStringLiteral("Enter a valid nonnegative size.");

    static const std::array<Unit, unitCount>& units(ByteUnitStyle style);
    /// The pinned unit, else `defaultUnit` without a bound, else the largest unit whose
    /// factor divides the bound.
    static int unitInUse(std::optional<int64_t> bytes, std::optional<int> pinned, ByteUnitStyle style);
    /// The bound in the unit, truncated toward zero; absent without a bound.
    static std::optional<int64_t> shownNumber(std::optional<int64_t> bytes, int unit, ByteUnitStyle style);

    /// What the number field delivered.
    struct Typed {
        enum class Kind { empty, number, tooLarge, notNumber };
        Kind kind = Kind::empty;
        int64_t value = 0;
        bool operator==(const Typed&) const = default;
    };
    /// The field's text read as a whole number of the ICU locale `localeID` (the
    /// user's locale when empty): grouping separators allowed, the whole text a number.
    static Typed parse(const QString& text, std::string_view localeID = {});
    /// The number written for the field, grouped as the locale groups.
    static QString format(int64_t number, std::string_view localeID = {});

    /// The outcome of applying a typed value with a factor to the bound.
    struct Update {
        bool invalid = false;
        std::optional<int64_t> bytes;
        bool operator==(const Update&) const = default;
    };
    /// Empty: no bound; no whole number, below 0 or overflowing: invalid, bound kept;
    /// else value × factor.
    static Update update(const Typed& typed, int64_t factor, std::optional<int64_t> current);

    SizeCriterion(QString title, Binding<std::optional<int64_t>> bytes, ByteUnitStyle style,
                  QWidget* parent = nullptr);

    /// Hidden where a form sets the title beside the row.
    QLabel* titleLabel() const { return title_; }
    QLineEdit* field() const { return field_; }
    QComboBox* unitMenu() const { return unitMenu_; }
    bool invalid() const { return invalid_; }
    std::optional<int> pinnedUnit() const { return unit_; }
    /// Reads the bound again, after someone else changed it.
    void refresh();

private:
    void typed(const QString& text);
    void chooseUnit(int index);
    void apply(const Typed& typed, int64_t factor);
    void setInvalid(bool invalid);
    int currentUnit() const { return unitInUse(bytes_.get(), unit_, style_); }

    Binding<std::optional<int64_t>> bytes_;
    ByteUnitStyle style_;
    std::optional<int> unit_;
    bool invalid_ = false;
    bool syncing_ = false;
    QLabel* title_;
    QLineEdit* field_;
    QComboBox* unitMenu_;
    WrappedText* message_;
};

} // namespace brevanto
