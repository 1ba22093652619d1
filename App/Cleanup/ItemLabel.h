#pragma once
// The label of one file-system item in the cleanup lists: a symbol by its kind and its
// name on the first line, its whole path below in small secondary text (both cut short
// in the middle), and lines of details under them that wrap. The review list and the
// receipt's items draw it from their delegates, so that a list of thousands of items
// stays one view.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace brevanto {

class ItemLabel {
public:
    static constexpr double lineSpacing = 2;   // between the three parts
    static constexpr double padding = 2;       // above and below
    static constexpr double symbolGap = 6;     // between the symbol and the name
    static constexpr double detailSpacing = 1; // between detail lines

    /// One line under the path, with a symbol before it when given.
    struct Detail {
        QString text;
        std::string_view symbol = {};
    };

    ItemLabel(const RawPath& path, std::optional<NodeKind> kind, std::vector<Detail> details);

    /// "folder" for a folder, "arrow.turn.up.right" for a link, "doc" for the rest and
    /// for an unknown kind.
    static std::string_view symbol(std::optional<NodeKind> kind);
    static QFont nameFont();
    static QFont smallFont();

    const QString& name() const { return name_; }
    /// The whole path's display text, also the label's tooltip.
    const QString& pathText() const { return pathText_; }
    const std::vector<Detail>& details() const { return details_; }
    /// The symbol drawn before the name.
    std::string_view shownSymbol() const { return symbol_; }

    /// The height it takes at `width`.
    double height(double width) const;
    /// Draws it from the top of `rect`.
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    /// The lines each detail wraps to at `width`.
    std::vector<std::vector<QString>> detailLines(double width) const;

    QString name_;
    QString pathText_;
    std::string_view symbol_;
    std::vector<Detail> details_;
};

} // namespace brevanto
