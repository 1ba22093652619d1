// The built-in preview: what its reader opens and refuses on a real temporary tree
// (links anywhere on the path, FIFOs, devices, folders), the cap, and which face a file
// gets (picture, text or summary), and the window over the explorer's Quick Look URL.

#include "Design/WrappedText.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/FilePreview.h"
#include "Explorer/PreviewReader.h"
#include "ExplorerViewFixture.h"
#include "Model/DesktopServices.h"
#include "Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <chrono>
#include <future>
#include <sys/stat.h>

namespace brevanto::test {
namespace {

using Refusal = PreviewFile::Refusal;

// Encodes a small real picture in memory, so the image tests hand the preview bytes a decoder
// accepts. The buffer writes straight into `bytes`, which is why it is declared first and outlives
// it.
QByteArray png() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(PreviewReader, ReadsRegularFilesUpToTheCapAndRefusesEverythingElse) {
    TempTree tree;
    tree.writeFile("notes.txt", "hello\n");
    tree.writeFile("big.bin", std::string(5000, 'x'));
    tree.makeDirectory("folder");
    tree.makeSymlink("link.txt", tree.path("notes.txt"));
    tree.makeSymlink("through", tree.path("folder"));
    tree.writeFile("folder/inside.txt", "in");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);

    FilePreviewReader reader;
    // Six bytes under a cap of 1000: the whole file is the head, and nothing counts as cut.
    PreviewFile notes = reader.read(RawPath(tree.path("notes.txt")), 1000);
    EXPECT_EQ(notes.refusal, Refusal::none);
    EXPECT_EQ(notes.head, QByteArray("hello\n"));
    EXPECT_EQ(notes.size, 6);
    EXPECT_FALSE(notes.truncated);

    // The cap limits only what is read. With 1000 the head stops at 1000 bytes, while `size` still
    // gives the 5000 on disk.
    PreviewFile big = reader.read(RawPath(tree.path("big.bin")), 1000);
    EXPECT_EQ(big.head.size(), 1000);
    EXPECT_TRUE(big.truncated);
    EXPECT_EQ(big.size, 5000);
    // A cap equal to the size is no cut: all 5000 bytes fit, so `truncated` stays false.
    PreviewFile exact = reader.read(RawPath(tree.path("big.bin")), 5000);
    EXPECT_EQ(exact.head.size(), 5000);
    EXPECT_FALSE(exact.truncated);

    // A link as the file, or on the way to it, is not followed.
    EXPECT_EQ(reader.read(RawPath(tree.path("link.txt")), 1000).refusal, Refusal::notRegular);
    // The link here is a folder on the way, so the refusal is `failed` with ELOOP, unlike a link
    // as the last part, which counts as not regular.
    PreviewFile through = reader.read(RawPath(tree.path("through/inside.txt")), 1000);
    EXPECT_EQ(through.refusal, Refusal::failed);
    EXPECT_EQ(through.error, ELOOP);
    EXPECT_TRUE(through.head.isEmpty());

