// The window's memory while cards go in and out and loggers are plugged and
// unplugged, again and again. Starts the main window (offscreen) over a data
// folder and a registered card drive (a temporary folder presented as a
// removable card by the tests' fake volumes, with a settings file and a few
// recordings in dated folders), with the stand-in driver's simulated loggers
// in a state folder of their own, watched as the program watches them. Each
// cycle, driven from the window's event loop: the card goes in and is read,
// the logger is plugged in and shows (it becomes current), the logger is
// unplugged (the drive becomes current and lists its rows), the card is
// pulled. Prints the resident size (VmRSS) and the heap in use (mallinfo2)
// after the first 10 cycles and every so often after, and the growth per
// cycle between the 10th cycle and the last.
//
// With --held the program ends right after the last cycle, without closing
// the window, so that a heap profiler (heaptrack) reports everything still
// held then as leaked: the difference between runs of a few cycles and of
// many (heaptrack_print --diff) is what the cycles accumulate.
//
// Usage: tallix-bench-cardcycle [--cycles N] [--cards-only | --loggers-only] [--every N] [--held]
//        (default 300 cycles of both, a line every 50 cycles)

#include "WindowBench.h"

#include "shell/TallixViewForm.h"
#include "shell/explorer/LocationReader.h"
#include "shell/explorer/LocationsExplorer.h"
#include "shell/explorer/VolumeMonitor.h"

#include "../tests/support/FakeVolumes.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "platform/SimulatedLogger.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <malloc.h>

namespace fs = std::filesystem;

namespace {

// A size in KiB from /proc/self/status ("VmRSS:").
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return -1;
}

bool WriteCard(const std::string& card)
{
    mkdat::DatDescription description;
    description.name = "Tank";
    description.postScanCount = 100;
    std::string error;
    for (const char* folder : {"20240101", "20240102"}) {
        fs::create_directories(card + "/" + folder);
        for (int i = 1; i <= 5; ++i) {
            char leaf[32];
            std::snprintf(leaf, sizeof leaf, "/LOG%05d", i);
            const std::string stem = card + "/" + folder + leaf;
            if (!mkdat::DatFileWriter(description).Write(stem + ".DAT", error)
                || !mkdat::EventFileWriter(description).Write(stem + ".EVT", error)) {
                std::fprintf(stderr, "cannot write %s: %s\n", stem.c_str(), error.c_str());
                return false;
            }
        }
    }
    vtx::qrt7700::USB2440QRTConfig settings(vtx::QRT_7729);
    settings.Name("Daily");
    return settings.Save(card + "/log_cfg.set");
}

struct Sample {
    int cycle = 0;
    long rssKiB = 0;
    double heapKiB = 0;
};

Sample Take(int cycle)
{
    return {cycle, StatusKiB("VmRSS:"), static_cast<double>(::mallinfo2().uordblks) / 1024.0};
}

