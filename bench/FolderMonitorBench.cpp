// Times following many registered folders with the window's folder monitor:
// N folders (half of them missing, so their nearest existing parent is
// watched too) made in a temporary folder, then one monitor asked to watch
// each, as the window does when it starts, and to let go of each again.
#include "ChildRun.h"
#include "shell/explorer/FolderMonitor.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double watch = 0;
    double unwatch = 0;
};

Times Follow(const std::vector<QString>& folders)
{
    Tallix::FolderMonitor monitor;
    const auto start = Clock::now();
    for (const QString& folder : folders)
        monitor.Watch(folder);
    const auto watched = Clock::now();
    for (const QString& folder : folders)
        monitor.Unwatch(folder);
    const auto done = Clock::now();
    return {std::chrono::duration<double>(watched - start).count(),
            std::chrono::duration<double>(done - watched).count()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {500, 2000};

    const fs::path root = fs::temp_directory_path() / ("tallix-bench-monitor-" + std::to_string(::getpid()));
    double first = 0;
    for (const int count : counts) {
        fs::remove_all(root);
        std::vector<QString> folders;
        for (int i = 0; i < count; ++i) {
            // Ten folders share each parent; every other folder is missing.
            const fs::path folder = root / ("group" + std::to_string(i / 10)) / ("data" + std::to_string(i));
            fs::create_directories(i % 2 ? folder.parent_path() : folder);
            folders.push_back(QString::fromStdString(folder.string()));
        }
        std::vector<double> watch;
        std::vector<double> unwatch;
        for (int run = 0; run < runs; ++run) {
            const Times times = Follow(folders);
            watch.push_back(times.watch);
            unwatch.push_back(times.unwatch);
        }
        const double median = bench::Median(watch);
        if (first == 0)
            first = median;
        std::printf("%6d folders: watch %.4f s (%.1f us each), unwatch %.4f s, watch ratio to %d folders %.2f\n",
                    count, median, median / count * 1e6, bench::Median(unwatch), counts.front(), median / first);
    }
    fs::remove_all(root);
    return 0;
}
