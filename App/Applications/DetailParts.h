#pragma once
// The small pieces the application detail and the leftover detail are laid out from: a
// text with its symbol, a labelled fact, a share's row, selectable and middle-elided
// texts, and the link-styled button.

#include "Design/Theme.h"
#include "StorageDomain/AppInventoryRecords.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace brevanto {
class DesktopServices;
}

namespace brevanto::DetailParts {

/// Marks a button that asks the cleanup model for a review: disabled while one is planned.
inline constexpr const char* reviewButtonProperty = "brevantoReviewButton";
/// The raw path bytes a row stands for (QByteArray).
inline constexpr const char* pathProperty = "brevantoPath";

QString text(std::string_view text);

/// A detail pane: scrolling vertically, frameless, its content as wide as it is.
void setUpPane(QScrollArea& pane, const QString& name);
/// Puts `content` in the pane at the same scroll position. The content drawn before goes
/// once control returns to the event loop: a button of it may be the one whose press
/// drew this one.
void replaceContent(QScrollArea& pane, QWidget* content);
/// The path's last component as `DisplayName::render` writes it.
QString renderedName(const RawPath& path);
/// How wide `text` is in `font`, remembered for the texts many rows repeat (a kind, a
/// share, a size, a caption), so that a list of hundreds of rows shapes each once. GUI
/// thread only.
double repeatedAdvance(const QFont& font, const QString& text);

/// One line, elided in the middle when it does not fit, the whole text as its hover help.
QWidget* elidedText(const QString& text, const QFont& font, TextColor color);
/// Wrapping text the user can select and copy.
QLabel* selectableText(const QString& text, const QFont& font, TextColor color);
QAbstractButton* linkButton(const QString& title);
/// "Show in File Manager" for one item, link-styled or a secondary button. The item is
/// sent as the URL of the path's bytes, so a name that is not UTF-8 shows the right file.
QAbstractButton* revealButton(const RawPath& path, std::shared_ptr<DesktopServices> desktop, bool link);
/// The symbol before a wrapping text; the symbol takes `symbolColor` when given.
QWidget* symbolLabel(const std::string& symbol, const QString& text, const QFont& font, TextColor color,
                     std::optional<TextColor> symbolColor = std::nullopt);
/// "Label" in the secondary style beside its value.
QWidget* factRow(const QString& label, const QString& value, bool selectable = false);
QWidget* shareRow(DynamicColor dot, const QString& title, const QString& value);

} // namespace brevanto::DetailParts
