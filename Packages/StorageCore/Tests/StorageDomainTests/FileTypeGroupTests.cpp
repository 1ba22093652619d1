/*
 * Pins how a file name is sorted into a group by its extension, and what the table behind that
 * lookup holds. fileTypeGroupOf takes the extension from the name without regard to case, and a
 * name with no known extension becomes other. The table from fileTypeGroupByExtension is one
 * shared object, which the thread test confirms by comparing addresses.
 */
#include "StorageDomain/FileTypeGroup.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace brevanto;

namespace {

TEST(FileTypeGroup, OfName) {
    // Only the part after the last dot counts, so backup.zip.partial is not an archive. A name
    // whose sole dot comes first, such as .mp4, has no extension, and neither has one that ends in
    // a dot.
    const std::pair<const char*, FileTypeGroup> cases[] = {
        {"Movie.MOV", FileTypeGroup::video},
        {"archive.tar.gz", FileTypeGroup::archive},
        {".zshrc", FileTypeGroup::other},
        {"Makefile", FileTypeGroup::other},
        {"notes.", FileTypeGroup::other},
        {".mp4", FileTypeGroup::other},
        {"PHOTO.JPG", FileTypeGroup::image},
        {"Photo.JpEg", FileTypeGroup::image},
        {"backup.zip.partial", FileTypeGroup::other},
        {"x.m", FileTypeGroup::code},
        {"x.h", FileTypeGroup::code},
        {"x.c", FileTypeGroup::code},
        {"x.o", FileTypeGroup::code},
        {"x.a", FileTypeGroup::code},
        {"shot.raw", FileTypeGroup::image},
        {"talk.key", FileTypeGroup::document},
        {"book.pages", FileTypeGroup::document},
        {"sheet.numbers", FileTypeGroup::document},
        {"Installer.pkg", FileTypeGroup::diskImage},
        {"firmware.bin", FileTypeGroup::code},
        {"song.FLAC", FileTypeGroup::audio},
        {"model.safetensors", FileTypeGroup::code},
        {"", FileTypeGroup::other},
        {".", FileTypeGroup::other},
        {"..", FileTypeGroup::other},
        {"a..zip", FileTypeGroup::archive},
        {"caf\xc3\xa9.PDF", FileTypeGroup::document},
        // The Kelvin sign lower-cases to "k": full Unicode lower-casing.
        {"slides.\xe2\x84\xaa"
         "ey",
         FileTypeGroup::document},
        // A dot followed by a combining acute accent is not a whole "." character, so
        // the last whole dot is the first one.
        {"clip.mp4.\xcc\x81zip", FileTypeGroup::other},
        {"clip.zip.\xcc\x81", FileTypeGroup::other},
    };
    for (const auto& [name, group] : cases)
        EXPECT_EQ(fileTypeGroupOf(name), group) << name;
}

TEST(FileTypeGroup, TableHasEveryExtensionOnce) {
    const auto& table = fileTypeGroupByExtension();
    EXPECT_EQ(table.size(), 140u);
    std::size_t perGroup[8] = {};
    for (const auto& [extension, group] : table) {
        EXPECT_NE(group, FileTypeGroup::other);
        EXPECT_FALSE(extension.empty());
        // Names match in any case, so the keys are kept in one form: lower case, without the dot.
        EXPECT_EQ(extension.find_first_of(" .ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << extension;
        ++perGroup[static_cast<int>(group)];
    }
    // The counts follow the enum order and add up to the 140 above, so a new extension has to
    // raise both the total and its group's count. other stays at 0 because it is the result for
    // names the table does not cover.
    const std::size_t expected[8] = {16, 15, 23, 20, 13, 12, 41, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(perGroup[i], expected[i]) << rawValue(static_cast<FileTypeGroup>(i));
}

TEST(FileTypeGroup, TableIsBuiltOnceAcrossThreads) {
    std::vector<const void*> seen(8);
    {
        // The inner scope matters: std::jthread joins in its destructor, so the writes to seen are
        // finished before the loop below reads them. seen has its full size from the start, and
        // each thread writes only its own element.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] {
                seen[i] = &fileTypeGroupByExtension();
                (void)fileTypeGroupOf("x.mov");
            });
    }
    for (auto* p : seen)
        EXPECT_EQ(p, seen.front());
}

TEST(FileTypeGroup, TitlesRawValuesAndJson) {
    const std::tuple<FileTypeGroup, const char*, const char*> cases[] = {
        {FileTypeGroup::video, "video", "Video"},
        {FileTypeGroup::audio, "audio", "Audio"},
        {FileTypeGroup::image, "image", "Images"},
        {FileTypeGroup::document, "document", "Documents"},
        {FileTypeGroup::archive, "archive", "Archives"},
        {FileTypeGroup::diskImage, "diskImage", "Disk images & installers"},
        {FileTypeGroup::code, "code", "Code & developer"},
        {FileTypeGroup::other, "other", "Other"},
    };
    auto all = allCases<FileTypeGroup>();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& [group, raw, text] = cases[i];
        EXPECT_EQ(all[i], group);
        EXPECT_EQ(rawValue(group), raw);
        EXPECT_EQ(title(group), text);
        EXPECT_EQ(enumFromRaw<FileTypeGroup>(raw), group);
        EXPECT_EQ(decodeJson<FileTypeGroup>(encodeJson(group)), group);
    }
    // Raw values match by exact case, so the title Video is not accepted in place of video.
    EXPECT_FALSE(enumFromRaw<FileTypeGroup>("Video"));
    EXPECT_FALSE(decodeJson<FileTypeGroup>(R"("disk image")").has_value());
}

} // namespace
