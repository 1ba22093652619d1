/*
 * Reads a file on a pool thread and shows it on one of four stacked faces: blank while loading,
 * picture, text or summary. preview() numbers each request and queues the result back to the GUI
 * thread, where present() runs only if that number is still the latest. present() lets the static
 * faceOf() choose the face and falls back to the summary when a picture fails to decode. Another
 * preview and closing the window both raise the number, so an outdated result is dropped.
 */
#include "Explorer/FilePreview.h"

#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/DesktopServices.h"
#include "StorageDomain/FileTypeGroup.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cstring>

namespace brevanto {

namespace {

QString nameOf(const RawPath& path) {
    return QString::fromStdString(DisplayName::render(path.lastComponent()));
}

// The decoder works lazily: storing its result as a QString runs the conversion, so hasError() is
// meaningful only after that. With Stateless, a sequence left incomplete at the end counts as an
// error too, which textBytes() needs to notice a split character.
bool decodes(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return !decoder.hasError();
}

/// The leading bytes of a text, up to `textCap`, without a character cut at the end.
std::optional<QByteArrayView> textBytes(const PreviewFile& file) {
    QByteArrayView bytes(file.head);
    // Taken before the cap shortens `bytes`, as their size could not show the cut afterwards.
    bool cut = file.truncated || bytes.size() > FilePreview::textCap;
    bytes = bytes.first(std::min<qsizetype>(bytes.size(), FilePreview::textCap));
    // A NUL is valid UTF-8, so decoding alone would let such binary data pass as text.
    if (bytes.contains('\0'))
        return std::nullopt;
    // A character split by the cap is up to 3 bytes short of whole.
    for (int drop = 0; drop <= (cut ? 3 : 0) && drop <= bytes.size(); ++drop)
        if (decodes(bytes.first(bytes.size() - drop)))
            return bytes.first(bytes.size() - drop);
    // If the cap leaves one byte of a three-byte character, all 262144 bytes fail to decode, but
    // 262143 pass and are returned above. An uncut file gets a single try, so a broken ending
    // there means it is not text.
    return std::nullopt;
}

} // namespace

FilePreview::Face FilePreview::faceOf(const PreviewFile& file) {
    if (file.refusal != PreviewFile::Refusal::none)
        return Face::summary;
    // Only a file read to its end is tried as an image. This test precedes the one for text
    // because some image formats, XPM for one, are valid text as well.
    if (!file.truncated && !file.head.isEmpty()) {
        QBuffer buffer;
        buffer.setData(file.head);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead())
            return Face::image;
    }
    if (!file.head.isEmpty() && textBytes(file))
        return Face::text;
    return Face::summary;
}

QString FilePreview::textOf(const PreviewFile& file) {
    auto bytes = textBytes(file);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

QString FilePreview::summaryOf(const PreviewFile& file, ByteUnitStyle style) {
    switch (file.refusal) {
    case PreviewFile::Refusal::notRegular:
        return QStringLiteral("Only regular files are previewed.");
    case PreviewFile::Refusal::failed:
        return QStringLiteral("This file could not be read: ") +
               QString::fromLocal8Bit(std::strerror(file.error));
    case PreviewFile::Refusal::none:
        break;
    }
    // The kind comes from the name alone, not from the bytes that were read.
    std::string name(file.path.lastComponent());
    std::string_view group = title(fileTypeGroupOf(name));
    return QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size())) +
           QStringLiteral(" \u00B7 ") + ExplorerFormatting::bytes(file.size, style);
}

