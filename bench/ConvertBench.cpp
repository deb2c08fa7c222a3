// End-to-end conversion benchmark. Generates large data files with
// tallix-mkdat, converts each with tallix-convert (median of several runs,
// warm cache), copies the CSV with cp within the same folder for comparison,
// converts it once more with the snprintf reference converter and checks that
// both CSV files are identical. Prints input and output rates, the cp rate
// and the converter's peak RSS.
// Usage: tallix-bench-convert [--dir DIR] [--size SIZE] [--runs N] [--pattern PATTERN]

#include "ChildRun.h"
#include "ReferenceConverter.h"

#include "datalog/USB2440QRTDataLog.h"
#include "locations/Location.h"
#include "platform/FileCreationTime.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::ChildRun;
using bench::Median;
using bench::Run;
using Clock = std::chrono::steady_clock;
// One creation time, in seconds since the epoch, given to tallix-convert and to the reference
// converter alike, so both CSV files carry the same time and can be compared byte by byte.
constexpr long long kCreated = 1'700'000'000;

// One generated file: its name within the folder and the tallix-mkdat options that make it.
struct Workload {
    std::string name;
    std::vector<std::string> mkdatOptions;
};

// Builds "volts8", eight 10V channels with time-of-day stamps and one calibration, and "mix",
// sixteen 30V channels each with its own calibration, four 32-bit counters (1 and 3 in hex, 0 and
// 2 in decimal), bitwise digital input and relative stamps. The common options go in front of each
// list, so mix's "--rate 10000" comes after the common "--rate 1000".
std::vector<Workload> Workloads(const std::string& size, const std::string& pattern)
{
    const std::vector<std::string> common = {"--size", size, "--pattern", pattern, "--pre-scans", "0",
                                             "--post-scans", "0", "--rate", "1000"};
    Workload volts{"volts8", {"--ai", "none"}};
    for (int channel = 0; channel < 8; ++channel)
        volts.mkdatOptions.insert(volts.mkdatOptions.end(),
                                  {"--ai", std::to_string(channel) + ",range=10V,units=volts"});
    volts.mkdatOptions.insert(volts.mkdatOptions.end(), {"--timestamp", "timeofday", "--cal", "10V=1.00012,-2.5"});
    Workload mix{"mix", {"--ai", "none"}};
    for (int channel = 0; channel < 16; ++channel)
        mix.mkdatOptions.insert(mix.mkdatOptions.end(), {"--ai", std::to_string(channel) + ",range=30V,units=mvolts",
                                                         "--cal", "30V:" + std::to_string(channel) + "=1.0001,-0.5"});
    for (int counter = 0; counter < 4; ++counter)
        mix.mkdatOptions.insert(mix.mkdatOptions.end(),
                                {"--ctr", std::to_string(counter) + ",bits=32,format=" + (counter % 2 ? "hex" : "dec")});
    mix.mkdatOptions.insert(mix.mkdatOptions.end(), {"--di", "bitwise", "--timestamp", "relative", "--rate", "10000"});
    for (Workload* w : {&volts, &mix})
        w->mkdatOptions.insert(w->mkdatOptions.begin(), common.begin(), common.end());
    return {volts, mix};
}

// Each matching line replaces the one before, so the result is the last line of the file that ends
// with the suffix, or empty when none does.
std::string FirstLineEndingIn(const std::string& path, const std::string& suffix)
{
    std::ifstream in(path);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = line;
    }
    return found;
}

// Compares in 1 MiB blocks: equal only when each pair of reads gives the same count and bytes and
// both streams reach end of file together; a file that cannot be opened stops the loop with eof
// unset, giving false.
bool SameBytes(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
            return false;
    }
    return fa.eof() && fb.eof();
}

