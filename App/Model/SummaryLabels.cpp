/*
 * Maps a quick win's kind and a file-type group to display text, a symbol name and a chart colour
 * index. The QuickWins lookups share one constant table, scanned by look(), while the FileTypes
 * colours come from a switch and their texts from functions of the enclosing namespace. text()
 * turns the UTF-8 views of both into QString.
 */
#include "Model/SummaryLabels.h"

#include <QLocale>
#include <array>

namespace brevanto {

namespace {

struct QuickWinLook {
    QuickWin::Kind kind;
    std::string_view title;
    std::string_view symbol;
    int series;
};

// The size is explicit: a seventh row does not compile until 6 is raised, and a missing row would
// leave an entry with empty views.
constexpr std::array<QuickWinLook, 6> quickWinLooks{{
    {QuickWin::Kind::downloads, "Downloads", "arrow.down.circle", 0},
    {QuickWin::Kind::trash, "Trash", "trash", 7},
    {QuickWin::Kind::cachesAndLogs, "Caches & logs", "tray.full", 1},
    {QuickWin::Kind::simulators, "iOS Simulators", "iphone", 6},
    {QuickWin::Kind::derivedData, "Xcode DerivedData", "hammer", 2},
    {QuickWin::Kind::largeFiles, "Large files", "doc.badge.ellipsis", 4},
}};

const QuickWinLook& look(QuickWin::Kind kind) {
    for (const QuickWinLook& entry : quickWinLooks)
        if (entry.kind == kind)
            return entry;
    // A kind without a row gets the first one, so it would show as "Downloads" with series 0.
    return quickWinLooks.front();
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

QString QuickWins::title(QuickWin::Kind kind) {
    return text(look(kind).title);
}

std::string_view QuickWins::symbol(QuickWin::Kind kind) {
    return look(kind).symbol;
}

std::optional<int> QuickWins::seriesIndex(QuickWin::Kind kind) {
    return look(kind).series;
}

QString QuickWins::itemsText(const QuickWin& win) {
    QString count = QLocale().toString(static_cast<qlonglong>(win.items));
    // Only exactly 1 is singular, so zero reads "0 items".
    QString plural = win.items == 1 ? QString() : QStringLiteral("s");
    if (win.kind == QuickWin::Kind::largeFiles)
        return count + QStringLiteral(" file") + plural + QStringLiteral(" over 1 GB");
    return count + QStringLiteral(" item") + plural;
}

std::optional<int> FileTypes::seriesIndex(FileTypeGroup group) {
    switch (group) {
    case FileTypeGroup::code:
        return 0;
    case FileTypeGroup::document:
        return 1;
    case FileTypeGroup::image:
        return 2;
    case FileTypeGroup::archive:
        return 3;
    case FileTypeGroup::video:
        return 4;
    case FileTypeGroup::audio:
        return 6;
    case FileTypeGroup::diskImage:
        return 7;
    case FileTypeGroup::other:
        return std::nullopt;
    }
    return std::nullopt;
}

QString FileTypes::title(FileTypeGroup group) {
    // Qualified because plain `title` would also find this function, which takes the same group.
    return text(brevanto::title(group));
}

QString FileTypes::identifier(FileTypeGroup group) {
    return text(rawValue(group));
}

} // namespace brevanto
