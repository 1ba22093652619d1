#pragma once
// The Applications page's pane for the selected leftover, scrolling: its name and kind,
// its identifier, confidence and size, its path, Show in File Manager and "Move to
// Trash…" (which asks the cleanup model for the review of this one item, and waits
// while a review is planned), why it looks left over and what to check before removing
// it. Drawn afresh when what it shows changes; it asks the page model to measure the
// leftover each time another one is shown.

#include "Applications/ApplicationsModel.h"
#include "StorageDomain/ByteFormatting.h"

#include <QScrollArea>
#include <QStringList>
#include <memory>
#include <optional>

namespace brevanto {

class CleanupModelInterface;
class DesktopServices;

class LeftoverDetail final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr std::string_view footer =
        "Leftovers are never selected automatically. Each one is reviewed and moved to the Trash on its own.";

    LeftoverDetail(ApplicationsModel& model, CleanupModelInterface& cleanup,
                   std::shared_ptr<DesktopServices> desktop, ByteUnitStyle unitStyle,
                   QWidget* parent = nullptr);
    ~LeftoverDetail() override;

    /// The leftover shown, by path; absent, or one the snapshot lacks, shows nothing.
    void setLeftover(std::optional<RawPath> path);
    const std::optional<RawPath>& leftover() const { return path_; }
    void setUnitStyle(ByteUnitStyle style);

    /// A titled list of lines, each after a bullet; the title shows without lines too.
    static QWidget* section(const QString& title, const QStringList& lines);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<OrphanCandidate> shown() const;

    ApplicationsModel& model_;
    CleanupModelInterface& cleanup_;
    std::shared_ptr<DesktopServices> desktop_;
    ByteUnitStyle unitStyle_;
    std::optional<RawPath> path_;
    bool rebuilding_ = false;
};

} // namespace brevanto
