/*
 * Tests the flag word against two masks and one single flag in a fixed order and returns the
 * sentence of the first that matches, so an object that is both locked and restricted is reported
 * as locked.
 */
#include "CleanupEngine/FlagRefusal.h"

#include "CleanupEngine/DirectoryHandle.h"

#include <string_view>

namespace brevanto {

namespace {

/// Texts that name a facility of one platform only.
struct FlagText {
    std::string_view darwinText;
    std::string_view linuxText;
};

constexpr FlagText restrictedText{"macOS protects it (restricted).", "The system protects it (restricted)."};

constexpr std::uint32_t lockedFlags =
    FileFlags::userImmutable | FileFlags::userAppend | FileFlags::systemImmutable | FileFlags::systemAppend;
// The mask is tested for overlap, so either bit alone is enough for the restricted sentence.
constexpr std::uint32_t restrictedFlags = FileFlags::restricted | FileFlags::noUnlink;

} // namespace

std::optional<std::string> flagRefusal(std::uint32_t bsdFlags, const PolicyTable& table) {
    if (bsdFlags & lockedFlags)
        return "It is locked (immutable or append-only).";
    if (bsdFlags & restrictedFlags)
        return std::string(table.linuxTexts ? restrictedText.linuxText : restrictedText.darwinText);
    if (bsdFlags & FileFlags::dataless)
        return "It is a cloud placeholder; moving it would also remove it from the cloud.";
    return std::nullopt;
}

} // namespace brevanto
