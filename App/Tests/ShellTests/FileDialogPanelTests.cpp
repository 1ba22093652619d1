// The file chooser's dialog, driven as a user would drive it, offscreen.

#include "Shell/FileDialogPanel.h"
#include "TestSupport/TempTree.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The arguments are, in order, whether folders may be chosen, whether files may be, and whether
// several items may be. The button text and the message are fixed here and repeated as literals in
// the tests below, so a change to either must be made in both places.
OpenPanelRequest request(bool folders, bool files, bool multiple) {
    return OpenPanelRequest::make(QStringLiteral("Exclude"),
                                  QStringLiteral("Choose items to skip in future scans."), folders, files,
                                  multiple);
}

QFileDialog* shownDialog() {
    // The panel hands out a future and not its dialog, so the tests look for the dialog among the
    // application's top-level widgets. The first visible one wins, which is enough while one
    // dialog is open at a time.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(FileDialogPanel, EachRequestGetsItsDialog) {
    struct Case {
        const char* name;
        OpenPanelRequest request;
        QFileDialog::FileMode mode;
        // True when the dialog must be Qt's own widget instead of the platform's. The table
        // expects this just for the request that mixes folders and files.
        bool qtsOwn;
    };
    const Case cases[] = {
        {"one folder", request(true, false, false), QFileDialog::Directory, false},
        {"folders and files", request(true, true, true), QFileDialog::ExistingFiles, true},
        {"one file", request(false, true, false), QFileDialog::ExistingFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = FileDialogPanel::makeDialog(c.request);
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->testOption(QFileDialog::DontUseNativeDialog), c.qtsOwn);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Exclude"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose items to skip in future scans."));
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    }
}

TEST(FileDialogPanel, FoldersAndFilesAreChosenTogether) {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("Caches");
    std::string file = tree.writeFile("big.iso", "iso");
    FileDialogPanel panel;
    QFuture<std::optional<QStringList>> chosen = panel.choose(request(true, true, true));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The names typed below are relative, so the dialog must stand in the tree's root before they
    // are entered.
    dialog->setDirectory(QString::fromStdString(tree.root()));
    // The object names "fileNameEdit" and "buttonBox" belong to the child widgets of Qt's own
    // dialog. The lookup works because a request for folders and files together turns the native
    // dialog off.
    auto* names = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(names, nullptr);
    // Several names go into the one field, with quotes around each, and the dialog splits them at
    // the quotes.
    names->setText(QStringLiteral("\"Caches\" \"big.iso\""));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* exclude = nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (button->isVisible() && button->text() == QStringLiteral("Exclude"))
            exclude = qobject_cast<QPushButton*>(button);
    ASSERT_NE(exclude, nullptr);
    exclude->click();
    // The wait runs the event loop until the future finishes. It is an assertion because result()
    // on an unfinished future would block the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.isFinished(); }));
    ASSERT_TRUE(chosen.result().has_value());
    QStringList paths = *chosen.result();
    QStringList expected{QString::fromStdString(file), QString::fromStdString(folder)};
    // The order of the chosen paths is not part of what is tested, so both lists are sorted before
    // they are compared.
    paths.sort();
    expected.sort();
    EXPECT_EQ(paths, expected);
}

TEST(FileDialogPanel, CancellingChoosesNothing) {
    FileDialogPanel panel;
    QFuture<std::optional<QStringList>> chosen = panel.choose(request(true, false, false));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.isFinished(); }));
    // Cancelling must still finish the future, with an empty optional and not with an empty list.
    EXPECT_FALSE(chosen.result().has_value());
}

} // namespace
} // namespace brevanto
