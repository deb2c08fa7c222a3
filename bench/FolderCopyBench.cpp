// Times the copy of a folder of recordings into a data folder, as a folder
// dropped on the data folder in the window copies it: N small data files,
// each with its event file, in one folder, added by path to a data-folder
// location (its files named and placed by the folder's path rules, all in one
// target folder, and listed). For comparison, `cp -r` of the same folder.
#include "ChildRun.h"
#include "locations/CopyFailure.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string Name(int index)
{
    std::string digits = std::to_string(index);
    return "log" + std::string(5 - std::min<std::size_t>(5, digits.size()), '0') + digits;
}

// Seconds for one copy of source into a new data folder at target.
double ThroughLocation(const fs::path& source, const fs::path& target, int files)
{
    fs::create_directories(target);
    const auto folder = std::make_shared<vtx::Repository>("Data", target.string(), vtx::DATA_FOLDER);
    folder->DataLogList();
    vtx::CopyFailures failures;
    const auto start = Clock::now();
    const bool added = folder->AddDataLog(source.string(), failures) != nullptr;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!added || !failures.empty()) {
        std::fprintf(stderr, "the copy failed: %zu files not copied%s%s\n", failures.size(),
                     failures.empty() ? "" : ", the first: ", failures.empty() ? "" : failures[0].reason.c_str());
        std::exit(1);
    }
    std::size_t copied = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        copied += entry.is_regular_file() ? 1 : 0;
    if (copied != static_cast<std::size_t>(2 * files)) {
        std::fprintf(stderr, "%zu files copied, %d expected\n", copied, 2 * files);
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {1000, 4000};

    const fs::path root = fs::temp_directory_path() / ("tallix-bench-copy-" + std::to_string(::getpid()));
    mkdat::DatDescription description;
    description.scans = 200;
    std::string error;
    const fs::path dat = root / "one.dat";
    const fs::path evt = root / "one.evt";
    fs::create_directories(root);
    if (!mkdat::DatFileWriter(description).Write(dat.string(), error)
        || !mkdat::EventFileWriter(description).Write(evt.string(), error)) {
        std::fprintf(stderr, "cannot write the recording: %s\n", error.c_str());
        return 1;
    }
    std::printf("recording: %ju bytes of data file, %ju of event file\n", static_cast<std::uintmax_t>(fs::file_size(dat)),
                static_cast<std::uintmax_t>(fs::file_size(evt)));

    double first = 0;
    for (const int count : counts) {
        const fs::path source = root / ("card" + std::to_string(count)) / "20100507";
        fs::create_directories(source);
        for (int i = 0; i < count; ++i) {
            fs::copy_file(dat, source / (Name(i) + ".dat"));
            fs::copy_file(evt, source / (Name(i) + ".evt"));
        }
        std::vector<double> copies;
        std::vector<double> cp;
        for (int run = 0; run < runs; ++run) {
            const fs::path target = root / "data";
            copies.push_back(ThroughLocation(source, target, count));
            fs::remove_all(target);
            const bench::ChildRun plain = bench::Run({"cp", "-r", source.string(), (root / "cp").string()});
            if (plain.status != 0) {
                std::fprintf(stderr, "cp failed\n");
                return 1;
            }
            cp.push_back(plain.seconds);
            fs::remove_all(root / "cp");
        }
        const double median = bench::Median(copies);
        const double cpMedian = bench::Median(cp);
        if (first == 0)
            first = median;
        std::printf("%6d recordings: copy %.3f s (%.0f us each), cp -r %.3f s, copy / cp %.2f, ratio to %d %.2f\n",
                    count, median, median / count * 1e6, cpMedian, median / cpMedian, counts.front(), median / first);
        fs::remove_all(source.parent_path());
    }
    fs::remove_all(root);
    return 0;
}
