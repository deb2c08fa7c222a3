// Times copies made through the window: recordings dropped on a data folder
// of the locations explorer (offscreen), from the drop until the copies are
// listed and the window is enabled again. Three kinds of drop:
// - "rows": the folder rows of a card of N small recordings (each with its
//   event file) dragged from the card onto the data folder;
// - "folder": the same card folder dropped by path, as from another program;
// - "big": one large recording dropped by path.
// Each is compared in the same run with `cp -r` (or `cp`) of the same files,
// alone and followed by `sync -f` of the target, since the window's copies
// are on disk before they are listed. Also printed: how long the drop event
// took, when the progress window first showed, and the longest time the
// window's thread went without running a 5 ms timer (how long it did not draw).
//
// Usage: tallix-bench-dropcopy [--runs N] [--big MEGABYTES] [--kinds rows,folder,big] [COUNT...]
#include "ChildRun.h"

#include "../tests/shell/ExplorerLists.h"
#include "../tests/support/FakeDeviceMonitor.h"
#include "../tests/support/FakeVolumes.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "platform/DiskSync.h"
#include "shell/explorer/CopyWorker.h"
#include "shell/explorer/LocationDrop.h"
#include "shell/explorer/LocationsExplorer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Name(int index)
{
    std::string digits = std::to_string(index);
    return "log" + std::string(5 - std::min<std::size_t>(5, digits.size()), '0') + digits;
}

std::size_t FilesBelow(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Stands in for the disk's sync, to tell the copy's own time from the time the
// disk takes to write the copies.
class NoSync : public vtx::DiskSync {
public:
    bool Sync(int, std::string&) override { return true; }
};

struct Timing {
    double total = 0;          // drop until listed and enabled
    double dropEvent = 0;      // the drop event itself
    double progressShown = -1; // drop until the progress window was first seen
    double longestStall = 0;   // the longest wait of the window's 5 ms timer
    double copied = 0;         // drop until the worker was done, the copies on disk
};

class Bench {
public:
    Bench(const fs::path& root)
        : m_root(root)
    {
    }

    void Start()
    {
        vtx::LocationsManager& registry = vtx::LocationsManager::instance();
        registry.Add(std::make_shared<vtx::Repository>("Data", (m_root / "data").string(), vtx::DATA_FOLDER));
        registry.Add(std::make_shared<vtx::DeviceStorage>("CARD", (m_root / "card").string(), vtx::QRT_7729));
        m_explorer = std::make_unique<Tallix::LocationsExplorer>(std::make_unique<vtx::FakeDeviceMonitor>());
        m_explorer->resize(400, 600);
        m_explorer->show();
        m_explorer->Load();
        QCoreApplication::processEvents();
        m_locations = m_explorer->findChild<QTreeView*>(QStringLiteral("locationsView"));
        m_items = m_explorer->findChild<QTreeView*>(QStringLiteral("itemsView"));
    }

    // The card's rows, the folder rows among them, as dragged from the item list.
    std::unique_ptr<QMimeData> CardRows()
    {
        Select(QStringLiteral("CARD[") + QString::fromStdString((m_root / "card").string()) + QStringLiteral("]"));
        // The card's files were written after it was first read.
        m_explorer->RefreshCurrentLocation();
        QModelIndexList rows;
        for (int row = 0; row < m_items->model()->rowCount(); ++row) {
            const QModelIndex index = m_items->model()->index(row, 0);
            if (index.data(Tallix::ItemRowDelegate::TypeRole).toInt() >= 0x100)
                rows.append(index);
        }
        return std::unique_ptr<QMimeData>(m_items->model()->mimeData(rows));
    }

    // Drops data on the data folder and waits until the copy is listed.
    Timing Drop(const QMimeData& data)
    {
        Timing timing;
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            timing.longestStall = std::max(timing.longestStall, sinceTick.nsecsElapsed() / 1e9);
            sinceTick.restart();
            if (timing.progressShown < 0) {
                const auto* progress = m_explorer->window()->findChild<QProgressDialog*>();
                if (progress && progress->isVisible())
                    timing.progressShown = clock.nsecsElapsed() / 1e9;
            }
        });
        const QModelIndex entry = TallixTest::LocationEntry(*m_locations, QStringLiteral("Data"));
        auto* drops = m_explorer->findChild<Tallix::LocationDrop*>();
        const QMetaObject::Connection started =
            QObject::connect(drops, &Tallix::LocationDrop::CopyStarted, [&](Tallix::CopyWorker* worker) {
                QObject::connect(
                    worker, &Tallix::CopyWorker::Completed, worker,
                    [&] { timing.copied = clock.nsecsElapsed() / 1e9; }, Qt::DirectConnection);
            });
        heartbeat.start();
        sinceTick.start();
        clock.start();
        if (!TallixTest::DropOnEntry(*m_locations, entry, data)) {
            std::fprintf(stderr, "the data folder refused the drop (entry %d, rect %d,%d)\n", entry.isValid(),
                         m_locations->visualRect(entry).width(), m_locations->visualRect(entry).height());
            std::exit(1);
        }
        timing.dropEvent = clock.nsecsElapsed() / 1e9;
        // Carried out after the drop returned.
        while (drops->Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        timing.total = clock.nsecsElapsed() / 1e9;
        heartbeat.stop();
        QObject::disconnect(started);
        return timing;
    }

    // Empties the data folder and has the window read it again.
    void ClearData()
    {
        for (const auto& entry : fs::directory_iterator(m_root / "data"))
            fs::remove_all(entry.path());
        Select(QStringLiteral("Data"));
        m_explorer->RefreshCurrentLocation();
    }

private:
    void Select(const QString& text)
    {
        const QModelIndex entry = TallixTest::LocationEntry(*m_locations, text);
        if (!entry.isValid()) {
            std::fprintf(stderr, "no entry %s\n", qPrintable(text));
            std::exit(1);
        }
        m_locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
    }

    fs::path m_root;
    std::unique_ptr<Tallix::LocationsExplorer> m_explorer;
    QTreeView* m_locations = nullptr;
    QTreeView* m_items = nullptr;
};

