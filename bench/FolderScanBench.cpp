// Folder-scan benchmark. Builds a data folder of dated sub-folders full of
// data files in a temporary folder, then times the first scan of that folder
// by a data-folder location (what the window does when the folder is first
// shown) against `find -printf` over the same tree, alternating the two in
// one run with a warm cache, and prints the medians and their ratio.
// Usage: tallix-bench-folderscan [--dir DIR] [--files N] [--folders N] [--runs N]

#include "ChildRun.h"

#include "locations/LocationType.h"
#include "locations/Repository.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the items of a scanned tree, nodes not included.
std::size_t Files(const vtx::ItemList& items)
{
    std::size_t count = 0;
    for (const vtx::LocationItemPtr& item : items)
        count += item->IsNode() ? Files(item->Children()) : 1;
    return count;
}

bool MakeTree(const std::string& root, int files, int folders)
{
    const int perFolder = files / folders;
    for (int f = 0; f < folders; ++f) {
        // Dated folders as a card's logger names them, a day apart.
        char day[16];
        std::snprintf(day, sizeof day, "2010%02d%02d", 1 + f / 28, 1 + f % 28);
        const std::string folder = root + "/" + day;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            return false;
        for (int i = 0; i < perFolder; ++i) {
            char leaf[32];
            std::snprintf(leaf, sizeof leaf, "/log%05d.dat", f * perFolder + i);
            const int fd = ::open((folder + leaf).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, "scan", 4) != 4 || ::close(fd) != 0)
                return false;
        }
    }
    return true;
}



// Resets the process's peak resident size (VmHWM) to its current size.
void ResetPeakMemory()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)!::write(fd, "5", 1);
        ::close(fd);
    }
}

// A size in KiB from /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::atol(line.c_str() + field.size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    int files = 100000;
    int folders = 100;
    int runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dir")
            dir = argv[i + 1];
        else if (option == "--files")
            files = std::atoi(argv[i + 1]);
        else if (option == "--folders")
            folders = std::atoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
    }
    if (files <= 0 || folders <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: tallix-bench-folderscan [--dir DIR] [--files N] [--folders N] [--runs N]\n");
        return 2;
    }
    char pattern[] = "/tmp/tallix-bench-scan-XXXXXX";
    const bool own = dir.empty();
    if (own) {
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = pattern;
    }
    const std::string root = dir + "/Data";
    if (!MakeTree(root, files, folders)) {
        std::fprintf(stderr, "cannot build the tree under %s\n", root.c_str());
        return 1;
    }

    const std::string listing = dir + "/find.txt";
    const std::vector<std::vector<std::string>> finds = {
        {"find", root, "-printf", "%p\\n"},
        {"find", root, "-printf", "%p %s %T@\\n"},
    };
    // One pass of each first, so every timed pass finds the tree cached.
    for (const auto& command : finds)
        bench::Run(command, listing);

    std::vector<double> scanSeconds;
    std::vector<std::vector<double>> findSeconds(finds.size());
    std::vector<double> heldBytes;
    double peakBytes = 0;
    std::size_t found = 0;
    for (int run = 0; run < runs; ++run) {
        ResetPeakMemory();
        const long rssBefore = StatusKiB("VmRSS:");
        const std::size_t heapBefore = ::mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        const auto folder = std::make_shared<vtx::Repository>("Data", root, vtx::DATA_FOLDER);
        found = Files(folder->DataLogList());
        scanSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        heldBytes.push_back(static_cast<double>(::mallinfo2().uordblks - heapBefore) / static_cast<double>(found));
        // Later runs reuse the heap the first one freed.
        if (run == 0)
            peakBytes = static_cast<double>(StatusKiB("VmHWM:") - rssBefore) * 1024.0 / static_cast<double>(found);
        for (std::size_t f = 0; f < finds.size(); ++f)
            findSeconds[f].push_back(bench::Run(finds[f], listing).seconds);
    }

    const double scan = bench::Median(scanSeconds);
    std::printf("%d files in %d folders, %d runs, medians\n", files, folders, runs);
    std::printf("first scan (%zu items): %.3f s\n", found, scan);
    for (std::size_t f = 0; f < finds.size(); ++f) {
        const double seconds = bench::Median(findSeconds[f]);
        std::printf("find -printf '%s': %.3f s, scan / find = %.2f\n", finds[f][3].c_str(), seconds, scan / seconds);
    }
    std::printf("heap held by the list: %.0f bytes per listed file\n", bench::Median(heldBytes));
    std::printf("peak memory of the first scan (VmHWM over VmRSS before it): %.0f bytes per listed file\n",
                peakBytes);
    if (own)
        fs::remove_all(dir);
    return found == static_cast<std::size_t>(files / folders * folders) ? 0 : 1;
}
