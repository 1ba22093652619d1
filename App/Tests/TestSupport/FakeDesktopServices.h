#pragma once
// Desktop services that record what they are asked: each reveal's items, each item
// opened, each text put on the clipboard.

#include "Model/DesktopServices.h"

#include <vector>

namespace brevanto::test {

class FakeDesktopServices final : public DesktopServices {
public:
    std::vector<QList<QUrl>> reveals;
    std::vector<QUrl> opened;
    std::vector<QString> clipboard;

    void reveal(const QList<QUrl>& items) override { reveals.push_back(items); }
    void open(const QUrl& item) override { opened.push_back(item); }
    void setClipboardText(const QString& text) override { clipboard.push_back(text); }
};

} // namespace brevanto::test
