#include "SystemDataInspector/ExportFile.h"

#include "CleanupEngine/PrivateFiles.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/Uuid.h"

#include <cerrno>
#include <fcntl.h>

namespace brevanto::ExportFile {

std::string WriteError::description(const RawPath& target) const {
    return operation + " " + target.displayString() + ": " + error.text();
}

std::optional<WriteError> write(const RawPath& target, std::string_view bytes, FileOperations& operations) {
    const std::string& full = target.bytes();
    const std::size_t slash = full.rfind('/');
    if (target.containsNul() || full.empty() || full.front() != '/' || slash == std::string::npos ||
        slash + 1 == full.size())
        return WriteError{"choose", {EINVAL}};
    const std::string name = full.substr(slash + 1);
    if (name == "." || name == "..")
        return WriteError{"choose", {EINVAL}};
    const std::string folderPath = slash == 0 ? std::string("/") : full.substr(0, slash);

    // The folder is the one the caller named, links on its way included; only the
    // file's own name is never followed. The calls give a negated error number.
    const int opened = operations.openat(AT_FDCWD, folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return WriteError{"open the folder of", {-opened}};
    const UniqueFd folder(opened);

    std::string temporary;
    int created = -EEXIST;
    for (int attempt = 0; attempt < 8 && created == -EEXIST; ++attempt) {
        temporary = "." + name + "." + Uuid::random().text().substr(0, 8) + ".part";
        created = operations.openFile(folder.get(), temporary.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (created < 0)
        return WriteError{"create a file beside", {-created}};
    UniqueFd file(created);

    auto fail = [&](std::string operation, int code) {
        file.reset();
        operations.unlinkat(folder.get(), temporary.c_str(), 0);
        return WriteError{std::move(operation), {code}};
    };
    // The mode given to open is cut by the umask; a document that may hold paths is
    // the user's alone.
    if (const int result = operations.fchmod(file.get(), 0600); result < 0)
        return fail("set the permissions of", -result);
    if (std::optional<WriteFailure> failure = writeAll(operations, file.get(), bytes))
        return fail("write", failure->error.code);
    if (std::optional<FSError> failure = syncFile(operations, file.get()))
        return fail("sync", failure->code);
    file.reset();
    // rename never follows a link at the target: the link itself is replaced.
    if (const int result =
            operations.renameat2(folder.get(), temporary.c_str(), folder.get(), name.c_str(), 0);
        result < 0)
        return fail("rename into", -result);
    if (std::optional<FSError> failure = syncFolder(operations, folder.get()))
        return WriteError{"sync the folder of", *failure};
    return std::nullopt;
}

} // namespace brevanto::ExportFile
