#pragma once
// The files of one open-file report as the rows of a list, in the report's order (largest
// first), each identified by its position: two descriptors of one file are two rows.

#include "Scanner/UnlinkedFileInspector.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractListModel>
#include <vector>

namespace brevanto {

class UnlinkedFilesModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        /// The command, or "Process <pid>" (also the display role).
        TitleRole = Qt::UserRole + 1,
        /// "PID … · Descriptor … · Logical size".
        DetailRole,
        /// The size in the unit style, or "Unknown".
        SizeRole,
        /// The path as lsof gave it; an invalid value when it gave none.
        NameRole,
    };

    explicit UnlinkedFilesModel(QObject* parent = nullptr);

    void setFiles(std::vector<UnlinkedFile> files);
    const std::vector<UnlinkedFile>& files() const { return files_; }
    void setUnitStyle(ByteUnitStyle style);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<UnlinkedFile> files_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
};

} // namespace brevanto
