// The window while a card of many recordings goes in and is listed. Writes N
// small recordings and a settings file onto a temporary folder presented as
// a removable card (the tests' fake volumes), starts the main window
// (offscreen) with a data folder chosen and the card's drive registered,
// then, driven from the window's event loop as the user would: the card goes
// in and its drive is chosen at once; once listed, the data folder is chosen
// and the drive again. Prints the time until the card's rows show and the
// longest the window's event loop stood still in each part (a 1 ms timer
// that stops ticking). With --slow MICROSECONDS the program runs again with
// the slow-card library preloaded: every look-up of a path on the card
// waits that long, as on a FUSE card of thousands of files.
// Usage: tallix-bench-cardlisting [--slow MICROSECONDS] [COUNT...]   (default 1000 4000)

#include "WindowBench.h"

#include "shell/explorer/LocationsExplorer.h"
#include "shell/explorer/VolumeMonitor.h"

#include "../tests/support/FakeVolumes.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"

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

struct Figures {
    double listed = 0;
    qint64 stallListing = 0;
    qint64 stallAgain = 0;
};

bool WriteCard(const std::string& card, int files)
{
    const std::string first = card + "/LOG00001.DAT";
    if (!bench::WriteRecording(first))
        return false;
    for (int i = 2; i <= files; ++i) {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "/LOG%05d.DAT", i);
        fs::copy_file(first, card + leaf);
    }
    vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
    settings.Name("Daily");
    return settings.Save(card + "/log_cfg.set");
}

bool Measure(int files, Figures& figures)
{
    // A home of its own: the registry and its file land there.
    const std::string root = bench::MakeHome("tallix-bench-cardlisting");
    if (root.empty())
        return false;
    const std::string card = root + "/CARD";
    const std::string data = root + "/data";
    fs::create_directories(card);
    fs::create_directories(data);
    if (!WriteCard(card, files))
        return false;
    ::setenv("TALLIX_SLOW_FOLDER", card.c_str(), 1);

    const auto volumes = std::make_shared<vtx::FakeVolumes>();
    volumes->AddCard(card, "LOGGER", 0x1A2B3C);
    volumes->SetReady(card, false);
    const std::shared_ptr<vtx::Volumes> previous = vtx::Volumes::Install(volumes);
    bench::Register({std::make_shared<vtx::Repository>("Data", data, vtx::DATA_FOLDER),
                     std::make_shared<vtx::DeviceStorage>("LOGGER", card, vtx::QRT_7729)});

    bool measured = false;
    {
        bench::Window window;
        auto* monitor = window.Explorer().findChild<Tallix::VolumeMonitor*>();
        const QString drive = QString::fromStdString("LOGGER[" + card + "]");
        const auto choose = [&](const QString& text) { window.Choose(text); };
        const auto listed = [&] { return window.Items().model()->rowCount() == files + 1; };
        RunFor(200);

        // In, and chosen at once.
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [&] {
            volumes->SetReady(card, true);
            monitor->Rescan();
        });
        QTimer::singleShot(20, [&] { choose(drive); });
        measured = RunUntil(listed, 1200000);
        figures.listed = clock.elapsed() / 1000.0;
        figures.stallListing = meter.Longest();

        // Chosen again after another location: long enough for a read again
        // to end where it runs on a worker.
        choose(QStringLiteral("Data"));
        RunFor(200);
        meter.Reset();
        QTimer::singleShot(0, [&] { choose(drive); });
        RunFor(std::max<qint64>(1000, static_cast<qint64>(1500 * figures.listed)));
        figures.stallAgain = meter.Longest();
        measured = measured && listed();
    }
    vtx::LocationsManager::destroy();
    vtx::Volumes::Install(previous);
    ::unsetenv("TALLIX_SLOW_FOLDER");
    fs::remove_all(root);
    return measured;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    std::string slow;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--slow" && i + 1 < argc)
            slow = argv[++i];
        else
            counts.push_back(std::atoi(argv[i]));
    }
    bench::SlowedIfAsked(argv, slow);
    if (counts.empty())
        counts = {1000, 4000};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::printf("card look-ups %s\n", slow.empty() ? "as the disk answers" : ("wait " + slow + " us each").c_str());
    for (const int files : counts) {
        Figures figures;
        if (!Measure(files, figures)) {
            std::fprintf(stderr, "%d recordings: the card was not listed\n", files);
            return 1;
        }
        std::printf("%5d recordings: listed after %.3f s; longest stall while put in and listed %lld ms, "
                    "when chosen again %lld ms\n",
                    files, figures.listed, static_cast<long long>(figures.stallListing),
                    static_cast<long long>(figures.stallAgain));
    }
    return 0;
}
