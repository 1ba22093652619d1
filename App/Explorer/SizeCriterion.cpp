/*
 * Turns the text beside a unit menu into an optional byte count and back. An edit runs through
 * parse, then through update with the factor of the unit in use, and apply writes the result to
 * the binding and shows or hides the message. In the other direction refresh reads the binding,
 * picks the unit and rewrites the field only when its text no longer stands for the bound. The
 * pinned unit and the invalid flag tie the two directions together, while the arithmetic sits in
 * static functions that touch no widget.
 */
#include "Explorer/SizeCriterion.h"

#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "StorageAccounting/NumberText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

namespace brevanto {

namespace {

// Both tables run in ascending order with a factor of 1 first: unitInUse searches them from the
// end and falls back on index 0, and the rows of the unit menu use the same indexes.
constexpr std::array<SizeCriterion::Unit, SizeCriterion::unitCount> decimalUnits{{
    {"bytes", 1},
    {"KB", 1'000},
    {"MB", 1'000'000},
    {"GB", 1'000'000'000},
}};
constexpr std::array<SizeCriterion::Unit, SizeCriterion::unitCount> binaryUnits{{
    {"bytes", 1},
    {"KiB", 1'024},
    {"MiB", 1'048'576},
    {"GiB", 1'073'741'824},
}};

/// The user's locale, as the other figures of the explorer take it; the POSIX locale
/// groups as the root locale does.
icu::Locale localeOf(std::string_view localeID) {
    if (!localeID.empty())
        return icu::Locale(std::string(localeID).c_str());
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        return icu::Locale::getRoot();
    return locale;
}

} // namespace

const std::array<SizeCriterion::Unit, SizeCriterion::unitCount>& SizeCriterion::units(ByteUnitStyle style) {
    return style == ByteUnitStyle::binary ? binaryUnits : decimalUnits;
}

int SizeCriterion::unitInUse(std::optional<int64_t> bytes, std::optional<int> pinned, ByteUnitStyle style) {
    if (pinned)
        return *pinned;
    if (!bytes)
        return defaultUnit;
    // With decimal units 1,500,000 leaves a remainder for GB and MB but not for KB, so the answer
    // is index 1. A bound of 0 is divisible by every factor and gives index 3, the largest unit.
    // Index 0 needs no test, as 1 divides everything.
    const auto& table = units(style);
    for (int index = unitCount - 1; index > 0; --index)
        if (*bytes % table[static_cast<size_t>(index)].factor == 0)
            return index;
    return 0;
}

std::optional<int64_t> SizeCriterion::shownNumber(std::optional<int64_t> bytes, int unit,
                                                  ByteUnitStyle style) {
    if (!bytes)
        return std::nullopt;
    // A remainder is lost here when a pinned unit does not divide the bound: 1,500 bytes in KB
    // give 1.
    return *bytes / units(style)[static_cast<size_t>(unit)].factor;
}

SizeCriterion::Typed SizeCriterion::parse(const QString& text, std::string_view localeID) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(localeOf(localeID), status));
    if (U_FAILURE(status) || !format)
        return {Typed::Kind::notNumber};
    // Integer-only parsing stops at the decimal separator, so in an English locale "1.5" is read
    // up to index 1 of 3 and fails the length check below.
    format->setParseIntegerOnly(true);
    // Qt and ICU both hold UTF-16, so the units are taken over without conversion and the parse
    // position can be compared with the length.
    icu::UnicodeString source(reinterpret_cast<const UChar*>(trimmed.utf16()),
                              static_cast<int32_t>(trimmed.size()));
    icu::Formattable result;
    icu::ParsePosition position(0);
    format->parse(source, result, position);
    // ICU is content with a number at the start of the text; without this check "12abc" would pass
    // as 12.
    if (position.getIndex() != source.length() || position.getErrorIndex() >= 0)
        return {Typed::Kind::notNumber};
    status = U_ZERO_ERROR;
    // The status turns to a failure when the number does not fit into 64 bits. It is cleared
    // before the double is read, because ICU calls do nothing when handed a failed status, and the
    // double is needed only for its sign.
    int64_t value = result.getInt64(status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        // Beyond a signed 64-bit count: a negative one is refused as negative.
        return result.getDouble(status) < 0 ? Typed{Typed::Kind::number, -1} : Typed{Typed::Kind::tooLarge};
    }
    return {Typed::Kind::number, value};
}

QString SizeCriterion::format(int64_t number, std::string_view localeID) {
    return QString::fromStdString(localeID.empty() ? NumberText::grouped(number)
                                                   : NumberText::grouped(number, localeID));
}

SizeCriterion::Update SizeCriterion::update(const Typed& typed, int64_t factor,
                                            std::optional<int64_t> current) {
    switch (typed.kind) {
    case Typed::Kind::empty:
        return {false, std::nullopt};
    // A text that is no whole number ("1.5") is refused as a negative one is: the field
    // must not read as a bound other than the one in force.
    case Typed::Kind::notNumber:
    case Typed::Kind::tooLarge:
        return {true, current};
    case Typed::Kind::number:
        break;
    }
    int64_t product = 0;
    // The builtin reports an overflow instead of wrapping. 10,000,000,000 in GB would be 10^19
    // bytes, above the signed 64-bit limit of about 9.22 × 10^18, so the current bound comes back
    // with the invalid flag.
    if (typed.value < 0 || __builtin_mul_overflow(typed.value, factor, &product))
        return {true, current};
    return {false, product};
}

SizeCriterion::SizeCriterion(QString title, Binding<std::optional<int64_t>> bytes, ByteUnitStyle style,
                             QWidget* parent)
    : QWidget(parent)
    , bytes_(std::move(bytes))
    , style_(style)
    , title_(new QLabel(title, this))
    , field_(new QLineEdit(this))
    , unitMenu_(new QComboBox(this))
    , message_(new WrappedText(invalidText, Typography::font(TextStyle::caption),
                               TextColor::role(Theme::caution), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(title_);
    field_->setPlaceholderText(QStringLiteral("Any"));
    field_->setAccessibleName(title);
    row->addWidget(field_, 1);
    for (const Unit& unit : units(style_))
        unitMenu_->addItem(QString::fromLatin1(unit.name));
    unitMenu_->setFixedWidth(unitMenuWidth);
    unitMenu_->setAccessibleName(QStringLiteral("Unit"));
    row->addWidget(unitMenu_);
    column->addLayout(row);
    column->addWidget(message_);
    message_->setVisible(false);

    // textEdited and activated are emitted for the user's own actions, not for setText or
    // setCurrentIndex, so what refresh writes into the widgets does not come back as input.
    connect(field_, &QLineEdit::textEdited, this, &SizeCriterion::typed);
    connect(unitMenu_, &QComboBox::activated, this, &SizeCriterion::chooseUnit);
    refresh();
}

void SizeCriterion::refresh() {
    std::optional<int64_t> bytes = bytes_.get();
    if (!bytes)
        setInvalid(false);
    int unit = currentUnit();
    // chooseUnit returns at once while this flag is set, so an index written here cannot be taken
    // for a unit the user chose.
    syncing_ = true;
    unitMenu_->setCurrentIndex(unit);
    // The field keeps what the user typed while it still stands for the bound.
    Typed shown = parse(field_->text());
    // Runs update as a trial, without writing the bound. With MB in use the text "2" stands for
    // 2,000,000; once the bound is 5,000,000 the products differ and the field is rewritten as
    // "5". The kind is tested as well because update returns the current bound for a text that is
    // no number, which would otherwise compare as equal.
    bool stands = !invalid_ &&
                  update(shown, units(style_)[static_cast<size_t>(unit)].factor, bytes).bytes == bytes &&
                  shown.kind != Typed::Kind::notNumber;
    // While the input is marked invalid the field is left alone, so the refused text stays there
    // to be corrected.
    if (!stands && !invalid_) {
        std::optional<int64_t> number = shownNumber(bytes, unit, style_);
        field_->setText(number ? format(*number) : QString());
    }
    syncing_ = false;
}

void SizeCriterion::typed(const QString& text) {
    int unit = currentUnit();
    // Typing pins the unit. Without the pin, "1000" typed in MB would make a bound of
    // 1,000,000,000 bytes, and the next refresh would switch to GB and rewrite the field as "1".
    unit_ = unit;
    apply(parse(text), units(style_)[static_cast<size_t>(unit)].factor);
}

void SizeCriterion::chooseUnit(int index) {
    if (syncing_)
        return;
    // The old unit has to be read before unit_ changes, since the shown number is the bound
    // divided by its factor. The number is kept and its meaning changes: 5 MB with KB chosen
    // becomes 5,000 bytes. It comes from the bound, not from the field, so a refused text plays no
    // part.
    int old = currentUnit();
    std::optional<int64_t> number = shownNumber(bytes_.get(), old, style_);
    Typed typed = number ? Typed{Typed::Kind::number, *number} : Typed{};
    if (!number) {
        // With an empty field a unit only pins.
        unit_ = index;
        refresh();
        return;
    }
    apply(typed, units(style_)[static_cast<size_t>(index)].factor);
    // If the product overflowed, the new unit is not pinned, and the refresh below sets the menu
    // back to the unit still in use.
    if (!invalid_)
        unit_ = index;
    refresh();
}

void SizeCriterion::apply(const Typed& typed, int64_t factor) {
    Update outcome = update(typed, factor, bytes_.get());
    // The flag is set before the binding is written, so anything the binding's setter sets off
    // already finds the new state. The setter is skipped when the bound stays the same, as it does
    // for refused input.
    setInvalid(outcome.invalid);
    if (outcome.bytes != bytes_.get())
        bytes_.set(outcome.bytes);
}

void SizeCriterion::setInvalid(bool invalid) {
    invalid_ = invalid;
    message_->setVisible(invalid);
}

} // namespace brevanto