double Seconds(const std::vector<std::string>& args)
{
    const bench::ChildRun run = bench::Run(args);
    if (run.status != 0) {
        std::fprintf(stderr, "%s failed\n", args.front().c_str());
        std::exit(1);
    }
    return run.seconds;
}

// cp of sources into target (made first), alone and followed by sync -f of the target.
std::pair<double, double> Copy(const std::vector<std::string>& sources, const fs::path& target, bool recursive)
{
    std::pair<double, double> seconds;
    for (const bool sync : {false, true}) {
        fs::create_directories(target);
        std::vector<std::string> args{"cp"};
        if (recursive)
            args.push_back("-r");
        args.insert(args.end(), sources.begin(), sources.end());
        args.push_back(target.string());
        const double copy = Seconds(args);
        (sync ? seconds.second : seconds.first) = copy + (sync ? Seconds({"sync", "-f", target.string()}) : 0);
        fs::remove_all(target);
        Seconds({"sync", "-f", target.parent_path().string()});
    }
    return seconds;
}

struct Runs {
    std::vector<Timing> synced, unsynced;
    std::vector<double> cp, cpSync;

    // One run of each, alternating: the window with its sync and without,
    // cp alone and followed by sync -f.
    template <typename Drop, typename Copy>
    void Add(Drop&& drop, Copy&& copy)
    {
        synced.push_back(drop());
        const std::shared_ptr<vtx::DiskSync> real = vtx::DiskSync::Install(std::make_shared<NoSync>());
        unsynced.push_back(drop());
        vtx::DiskSync::Install(real);
        const auto [plain, withSync] = copy();
        cp.push_back(plain);
        cpSync.push_back(withSync);
    }

