// Desktop entries that would hold the Applications page: an icon that is a FIFO, a name of a
// megabyte, a name with a right-to-left override, beside an ordinary entry. A home in a
// temporary folder gets them in its ~/.local/share/applications; the live inventory of
// that home is read on the pool as the page reads it, the images as the running program
// reads them, and the table and the detail pane are made offscreen. Timed: the read, the
// table's first rows, and the selection of each application until its pane is drawn; and
// the longest the GUI thread's event loop waited meanwhile (a 1 ms timer's longest gap).
// The last line is one JSON object.
//
//   hostile-entries-benchmark

#include "Applications/ApplicationDetail.h"
#include "Applications/ApplicationIcon.h"
#include "Applications/ApplicationTable.h"
#include "Applications/ApplicationsModel.h"
#include "Model/AsyncWork.h"
#include "NoCleanup.h"
#include "StallProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using namespace brevanto;

class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
    std::unique_ptr<ClockTimer> after(double, std::function<void()>) override { return nullptr; }
};

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/brevanto-hostile-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path home(pattern);
    const std::filesystem::path entries = home / ".local/share/applications";
    const std::string fifo = (home / "icon.png").string();
    std::filesystem::create_directories(entries);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        std::perror("mkfifo");
        return 1;
    }
    const std::string program = (home / "bin/tool").string();
    write(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    write(entries / "fifo.desktop", "[Desktop Entry]\nType=Application\nName=Fifo icon\nIcon=" + fifo +
                                        "\nExec=" + program + " --fifo\n");
    write(entries / "huge.desktop", "[Desktop Entry]\nType=Application\nName=" + std::string(1'000'000, 'N') +
                                        "\nExec=/nowhere/huge\n");
    write(entries / "rlo.desktop",
          "[Desktop Entry]\nType=Application\nName=invoice\u202Etxt.exe\\nsecond line\nExec=/nowhere/rlo\n");
    write(entries / "plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\nExec=/nowhere/plain\n");
    // The inventory and the images of this home only.
    qputenv("HOME", home.c_str());
    qputenv("XDG_DATA_HOME", (home / ".local/share").c_str());
    qputenv("XDG_DATA_DIRS", (home / "none").c_str());

    QApplication application(argc, argv);
    AsyncWork work;
    ApplicationsModel model(liveApplicationsSource(work), std::make_shared<SystemClock>(), std::nullopt,
                            [&work, search = IconSearch::current()](const InstalledApplication& app) {
                                return work.run([app, search] { return applicationImage(app, search); });
                            });
    bench::NoCleanup cleanup;
    ApplicationTable table(model, ByteUnitStyle::decimal);
    ApplicationDetail detail(model, cleanup, nullptr, ByteUnitStyle::decimal);
    table.resize(414, 500);
    detail.resize(234, 548);
    table.show();
    detail.show();
    bench::StallProbe stalls;

    QElapsedTimer timer;
    stalls.phase = "read";
    timer.start();
    model.refresh();
    if (!QTest::qWaitFor([&] { return model.snapshot().has_value(); }, 60'000)) {
        std::fprintf(stderr, "the inventory did not arrive\n");
        return 1;
    }
    const double readMs = milliseconds(timer);

    std::string selections;
    double slowestSelection = 0;
    for (const InstalledApplication& app : model.snapshot()->applications) {
        stalls.phase = "select";
        timer.restart();
        model.setSelectedApp(app.path);
        detail.setApplication(app.path);
        detail.repaint();
        QCoreApplication::processEvents();
        const double ms = milliseconds(timer);
        slowestSelection = std::max(slowestSelection, ms);
        selections += (selections.empty() ? "" : ", ") + std::to_string(ms);
    }
    stalls.phase = "after";
    QTest::qWait(200); // the images land
    std::filesystem::remove_all(home);
    std::printf(
        "{\"applications\": %zu, \"read_ms\": %.1f, \"select_ms\": [%s], \"slowest_select_ms\": %.1f, "
        "\"longest_gui_wait_ms\": %.1f, \"during\": \"%s\"}\n",
        model.snapshot()->applications.size(), readMs, selections.c_str(), slowestSelection, stalls.longest,
        stalls.during.c_str());
    return 0;
}
