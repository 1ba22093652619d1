#include "SystemDataInspector/ExportFile.h"

#include "CleanupEngine/PlainPath.h"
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

std::optional<WriteError> makeFolder(const RawPath& folder, FileOperations& operations) {
    if (!isPlainAbsolutePath(folder))
        return WriteError{"choose", {EINVAL}};
    int opened = operations.openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return WriteError{"open the folder of", {-opened}};
    UniqueFd current(opened);
    for (std::string_view component : folder.components()) {
        const std::string name(component);
        // A folder on the way is the one the caller named, through a link if it is one.
        int next = operations.openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next == -ENOENT) {
            const int made = operations.mkdirat(current.get(), name.c_str(), 0700);
            if (made < 0 && made != -EEXIST)
                return WriteError{"create the folder", {-made}};
            // The one just made is opened without following a link, and is the user's alone
            // whatever the umask cut from the mode it was made with.
            next = operations.openat(current.get(), name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                return WriteError{"open the folder", {-next}};
            UniqueFd created(next);
            if (made == 0) {
                if (const int changed = operations.fchmod(created.get(), 0700); changed < 0)
                    return WriteError{"set the permissions of", {-changed}};
                if (std::optional<FSError> failure = syncFolder(operations, current.get()))
                    return WriteError{"sync the folder of", *failure};
            }
            current = std::move(created);
            continue;
        }
        if (next < 0)
            return WriteError{"open the folder", {-next}};
        current = UniqueFd(next);
    }
    return std::nullopt;
}

} // namespace brevanto::ExportFile