    void Print(const std::string& what) const
    {
        const auto median = [](const std::vector<Timing>& timings, double Timing::*field) {
            std::vector<double> values;
            for (const Timing& timing : timings)
                values.push_back(timing.*field);
            return bench::Median(values);
        };
        const double withSync = median(synced, &Timing::total);
        const double without = median(unsynced, &Timing::total);
        const double plain = bench::Median(cp);
        const double plainSync = bench::Median(cpSync);
        std::printf("%s:\n  window %.3f s (copies on disk after %.3f s), cp + sync -f %.3f s: x%.2f\n"
                    "  without the sync: window %.3f s, cp %.3f s: x%.2f (the sync took %.3f s)\n"
                    "  drop event %.4f s, progress window after %.3f s, longest stall %.3f s\n",
                    what.c_str(), withSync, median(synced, &Timing::copied), plainSync, withSync / plainSync, without,
                    plain, without / plain, withSync - without, median(synced, &Timing::dropEvent),
                    median(synced, &Timing::progressShown), median(synced, &Timing::longestStall));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> counts;
    int runs = 3;
    std::uint64_t bigMegabytes = 1500;
    std::string kinds = "rows,folder,big";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--big" && i + 1 < argc)
            bigMegabytes = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--kinds" && i + 1 < argc)
            kinds = argv[++i];
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {1000, 4000};
    const auto wanted = [&kinds](const char* kind) { return kinds.find(kind) != std::string::npos; };

    const fs::path root = fs::temp_directory_path() / ("tallix-bench-drop-" + std::to_string(::getpid()));
    // The registry and the standard folders of the window land in the temporary folder.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        ::setenv(name, (root / "home" / name).c_str(), 1);
    fs::create_directories(root / "data");
    fs::create_directories(root / "card");
    QApplication app(argc, argv);

    mkdat::DatDescription description;
    description.scans = 200;
    std::string error;
    const fs::path dat = root / "one.dat";
    const fs::path evt = root / "one.evt";
    if (!mkdat::DatFileWriter(description).Write(dat.string(), error)
        || !mkdat::EventFileWriter(description).Write(evt.string(), error)) {
        std::fprintf(stderr, "cannot write the recording: %s\n", error.c_str());
        return 1;
    }
    const auto volumes = std::make_shared<vtx::FakeVolumes>();
    volumes->AddCard((root / "card").string(), "CARD", 0x1234);
    vtx::Volumes::Install(volumes);

    Bench window(root);
    window.Start();
    for (const int count : counts) {
        if (!wanted("rows") && !wanted("folder"))
            break;
        // Four dated folders, as a card that recorded on four days.
        const fs::path card = root / "card";
        std::vector<std::string> folders;
        for (int i = 0; i < count; ++i) {
            const fs::path folder = card / ("2010050" + std::to_string(1 + i * 4 / count));
            if (folders.empty() || folders.back() != folder.string()) {
                fs::create_directories(folder);
                folders.push_back(folder.string());
            }
            fs::copy_file(dat, folder / (Name(i) + ".dat"));
            fs::copy_file(evt, folder / (Name(i) + ".evt"));
        }
        window.ClearData();
        for (const char* kind : {"rows", "folder"}) {
            if (!wanted(kind))
                continue;
            Runs measured;
            for (int run = 0; run < runs; ++run) {
                const auto drop = [&] {
                    Seconds({"sync", "-f", root.string()});
                    std::unique_ptr<QMimeData> data;
                    if (std::string(kind) == "rows") {
                        data = window.CardRows();
                    } else {
                        data = std::make_unique<QMimeData>();
                        QList<QUrl> urls;
                        for (const std::string& folder : folders)
                            urls.append(QUrl::fromLocalFile(QString::fromStdString(folder)));
                        data->setUrls(urls);
                    }
                    const Timing timing = window.Drop(*data);
                    if (FilesBelow(root / "data") != static_cast<std::size_t>(2 * count)) {
                        std::fprintf(stderr, "%zu files copied, %d expected\n", FilesBelow(root / "data"), 2 * count);
                        std::exit(1);
                    }
                    window.ClearData();
                    return timing;
                };
                measured.Add(drop, [&] { return Copy(folders, root / "cp", true); });
            }
            measured.Print(std::to_string(count) + " recordings, " + kind);
        }
        fs::remove_all(card);
        fs::create_directories(card);
    }

    if (wanted("big") && bigMegabytes > 0) {
        mkdat::DatDescription large;
        large.pattern = mkdat::ScanPattern::Random;
        large.targetSize = bigMegabytes * 1000 * 1000;
        large.postScanCount = 0;
        const fs::path big = root / "big" / "big.dat";
        fs::create_directories(big.parent_path());
        if (!mkdat::DatFileWriter(large).Write(big.string(), error)) {
            std::fprintf(stderr, "cannot write the large recording: %s\n", error.c_str());
            return 1;
        }
        Runs measured;
        for (int run = 0; run < runs; ++run) {
            const auto drop = [&] {
                Seconds({"sync", "-f", root.string()});
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(QString::fromStdString(big.string()))});
                const Timing timing = window.Drop(data);
                if (FilesBelow(root / "data") != 1) {
                    std::fprintf(stderr, "the large recording was not copied\n");
                    std::exit(1);
                }
                window.ClearData();
                Seconds({"sync", "-f", root.string()});
                return timing;
            };
            measured.Add(drop, [&] { return Copy({big.string()}, root / "cp", false); });
        }
        measured.Print(std::to_string(bigMegabytes) + " MB recording");
    }
    fs::remove_all(root);
    return 0;
}