    // A FIFO nobody writes to is refused at once, not waited on; so is a folder, and a
    // device is never opened for reading.
    auto pipe = std::async(std::launch::async, [&] { return reader.read(RawPath(tree.path("pipe")), 1000); });
    ASSERT_EQ(pipe.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(pipe.get().refusal, Refusal::notRegular);
    EXPECT_EQ(reader.read(RawPath(tree.path("folder")), 1000).refusal, Refusal::notRegular);
    EXPECT_EQ(reader.read(RawPath("/dev/zero"), 1000).refusal, Refusal::notRegular);
    // A path that isn't there keeps the system's own error number.
    EXPECT_EQ(reader.read(RawPath(tree.path("missing")), 1000).error, ENOENT);
}

TEST(PreviewFaces, ImagesTextAndEverythingElse) {
    // Makes a preview file without touching the disk. The size follows the head, so a case that
    // needs another size or name sets it afterwards.
    auto file = [](QByteArray head, bool truncated = false) {
        PreviewFile made;
        made.path = RawPath("/x/name.dat");
        made.head = std::move(head);
        made.size = made.head.size();
        made.truncated = truncated;
        return made;
    };
    EXPECT_EQ(FilePreview::faceOf(file(png())), FilePreview::Face::image);
    // A picture cut by the cap is not decoded.
    EXPECT_EQ(FilePreview::faceOf(file(png(), true)), FilePreview::Face::summary);
    EXPECT_EQ(FilePreview::faceOf(file("plain text\n")), FilePreview::Face::text);
    EXPECT_EQ(FilePreview::faceOf(file("caf\xC3\xA9")), FilePreview::Face::text);
    // A character the cap split is left out of the text.
    PreviewFile split = file("ab\xC3", true);
    EXPECT_EQ(FilePreview::faceOf(split), FilePreview::Face::text);
    EXPECT_EQ(FilePreview::textOf(split), QStringLiteral("ab"));
    // The length 3 is spelled out because a plain literal would end at the NUL and leave just "a",
    // which is text.
    EXPECT_EQ(FilePreview::faceOf(file(QByteArray("a\0b", 3))), FilePreview::Face::summary);
    // 0xFF can't occur in UTF-8, so these bytes are not text either.
    EXPECT_EQ(FilePreview::faceOf(file("\xFF\xFE bad")), FilePreview::Face::summary);
    EXPECT_EQ(FilePreview::faceOf(file("")), FilePreview::Face::summary);

    PreviewFile movie = file(QByteArray(10, '\0'));
    movie.path = RawPath("/x/clip.mov");
    // The summary takes its size from this field, not from the ten bytes of the head: 2,500,000
    // reads as 2.50 MB. The kind comes from the name's .mov ending, since zeros say nothing of a
    // video.
    movie.size = 2'500'000;
    EXPECT_EQ(FilePreview::summaryOf(movie, ByteUnitStyle::decimal), QStringLiteral("Video \u00B7 2.50 MB"));
    PreviewFile pipe;
    // For a refused file the reason replaces the kind and size.
    pipe.refusal = Refusal::notRegular;
    EXPECT_EQ(FilePreview::summaryOf(pipe, ByteUnitStyle::decimal),
              QStringLiteral("Only regular files are previewed."));
}

class PreviewWindow : public FakeIndexViews {};

TEST_F(PreviewWindow, FollowsTheQuickLookURLAndClosingClearsIt) {
    TempTree files;
    QByteArray picture = png();
    // The size is passed along because PNG data holds NUL bytes, at which a plain C string would
    // end.
    files.writeFile("red.png", std::string(picture.constData(), static_cast<size_t>(picture.size())));
    files.writeFile("readme.txt", "Brevanto\nline two\n");
    openScan();
    ExplorerView view(*app);
    view.show();
    // No preview window exists until the first Quick Look URL is set.
    EXPECT_EQ(view.preview(), nullptr);

    explorer->setQuickLookURL(fileURL(RawPath(files.path("red.png"))));
    ASSERT_NE(view.preview(), nullptr);
    FilePreview& preview = *view.preview();
    // The file is read in the background, so the window starts on its loading face and the test
    // waits for it to leave that.
    settleUntil([&] { return preview.face() != FilePreview::Face::loading; });
    EXPECT_EQ(preview.face(), FilePreview::Face::image);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("red.png"));
    Pictures::grab(preview, "preview-image");

    explorer->setQuickLookURL(fileURL(RawPath(files.path("readme.txt"))));
    // Waits for the text face itself: "not loading" could already be true of the picture shown
    // before.
    settleUntil([&] { return preview.face() == FilePreview::Face::text; });
    EXPECT_EQ(preview.textView()->toPlainText(), QStringLiteral("Brevanto\nline two\n"));
    Pictures::grab(preview, "preview-text");

    // Window and URL follow each other both ways. Closing the window clears the URL, a new URL
    // shows the same window again, and clearing the URL hides it.
    preview.close();
    EXPECT_FALSE(explorer->quickLookURL().has_value());
    explorer->setQuickLookURL(fileURL(RawPath(files.path("red.png"))));
    EXPECT_TRUE(preview.isVisible());
    explorer->setQuickLookURL(std::nullopt);
    EXPECT_FALSE(preview.isVisible());
}

} // namespace
} // namespace brevanto::test
