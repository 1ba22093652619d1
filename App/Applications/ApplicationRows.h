#pragma once
// The rows of the application table: each application the page's model lists (scope and
// filter applied, in inventory order) joined with what the model has learnt of it, its
// texts made once when the model changes, never while painting. Two columns, Name and
// Size.

#include "Applications/ApplicationsModel.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <optional>
#include <vector>

namespace brevanto {

struct AppRow {
    InstalledApplication app;
    std::optional<ItemMeasurement> measurement;
    bool running = false;
    QIcon icon;
    std::optional<Date> lastUsed;
    int supportCount = 0;
    std::optional<std::int64_t> supportBytes;
    int order = 0; // in the model's list

    QString name;
    QString sizeText;
    bool sizeSecondary = true;
    QString supportText; // empty without support items
    QString subtitle;

    const RawPath& id() const { return app.path; }
    /// The measurement's allocated bytes, −1 when not measured.
    std::int64_t sizeKey() const { return measurement ? measurement->allocatedBytes : -1; }
};

class ApplicationRows final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, size, columnCount_ };
    enum Role {
        pathRole = Qt::UserRole + 1, // the bundle path's bytes (QByteArray)
        sizeKeyRole,
        orderRole,
        secondaryRole, // the size text is in the secondary style
        supportRole,
        subtitleRole,
        runningRole,
        protectedRole,
    };

    static constexpr std::string_view runningLabel = "Running";
    /// The lock's label beside an application the system protects.
    static constexpr PlatformText protectedLabel{"Part of macOS", "Part of the system"};

    ApplicationRows(ApplicationsModel& model, ByteUnitStyle unitStyle, QObject* parent = nullptr);

    void setUnitStyle(ByteUnitStyle style);
    const std::vector<AppRow>& rows() const { return rows_; }
    /// Builds the rows again from the model.
    void rebuild();

    /// The size column's text of a measurement, and whether it is in the secondary style.
    static std::pair<QString, bool> sizeText(const std::optional<ItemMeasurement>& measurement,
                                             ByteUnitStyle style);
    /// "+3 support files · 12 MB", always in decimal units; empty for no items.
    static QString supportText(int count, std::optional<std::int64_t> bytes);
    /// The last use, else the version and the signer's label joined by " · ".
    static QString subtitle(const InstalledApplication& app, std::optional<Date> lastUsed, Date now);
    static QString signerLabel(CodeSigner signer);
    /// What tells an application from others of the same name: its desktop entry's file
    /// name where theirs differ, else its package where theirs differ, else its path.
    static QString distinction(const InstalledApplication& app,
                               const std::vector<const InstalledApplication*>& sameNamed);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ApplicationsModel& model_;
    ByteUnitStyle unitStyle_;
    std::vector<AppRow> rows_;
};

} // namespace brevanto
