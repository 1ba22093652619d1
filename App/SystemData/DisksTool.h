#pragma once
// The desktop's disk tool, which manages volumes and their snapshots: GNOME Disks, else
// KDE Partition Manager. It is started on its own, with no argument, and not waited for;
// without either tool the buttons that would open it are left out.

#include <QString>
#include <functional>
#include <optional>

namespace brevanto {

class DisksTool {
public:
    /// Whether a file is an executable program.
    using IsExecutable = std::function<bool(const QString& path)>;
    /// Starts a program detached with no argument; answers whether it started.
    using Start = std::function<bool(const QString& program)>;

    static inline const QString gnomeDisks = QStringLiteral("/usr/bin/gnome-disks");
    static inline const QString partitionManager = QStringLiteral("/usr/bin/partitionmanager");

    /// The tool of this machine.
    static DisksTool system();
    DisksTool(IsExecutable isExecutable, Start start);

    /// The first of the two tools that is installed; looked up at each call.
    std::optional<QString> program() const;
    bool isAvailable() const { return program().has_value(); }
    /// Starts the tool; nothing happens without one.
    void open() const;

private:
    IsExecutable isExecutable_;
    Start start_;
};

} // namespace brevanto
