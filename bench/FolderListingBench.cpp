// The window while a data folder of many recordings is chosen, chosen again
// and refreshed. Writes N small recordings into a temporary data folder (in
// dated sub-folders of 1,000 each, or all in the folder itself with --flat)
// and starts the main window (offscreen) with a small settings folder chosen
// and the data folder registered. Then, driven from the window's event loop
// as the user would: the data folder is chosen for the first time (nothing of
// it listed yet), chosen again after the settings folder, and refreshed.
// Prints the time until the folder's rows show the first time and the
// longest the window's event loop stood still in each part (the longest gap
// between the ticks of a 1 ms timer on the window's thread). With --slow
// MICROSECONDS the program runs again with the slow-card library preloaded:
// every look-up of a path in the data folder waits that long, as on a disk
// that has to fetch every folder and inode (a cold cache, a network share).
// Usage: tallix-bench-folderlisting [--slow MICROSECONDS] [--flat] [COUNT...]   (default 100000)

#include "WindowBench.h"

#include "shell/explorer/LocationsExplorer.h"

#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>


namespace fs = std::filesystem;

namespace {

using bench::RunFor;
using bench::RunUntil;
using bench::StallMeter;

constexpr int PerFolder = 1000;

struct Figures {
    double listed = 0;
    qint64 stallFirst = 0;
    qint64 stallAgain = 0;
    qint64 stallRefresh = 0;
};

bool WriteFolder(const std::string& folder, int files, bool flat)
{
    const std::string first = folder + "/first.dat";
    if (!bench::WriteRecording(first))
        return false;
    for (int i = 0; i < files; ++i) {
        char relative[64];
        if (flat)
            std::snprintf(relative, sizeof relative, "/log%06d.dat", i);
        else
            std::snprintf(relative, sizeof relative, "/2010%04d/log%05d.dat", 101 + i / PerFolder, i % PerFolder);
        const std::string path = folder + relative;
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(first, path);
    }
    fs::remove(first);
    return true;
}

bool Measure(int files, bool flat, Figures& figures)
{
    // A home of its own: the registry and its file land there.
    const std::string root = bench::MakeHome("tallix-bench-folderlisting");
    if (root.empty())
        return false;
    const std::string data = root + "/data";
    const std::string settings = root + "/settings";
    fs::create_directories(data);
    fs::create_directories(settings);
    vtx::qrt7700::USB2440QRTConfig record(vtx::QRT_7729);
    record.Name("Daily");
    if (!record.Save(settings + "/daily.set") || !WriteFolder(data, files, flat))
        return false;
    ::setenv("TALLIX_SLOW_FOLDER", data.c_str(), 1);

    bench::Register({std::make_shared<vtx::Repository>("Logger Settings", settings, vtx::SETTINGS_FOLDER),
                     std::make_shared<vtx::Repository>("Data", data, vtx::DATA_FOLDER)});

    bool measured = false;
    {
        bench::Window window;
        Tallix::LocationsExplorer& explorer = window.Explorer();
        auto* refresh = window.Form().findChild<QAction*>(QStringLiteral("refreshLocationButton"));
        const auto choose = [&](const QString& text) { window.Choose(text); };
        const int rows = flat ? files : (files + PerFolder - 1) / PerFolder;
        const auto listed = [&] {
            return explorer.CurrentLocation() && explorer.CurrentLocation()->Name() == QStringLiteral("Data")
                && window.Items().model()->rowCount() == rows;
        };
        RunFor(500);

        // Chosen for the first time.
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [&] { choose(QStringLiteral("Data")); });
        measured = RunUntil(listed, 1200000);
        figures.listed = clock.elapsed() / 1000.0;
        RunFor(200);
        figures.stallFirst = meter.Longest();
        const qint64 settle = std::max<qint64>(1000, static_cast<qint64>(1500 * figures.listed));

        // Chosen again after another location: long enough for a look again
        // to end where it runs on a worker.
        choose(QStringLiteral("Logger Settings"));
        RunFor(200);
        meter.Reset();
        QTimer::singleShot(0, [&] { choose(QStringLiteral("Data")); });
        RunFor(settle);
        figures.stallAgain = meter.Longest();

        // Refreshed.
        meter.Reset();
        QTimer::singleShot(0, [&] { refresh->trigger(); });
        RunFor(settle);
        figures.stallRefresh = meter.Longest();
        measured = measured && listed();
    }
    vtx::LocationsManager::destroy();
    ::unsetenv("TALLIX_SLOW_FOLDER");
    fs::remove_all(root);
    return measured;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    std::string slow;
    bool flat = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--slow" && i + 1 < argc)
            slow = argv[++i];
        else if (arg == "--flat")
            flat = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    bench::SlowedIfAsked(argv, slow);
    if (counts.empty())
        counts = {100000};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::printf("look-ups in the folder %s; recordings %s\n",
                slow.empty() ? "as the disk answers" : ("wait " + slow + " us each").c_str(),
                flat ? "all in the folder itself" : "in dated folders of 1,000");
    for (const int files : counts) {
        Figures figures;
        if (!Measure(files, flat, figures)) {
            std::fprintf(stderr, "%d recordings: the folder was not listed\n", files);
            return 1;
        }
        std::printf("%6d recordings: listed after %.3f s; longest stall when first chosen %lld ms, "
                    "chosen again %lld ms, refreshed %lld ms\n",
                    files, figures.listed, static_cast<long long>(figures.stallFirst),
                    static_cast<long long>(figures.stallAgain), static_cast<long long>(figures.stallRefresh));
    }
    return 0;
}
