#pragma once
// The explorer's Quick Look: a window that shows the file of `quickLookURL`, an image as
// a picture, text as text, anything else as its name, kind and size. The file is read
// off the GUI thread, by `PreviewReading`, up to a cap; closing the window clears the
// explorer's URL, and clearing the URL closes the window.

#include "Explorer/PreviewReader.h"
#include "StorageDomain/ByteFormatting.h"

#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace brevanto {

class WrappedText;

class FilePreview final : public QWidget {
    Q_OBJECT

public:
    /// At most this much of a file is read.
    static constexpr int64_t readCap = 16 * 1024 * 1024;
    /// At most this much of it is shown as text.
    static constexpr int64_t textCap = 256 * 1024;

    enum class Face { loading, image, text, summary };
    /// How `file` is shown: an image Qt can read (whole files only), text that is UTF-8
    /// without NUL bytes, else the summary.
    static Face faceOf(const PreviewFile& file);
    /// The text shown of a text file: its first bytes up to `textCap`, cut before a
    /// character the cap split.
    static QString textOf(const PreviewFile& file);
    /// "Images · 1.2 MB", and why nothing more is shown where the file was refused.
    static QString summaryOf(const PreviewFile& file, ByteUnitStyle style);

    FilePreview(std::shared_ptr<PreviewReading> reader, ByteUnitStyle style, QWidget* parent = nullptr);

    /// Shows the file of `url`; the last one asked for wins.
    void preview(const QUrl& url);
    const std::optional<QUrl>& url() const { return url_; }
    Face face() const { return face_; }
    QLabel* imageView() const { return image_; }
    QPlainTextEdit* textView() const { return text_; }
    WrappedText* nameText() const { return name_; }
    WrappedText* summaryText() const { return summary_; }

signals:
    /// The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(PreviewFile file);
    void fitImage();

    std::shared_ptr<PreviewReading> reader_;
    ByteUnitStyle style_;
    std::optional<QUrl> url_;
    int64_t request_ = 0;
    Face face_ = Face::loading;
    QImage picture_;
    QStackedWidget* faces_;
    QLabel* image_;
    QPlainTextEdit* text_;
    WrappedText* name_;
    WrappedText* summary_;
    QWidget* summaryFace_;
    QWidget* loadingFace_;
};

} // namespace brevanto
