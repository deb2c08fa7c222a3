// The window's Delete and Convert on many recordings, driven from the main
// window's event loop (offscreen) as the user does. Three parts:
// - Delete of N rows of a data folder (N recordings, each a data file and
//   its event file, in four dated folders), from the command until the rows
//   are gone and the window is given back, side by side in one run with
//   `rm -r` of the same folders: once with the four folder rows selected,
//   once with the folders opened and every row selected (Ctrl+A), whose
//   selection is timed too;
// - on a slow card of R recordings (every look-up of a path on it waits, as
//   on a FUSE card): the Convert command over its four folder rows, timed
//   until the progress window shows, then cancelled;
// - Delete of the same card's four folder rows.
// Each part runs in a home of its own, and prints how long the window's
// event loop stood still at most (a 1 ms timer that stops ticking) and, for
// Delete, when its progress window first showed.
//
// Usage: tallix-bench-delete [--runs N] [--slow MICROSECONDS] [--card RECORDINGS] [COUNT...]
//        default: 1 run, 1000 4000 20000 rows, a card of 4000 recordings at 500 us a look-up
#include "ChildRun.h"
#include "WindowBench.h"

#include "../tests/shell/ExplorerLists.h"
#include "../tests/support/FakeDeviceMonitor.h"
#include "../tests/support/FakeVolumes.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "shell/TallixViewForm.h"
#include "shell/conversion/ConversionRunner.h"
#include "shell/conversion/DataLogExporter.h"
#include "shell/conversion/ProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using bench::RunFor;
using bench::RunUntil;
using bench::StallMeter;