FilePreview::FilePreview(std::shared_ptr<PreviewReading> reader, ByteUnitStyle style, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , reader_(std::move(reader))
    , style_(style)
    , faces_(new QStackedWidget(this))
    , image_(new QLabel(this))
    , text_(new QPlainTextEdit(this)) {
    // A closed window is only hidden, so the same object can take the next preview().
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(640, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(faces_);

    loadingFace_ = new QWidget(this);
    faces_->addWidget(loadingFace_);
    image_->setAlignment(Qt::AlignCenter);
    // A label asks for at least its pixmap's size; this explicit minimum lets the window shrink
    // below the picture it shows.
    image_->setMinimumSize(1, 1);
    faces_->addWidget(image_);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    faces_->addWidget(text_);

    summaryFace_ = new QWidget(this);
    auto* summary = new QVBoxLayout(summaryFace_);
    summary->setSpacing(8);
    summary->addStretch(1);
    summary->addWidget(new SymbolImage("doc", 48, TextColor::secondary(), summaryFace_), 0, Qt::AlignHCenter);
    name_ = new WrappedText(QString(), Typography::font(TextStyle::title3, QFont::DemiBold),
                            TextColor::primary(), summaryFace_);
    name_->setTextAlignment(Qt::AlignHCenter);
    summary->addWidget(name_, 0, Qt::AlignHCenter);
    summary_ = new WrappedText(QString(), Typography::font(TextStyle::callout), TextColor::secondary(),
                               summaryFace_);
    summary_->setTextAlignment(Qt::AlignHCenter);
    summary->addWidget(summary_, 0, Qt::AlignHCenter);
    summary->addStretch(1);
    faces_->addWidget(summaryFace_);
}

void FilePreview::preview(const QUrl& url) {
    url_ = url;
    // If A is asked for as request 1 and B as request 2, A's late result carries 1, no longer
    // matches and is dropped.
    int64_t request = ++request_;
    face_ = Face::loading;
    faces_->setCurrentWidget(loadingFace_);
    std::optional<RawPath> path = rawPathOfFileURL(url);
    setWindowTitle(path ? nameOf(*path) : url.fileName());
    if (!path) {
        PreviewFile refused;
        refused.refusal = PreviewFile::Refusal::failed;
        refused.error = EINVAL;
        present(std::move(refused));
        return;
    }
    QPointer<FilePreview> self(this);
    // The guard is only moved on the worker, never copied, so its count changes only on
    // the GUI thread.
    QThreadPool::globalInstance()->start([self, reader = reader_, path = *path, request]() mutable {
        // The task holds its own share of the reader, so a read can finish after the window is
        // destroyed.
        auto file = std::make_shared<PreviewFile>(reader->read(path, readCap));
        // Addressed to the application object because the window may be gone by now. `self` is
        // tested on the GUI thread, where the window is destroyed too, so it cannot vanish between
        // the test and the use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), file, request] {
                if (self && self->request_ == request)
                    self->present(std::move(*file));
            },
            Qt::QueuedConnection);
    });
}

void FilePreview::present(PreviewFile file) {
    face_ = faceOf(file);
    switch (face_) {
    case Face::image: {
        QBuffer buffer;
        buffer.setData(file.head);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Applies the orientation stored in the image, so a photo taken sideways stands upright.
        reader.setAutoTransform(true);
        picture_ = reader.read();
        if (!picture_.isNull()) {
            fitImage();
            faces_->setCurrentWidget(image_);
            break;
        }
        // canRead() judges by the start of the data, so decoding can still fail here; the summary
        // is then shown instead.
        face_ = Face::summary;
        [[fallthrough]];
    }
    // faceOf() does not return `loading`; the label is there to cover the whole enum.
    case Face::summary:
    case Face::loading:
        face_ = Face::summary;
        name_->setText(nameOf(file.path));
        summary_->setText(summaryOf(file, style_));
        faces_->setCurrentWidget(summaryFace_);
        break;
    case Face::text:
        text_->setPlainText(textOf(file));
        faces_->setCurrentWidget(text_);
        break;
    }
}

void FilePreview::fitImage() {
    if (picture_.isNull())
        return;
    // Bounding by the picture's own size means it is never enlarged: 100×50 stays so in a 640×480
    // label, while 2000×1000 becomes 640×320. Scaling starts from picture_, not from the last
    // pixmap, so detail returns when the window grows.
    QSize room = image_->size().boundedTo(picture_.size());
    image_->setPixmap(
        QPixmap::fromImage(picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void FilePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // picture_ may still hold an earlier image while another face is up, so the face decides.
    if (face_ == Face::image)
        fitImage();
}

void FilePreview::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Disowns a read still under way, which would otherwise fill the closed window. The URL is
    // cleared before closed() goes out, so its receivers already find url() empty.
    ++request_;
    url_.reset();
    emit closed();
}

void FilePreview::keyPressEvent(QKeyEvent* event) {
    // Space closes the preview as it opened it; Escape as any window.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace brevanto