void Print(const Sample& sample)
{
    std::printf("after %4d cycles: RSS %7.1f MB, heap in use %7.1f MB\n", sample.cycle, sample.rssKiB / 1024.0,
                sample.heapKiB / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int cycles = 300;
    int every = 50;
    bool cards = true;
    bool loggers = true;
    bool held = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cycles" && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else if (arg == "--every" && i + 1 < argc)
            every = std::atoi(argv[++i]);
        else if (arg == "--cards-only")
            loggers = false;
        else if (arg == "--loggers-only")
            cards = false;
        else if (arg == "--held")
            held = true;
        else {
            std::fprintf(stderr,
                         "usage: tallix-bench-cardcycle [--cycles N] [--cards-only | --loggers-only] [--every N] [--held]\n");
            return 2;
        }
    }
    if (cycles <= 10 || every < 1) {
        std::fprintf(stderr, "more than 10 cycles, please\n");
        return 2;
    }

    // A home of its own: the registry and its file land there.
    const std::string root = bench::MakeHome("tallix-bench-cardcycle");
    if (root.empty())
        return 1;
    const std::string card = root + "/CARD";
    const std::string data = root + "/data";
    const std::string states = root + "/loggers";
    fs::create_directories(card);
    fs::create_directories(data);
    fs::create_directories(states);
    ::setenv(vtx::SimulatedLogger::StateFolderVariable, states.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!WriteCard(card)) {
        fs::remove_all(root);
        return 1;
    }

    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const auto volumes = std::make_shared<vtx::FakeVolumes>();
    volumes->AddCard(card, "LOGGER", 0x1A2B3C);
    volumes->SetReady(card, false);
    vtx::Volumes::Install(volumes);
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    registry.Add(std::make_shared<vtx::Repository>("Data", data, vtx::DATA_FOLDER));
    registry.Add(std::make_shared<vtx::DeviceStorage>("LOGGER", card, vtx::QRT_7729));
    registry.Save("locations.xml");
    vtx::LocationsManager::destroy();

    vtx::SimulatedLogger logger = vtx::SimulatedLogger::Make("usb1", 239, "SN-0001");
    logger.attached = false;
    if (!logger.Save(states)) {
        std::fprintf(stderr, "cannot write the simulated logger into %s\n", states.c_str());
        fs::remove_all(root);
        return 1;
    }

    int status = 0;
    {
        // The window watches the simulated loggers' folder, as the program does.
        Tallix::TallixViewForm form(Tallix::CompanyInfoValues{});
        form.show();
        Tallix::LocationsExplorer* explorer = form.Explorer();
        auto* locations = explorer->findChild<QTreeView*>(QStringLiteral("locationsView"));
        auto* monitor = explorer->findChild<Tallix::VolumeMonitor*>();
        auto* reader = explorer->findChild<Tallix::LocationReader*>();
        const QString cardIn = QString::fromStdString("LOGGER[" + card + "]");
        const QString cardOut = QString::fromStdString("[" + card + "]");
        const auto shows = [&](const QString& text) {
            const QAbstractItemModel* model = locations->model();
            for (int group = 0; group < model->rowCount(); ++group) {
                const QModelIndex parent = model->index(group, 0);
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    if (model->index(row, 0, parent).data().toString() == text)
                        return true;
                }
            }
            return false;
        };
        const auto loggerCount = [&] { return explorer->FindLocations(vtx::LOGGER_DEVICE).size(); };
        const auto plug = [&](bool attached) {
            logger.attached = attached;
            return logger.Save(states);
        };
        const auto step = [&](const char* what, const std::function<void()>& act, const std::function<bool()>& done) {
            act();
            if (bench::RunUntil(done, 10000))
                return true;
            std::fprintf(stderr, "%s: not seen within 10 s\n", what);
            return false;
        };
        bench::RunFor(200);

        Sample first;
        for (int cycle = 1; cycle <= cycles && status == 0; ++cycle) {
            bool ok = true;
            if (cards)
                ok = step("card in", [&] { volumes->SetReady(card, true); monitor->Rescan(); },
                          [&] { return shows(cardIn) && reader->Idle(); });
            if (ok && loggers)
                ok = step("logger plugged", [&] { plug(true); }, [&] { return loggerCount() == 1; })
                    && step("logger unplugged", [&] { plug(false); },
                            [&] { return loggerCount() == 0 && reader->Idle(); });
            if (ok && cards)
                ok = step("card out", [&] { volumes->SetReady(card, false); monitor->Rescan(); },
                          [&] { return shows(cardOut) && reader->Idle(); });
            if (!ok) {
                status = 1;
                break;
            }
            if (cycle == 10) {
                first = Take(cycle);
                Print(first);
            } else if (cycle % every == 0 || cycle == cycles) {
                const Sample sample = Take(cycle);
                Print(sample);
                if (cycle == cycles) {
                    const double rss = static_cast<double>(sample.rssKiB - first.rssKiB);
                    const double heap = sample.heapKiB - first.heapKiB;
                    const double counted = cycles - 10;
                    std::printf("growth from cycle 10 to %d: RSS %+.2f MB (%+.1f KB a cycle), heap in use %+.2f MB "
                                "(%+.1f KB a cycle)\n",
                                cycles, rss / 1024.0, rss / counted, heap / 1024.0, heap / counted);
                }
            }
        }
        if (held) {
            fs::remove_all(root);
            std::fflush(stdout);
            std::_Exit(status);
        }
    }
    vtx::LocationsManager::destroy();
    vtx::Volumes::Install(nullptr);
    fs::remove_all(root);
    return status;
}
