// Card re-read benchmark. Writes a card's worth of small recordings into a
// temporary folder, presents it as a removable card, lists it and reads each
// recording's header (as the rows the window shows do), then times Refresh of
// the listed card, once with the folder's own file system and once told that
// it is one whose stamps are coarse (FAT, exFAT, FUSE), where a re-read also
// compares each shown file's first bytes; then the same re-read in the parts
// the window runs on its own thread and on a worker. Prints the medians.
// Usage: tallix-bench-cardreread [--files N] [--runs N]

#include "ChildRun.h"

#include "../tests/support/FakeVolumes.h"
#include "locations/DeviceStorage.h"
#include "locations/eDeviceType.h"
#include "datalog/DataLog.h"
#include "logger/Config.h"
#include "mkdat/DatFileWriter.h"
#include "platform/FileSystemTypes.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Answers every path as lying on a FAT file system.
class FatEverywhere : public vtx::FileSystemTypes {
public:
    std::optional<std::uint64_t> TypeOf(const std::string&) const override { return MsdosMagic; }
};

template <typename Work> double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t ShowRows(vtx::DeviceStorage& drive)
{
    std::size_t shown = 0;
    for (const vtx::LocationItemPtr& item : drive.DataLogList()) {
        if (const auto log = std::dynamic_pointer_cast<vtx::DataLog>(item))
            shown += log->ExtractConfig() != nullptr;
    }
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 1000;
    int runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--files")
            files = std::atoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
    }
    if (files <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: tallix-bench-cardreread [--files N] [--runs N]\n");
        return 2;
    }
    char pattern[] = "/tmp/tallix-bench-card-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string card = pattern;
    mkdat::DatDescription description;
    description.scans = 100;
    const mkdat::DatFileWriter writer(description);
    for (int i = 0; i < files; ++i) {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "/LOG%05d.DAT", i + 1);
        std::string error;
        if (!writer.Write(card + leaf, error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", leaf, error.c_str());
            return 1;
        }
    }

    const auto volumes = std::make_shared<vtx::FakeVolumes>();
    volumes->AddCard(card, "CARD", 1);
    vtx::Volumes::Install(volumes);
    const auto drive = std::make_shared<vtx::DeviceStorage>("card", card, vtx::QRT_7729);
    std::size_t shown = 0;
    const double first = Seconds([&] {
        drive->Ready();
        shown = ShowRows(*drive);
    });
    std::printf("%d recordings, %d runs, medians\n", files, runs);
    std::printf("first read with every header: %.4f s (%zu shown)\n", first, shown);

    for (const bool coarse : {false, true}) {
        if (coarse)
            vtx::FileSystemTypes::Install(std::make_shared<FatEverywhere>());
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run)
            seconds.push_back(Seconds([&] { drive->Refresh(); }));
        std::printf("re-read, %s stamps: %.4f s, %zu listed\n", coarse ? "coarse" : "fine",
                    bench::Median(seconds), drive->DataLogList().size());
    }
    vtx::FileSystemTypes::Install(nullptr);

    // The same re-read as the window makes it: begun and taken in on the
    // window's thread, run on a worker's (here in turn, to time each part).
    for (const bool coarse : {false, true}) {
        if (coarse)
            vtx::FileSystemTypes::Install(std::make_shared<FatEverywhere>());
        std::vector<double> window;
        std::vector<double> worker;
        for (int run = 0; run < runs; ++run) {
            std::shared_ptr<vtx::LocationRead> read;
            const double begun = Seconds([&] { read = drive->BeginRead(vtx::LocationRead::Mode::Kept); });
            worker.push_back(Seconds([&] { read->Run(); }));
            window.push_back(begun + Seconds([&] { drive->EndRead(*read); }));
        }
        std::printf("re-read in parts, %s stamps: window's thread %.4f s, worker %.4f s\n", coarse ? "coarse" : "fine",
                    bench::Median(window), bench::Median(worker));
    }
    vtx::FileSystemTypes::Install(nullptr);
    fs::remove_all(card);
    return shown == static_cast<std::size_t>(files) ? 0 : 1;
}