namespace {

const std::vector<std::string> Folders = {"20100501", "20100502", "20100503", "20100504"};

// count recordings in the four dated folders below root: one written by the
// data-file generator, copied under each name, and an event file beside each.
bool WriteRecordings(const fs::path& root, int count)
{
    mkdat::DatDescription description;
    description.name = "Tank";
    description.scans = 1;
    const fs::path first = root / "first.dat";
    fs::create_directories(root);
    std::string error;
    if (!mkdat::DatFileWriter(description).Write(first.string(), error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", first.c_str(), error.c_str());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const fs::path folder = root / Folders[static_cast<std::size_t>(i) % Folders.size()];
        fs::create_directories(folder);
        char stem[32];
        std::snprintf(stem, sizeof stem, "LOG%05d", i);
        fs::copy_file(first, folder / (std::string(stem) + ".DAT"));
        std::ofstream(folder / (std::string(stem) + ".EVT")) << "events";
    }
    fs::remove(first);
    return true;
}

std::size_t FilesBelow(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

struct Timing {
    double seconds = 0;
    qint64 longestStall = 0;
    // Since the command, when the progress window was first seen; -1: never.
    double progressShown = -1;
};

// The main window over a data folder and, when given, a card's drive.
class Window {
public:
    Window(const fs::path& data, const fs::path& card)
    {
        vtx::LocationsManager& registry = vtx::LocationsManager::instance();
        registry.Add(std::make_shared<vtx::Repository>("Data", data.string(), vtx::DATA_FOLDER));
        if (!card.empty())
            registry.Add(std::make_shared<vtx::DeviceStorage>("LOGGER", card.string(), vtx::QRT_7729));
        registry.Save("locations.xml");
        vtx::LocationsManager::destroy();
        m_form = std::make_unique<Tallix::TallixViewForm>(Tallix::CompanyInfoValues{});
        m_form->DeviceMonitor(std::make_unique<vtx::FakeDeviceMonitor>());
        Tallix::ConversionRunner::Install(*m_form, std::make_shared<Tallix::DataLogExporter>());
        m_form->show();
        m_locations = m_form->findChild<QTreeView*>(QStringLiteral("locationsView"));
        m_items = m_form->findChild<QTreeView*>(QStringLiteral("itemsView"));
        RunFor(100);
    }
    ~Window()
    {
        m_form.reset();
        vtx::LocationsManager::destroy();
    }

    int Rows() const { return m_items->model()->rowCount(); }

    // Chooses the location showing text and waits until it lists its four
    // folder rows, then selects them.
    bool ChooseFolders(const QString& text)
    {
        const QModelIndex entry = TallixTest::LocationEntry(*m_locations, text);
        if (!entry.isValid())
            return false;
        m_locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
        if (!RunUntil([&] { return Rows() == static_cast<int>(Folders.size()); }, 1200000))
            return false;
        QItemSelection rows(m_items->model()->index(0, 0), m_items->model()->index(Rows() - 1, 0));
        m_items->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
        RunFor(50);
        return true;
    }

    // Opens the folder rows with a double click each, then selects every row
    // as Ctrl+A does; returns how long the selection took.
    double SelectEveryRow()
    {
        for (int row = Rows() - 1; row >= 0; --row) {
            const QModelIndex index = m_items->model()->index(row, 0);
            m_items->scrollTo(index);
            QTest::mouseDClick(m_items->viewport(), Qt::LeftButton, {}, m_items->visualRect(index).center());
        }
        RunFor(50);
        m_items->setFocus();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(m_items, Qt::Key_A, Qt::ControlModifier);
        const double seconds = clock.nsecsElapsed() / 1e9;
        RunFor(50);
        return seconds;
    }

    // Runs the window's command of that name from its event loop and times
    // it until done, watching for a progress window of that name.
    Timing Time(const char* command, const char* progress, const std::function<bool()>& done)
    {
        Timing timing;
        QAction* action = m_form->findChild<QAction*>(QString::fromLatin1(command));
        if (!action || !action->isEnabled()) {
            std::fprintf(stderr, "%s is not enabled\n", command);
            std::exit(1);
        }
        StallMeter meter;
        QElapsedTimer clock;
        QTimer look;
        look.setInterval(1);
        QObject::connect(&look, &QTimer::timeout, [&] {
            const auto* window = m_form->findChild<QWidget*>(QString::fromLatin1(progress));
            if (timing.progressShown < 0 && window && window->isVisible())
                timing.progressShown = clock.nsecsElapsed() / 1e9;
        });
        look.start();
        clock.start();
        QTimer::singleShot(0, action, &QAction::trigger);
        RunFor(1);
        if (!RunUntil(done, 3600000)) {
            std::fprintf(stderr, "%s did not end\n", command);
            std::exit(1);
        }
        timing.seconds = clock.nsecsElapsed() / 1e9;
        timing.longestStall = meter.Longest();
        return timing;
    }

    Tallix::TallixViewForm& Form() { return *m_form; }

private:
    std::unique_ptr<Tallix::TallixViewForm> m_form;
    QTreeView* m_locations = nullptr;
    QTreeView* m_items = nullptr;
};

// A home of its own for one run; the benchmark cannot go on without one.
fs::path Home()
{
    const std::string root = bench::MakeHome("tallix-bench-delete");
    if (root.empty())
        std::exit(1);
    return root;
}

void DeleteRows(int count, int runs, bool everyRow)
{
    for (int run = 0; run < runs; ++run) {
        const fs::path root = Home();
        const fs::path data = root / "data";
        if (!WriteRecordings(data, count))
            std::exit(1);
        Timing window;
        double selection = 0;
        int rows = 0;
        {
            Window form(data, {});
            if (!form.ChooseFolders(QStringLiteral("Data"))) {
                std::fprintf(stderr, "the data folder was not listed\n");
                std::exit(1);
            }
            if (everyRow)
                selection = form.SelectEveryRow();
            rows = form.Rows();
            window = form.Time("deleteItemToolStripButton", "deleteProgress",
                               [&] { return form.Rows() == 0 && form.Form().isEnabled(); });
        }
        const std::size_t left = FilesBelow(data);
        if (!WriteRecordings(data, count))
            std::exit(1);
        std::vector<std::string> rm = {"rm", "-r"};
        for (const std::string& folder : Folders)
            rm.push_back((data / folder).string());
        const bench::ChildRun removed = bench::Run(rm);
        std::printf("%6d recordings, %s: window %.3f s, rm -r %.3f s (%.1fx); progress shown after %.3f s, longest "
                    "stall %lld ms; files left %zu",
                    count, everyRow ? "every row" : "folder rows", window.seconds, removed.seconds,
                    window.seconds / removed.seconds, window.progressShown,
                    static_cast<long long>(window.longestStall), left + FilesBelow(data));
        if (everyRow)
            std::printf("; selecting the %d rows took %.3f s", rows, selection);
        std::printf("\n");
        std::fflush(stdout);
        fs::remove_all(root);
    }
}

void SlowCard(int recordings)
{
    const fs::path root = Home();
    const fs::path card = root / "CARD";
    fs::create_directories(card);
    if (!WriteRecordings(card, recordings))
        std::exit(1);
    ::setenv("TALLIX_SLOW_FOLDER", card.c_str(), 1);
    const auto volumes = std::make_shared<vtx::FakeVolumes>();
    volumes->AddCard(card.string(), "LOGGER", 0x1A2B3C);
    const std::shared_ptr<vtx::Volumes> previous = vtx::Volumes::Install(volumes);
    {
        Window form(root / "data", card);
        const QString drive = QString::fromStdString("LOGGER[" + card.string() + "]");
        QElapsedTimer listing;
        listing.start();
        if (!form.ChooseFolders(drive)) {
            std::fprintf(stderr, "the card was not listed\n");
            std::exit(1);
        }
        std::printf("card of %d recordings listed after %.1f s\n", recordings, listing.elapsed() / 1000.0);

        // Convert, until its progress window shows; then cancelled.
        const auto progress = [&] { return form.Form().findChild<Tallix::ProgressDialog*>(); };
        const Timing convert = form.Time("exportToolStripMenuItem", "ProgressDialog",
                                         [&] { return progress() && progress()->isVisible(); });
        std::printf("Convert: progress window after %.3f s, longest stall %lld ms\n", convert.seconds,
                    static_cast<long long>(convert.longestStall));
        std::fflush(stdout);
        if (auto* cancel = progress()->findChild<QPushButton*>())
            cancel->click();
        RunUntil([&] { return form.Form().isEnabled() && !progress(); }, 3600000);

        form.ChooseFolders(drive);
        const Timing deletion = form.Time("deleteItemToolStripButton", "deleteProgress",
                                          [&] { return form.Rows() == 0 && form.Form().isEnabled(); });
        std::printf("Delete of %d files: %.1f s, progress shown after %.3f s, longest stall %lld ms; files left %zu\n",
                    2 * recordings, deletion.seconds, deletion.progressShown,
                    static_cast<long long>(deletion.longestStall), FilesBelow(card));
    }
    vtx::Volumes::Install(previous);
    ::unsetenv("TALLIX_SLOW_FOLDER");
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    std::string slow = "500";
    int card = 4000;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--slow" && i + 1 < argc)
            slow = argv[++i];
        else if (arg == "--card" && i + 1 < argc)
            card = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            counts.push_back(std::atoi(argv[i]));
    }
    bench::SlowedIfAsked(argv, slow);
    if (counts.empty())
        counts = {1000, 4000, 20000};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    for (const int count : counts) {
        DeleteRows(count, runs, false);
        DeleteRows(count, runs, true);
    }
    if (card > 0) {
        std::printf("slow card: every look-up waits %s us\n", slow.c_str());
        SlowCard(card);
    }
    return 0;
}