// Reads the whole file once and drops what it reads, so the timed conversions start with the data
// already in the page cache.
void ReadThrough(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

double MB(std::uintmax_t bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = "bench-convert";
    std::string size = "200M";
    std::string pattern = "random:7";
    int runs = 5;
    // Options go in pairs; an unknown option, or one whose value is missing, stops with the usage
    // line.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const bool valued = i + 1 < argc;
        if (option == "--dir" && valued)
            dir = argv[i + 1];
        else if (option == "--size" && valued)
            size = argv[i + 1];
        else if (option == "--runs" && valued)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--pattern" && valued)
            pattern = argv[i + 1];
        else {
            // A mistyped option must not start a run that writes gigabytes.
            std::fprintf(stderr, "usage: tallix-bench-convert [--dir DIR] [--size SIZE] [--runs N] [--pattern PATTERN]\n");
            return 2;
        }
    }
    // The folder of this very executable, where tallix-mkdat and tallix-convert are looked for.
    const std::string bin = fs::read_symlink("/proc/self/exe").parent_path().string();
    fs::create_directories(dir);
    dir = fs::absolute(dir).string();

    std::printf("%-7s %9s %9s %9s %9s %9s %6s %8s %10s %9s\n", "file", "dat MB", "csv MB", "in MB/s", "out MB/s",
                "cp MB/s", "vs cp", "RSS MB", "ref MB/s", "identical");
    for (const Workload& workload : Workloads(size, pattern)) {
        const std::string dat = dir + "/" + workload.name + ".dat";
        std::vector<std::string> mkdat = {bin + "/tallix-mkdat"};
        mkdat.insert(mkdat.end(), workload.mkdatOptions.begin(), workload.mkdatOptions.end());
        mkdat.push_back(dat);
        if (Run(mkdat).status != 0) {
            std::fprintf(stderr, "tallix-mkdat failed for %s\n", workload.name.c_str());
            return 1;
        }
        ReadThrough(dat);

        const std::string out = dir + "/out-" + workload.name;
        // tallix-convert's standard output goes into this file, and the CSV's path is taken from
        // it as the line ending in ".csv".
        const std::string listing = dir + "/" + workload.name + ".paths";
        std::vector<double> convertSeconds;
        long maxRss = 0;
        std::string csv;
        // Each run empties the output folder first; only the last run's CSV path is kept for the
        // copy and the comparison.
        for (int run = 0; run < runs; ++run) {
            fs::remove_all(out);
            // Every run starts without the previous runs' data waiting to be written back.
            ::sync();
            const ChildRun child = Run({bin + "/tallix-convert", "--out-dir", out, "--created",
                                        std::to_string(kCreated), dat}, listing);
            if (child.status != 0) {
                std::fprintf(stderr, "tallix-convert failed for %s\n", workload.name.c_str());
                return 1;
            }
            convertSeconds.push_back(child.seconds);
            // The peak over all runs; wait4 reports it in KiB, hence the division by 1024 when
            // printed.
            maxRss = std::max(maxRss, child.maxRssKiB);
            csv = FirstLineEndingIn(listing, ".csv");
        }
        // The copy lies beside the CSV, so cp reads and writes on the same file system as the
        // converter.
        const std::string copy = fs::path(csv).parent_path().string() + "/copy-of-csv";
        std::vector<double> copySeconds;
        for (int run = 0; run < runs; ++run) {
            fs::remove(copy);
            ::sync();
            copySeconds.push_back(Run({"cp", csv, copy}).seconds);
        }
        fs::remove(copy);

        const std::string reference = dir + "/" + workload.name + "-reference.csv";
        // The fixed creation time is installed before the reference conversion, so it writes the
        // same time tallix-convert was given with --created.
        vtx::FileCreationTime::Install(vtx::FileCreationTime::Fixed(timespec{kCreated, 0}));
        auto source = std::make_shared<vtx::Location>("Source", dir, vtx::DATA_FOLDER);
        vtx::qrt7700::USB2440QRTDataLog item;
        item.FileName(dat);
        item.Loc(source);
        const auto referenceStart = Clock::now();
        const bool referenceDone = vtx::reference::ConvertFile(item, reference);
        const double referenceSeconds = std::chrono::duration<double>(Clock::now() - referenceStart).count();
        const bool identical = referenceDone && SameBytes(csv, reference);

        // Rates divide decimal megabytes by the median seconds; "vs cp" is cp's time as a share of
        // the converter's: cp in 0.5 s and conversion in 2 s print 25%.
        const double datMB = MB(fs::file_size(dat));
        const double csvMB = MB(fs::file_size(csv));
        const double convert = Median(convertSeconds);
        const double cp = Median(copySeconds);
        std::printf("%-7s %9.1f %9.1f %9.1f %9.1f %9.1f %5.0f%% %8.1f %10.1f %9s\n", workload.name.c_str(), datMB,
                    csvMB, datMB / convert, csvMB / convert, csvMB / cp, 100.0 * cp / convert, maxRss / 1024.0,
                    csvMB / referenceSeconds, identical ? "yes" : "NO");
        // Only the reference file is removed; the generated file, the converter's output folder
        // and the path listing stay in the folder.
        fs::remove(reference);
        // A mismatch ends the benchmark with status 1 before the next workload.
        if (!identical)
            return 1;
    }
    return 0;
}
