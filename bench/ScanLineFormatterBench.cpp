// Formats scan lines into memory with the table-driven formatter and with the
// one-snprintf-per-value reference, checks that both give the same bytes, and
// prints the rates. Usage: tallix-bench-scanline [SCANS [WORKLOAD]]

#include "datalog/ScanLineFormatter.h"
#include "datalog/TimeStampFormatter.h"

#include "ReferenceScanLine.h"
#include "ScanColumns.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using vtx::ScanColumn;
using vtx::ScanLineFormatter;
using vtx::TimeStampFormatter;

namespace {

using Clock = std::chrono::steady_clock;

// One benchmark case: the columns a scan holds, the kind of time stamp written on each line, and
// the time between scans; the name is printed above its figures.
struct Workload {
    const char* name;
    std::vector<ScanColumn> columns;
    int32_t timeStampType;
    // With 100 ns units, 10'000 gives 1 ms between scans, the 1 kHz of the first workload's name,
    // and 1'000 gives the 10 kHz of the second.
    int64_t period; // 100 ns per scan
};

// The order matters: main's second argument picks a workload by its index here, 0 for the volts
// case and 1 for the mix.
std::vector<Workload> Workloads()
{
    Workload volts{"8 analog +-10 V in Volts, time of day, 1 kHz", {}, TimeStampFormatter::kTimeOfDay, 10'000};
    for (int channel = 0; channel < 8; ++channel)
        volts.columns.push_back(vtx::columns::Analog(1, 1, 1.00012, -2.5)); // one calibration pair per range
    Workload mix{"16 analog +-30 V in mV, 4 32-bit counters, bitwise port, relative time, 10 kHz",
                 {}, TimeStampFormatter::kRelativeToStart, 1'000};
    for (int channel = 0; channel < 16; ++channel) // +-30 V: a calibration pair per channel
        mix.columns.push_back(vtx::columns::Analog(0, 2, 1.0 + channel * 1e-4, channel * 0.25 - 2.0));
    for (int counter = 0; counter < 4; ++counter)
        mix.columns.push_back(vtx::columns::Counter(2, counter % 2 ? 4 : 0));
    mix.columns.push_back(vtx::columns::Digital(16));
    return {volts, mix};
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Takes its copy by value so sorting leaves the caller's runs in order; with an even count it
// returns the upper middle value, e.g. index 2 of 4.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// On Linux ru_maxrss is in KiB; main divides by 1024 to print MB.
long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// How the words of a recording change from scan to scan.
enum class Signal { Steady, Swinging, Random };

const char* SignalName(Signal signal)
{
    switch (signal) {
    case Signal::Steady: return "steady signals (a few codes of noise)";
    case Signal::Swinging: return "swinging signals (about 60 codes a scan)";
    default: return "random words";
    }
}

// Each word is a 16-bit code around mid-scale 32768: steady signals drift with amplitude 3000
// (phase divided by 50) plus 0 to 7 codes of noise, swinging ones move with amplitude 12000 plus 0
// to 63, and random words take the low 16 bits of the generator.
uint16_t Word(Signal signal, int64_t scan, std::size_t word, std::mt19937& random)
{
    const double phase = scan * 0.005 + word * 0.7;
    switch (signal) {
    case Signal::Steady: return static_cast<uint16_t>(32768 + 3000 * std::sin(phase / 50) + random() % 8);
    case Signal::Swinging: return static_cast<uint16_t>(32768 + 12000 * std::sin(phase) + random() % 64);
    default: return static_cast<uint16_t>(random());
    }
}

// Builds the formatter (timed), fills the scan pool, times five formatter runs over all scans and
// three reference runs over at most 200,000, then compares the lines one by one and exits with 1
// at the first difference.
void Run(const Workload& workload, Signal signal, int64_t scans)
{
    const auto buildStart = Clock::now();
    ScanLineFormatter formatter(workload.columns);
    const double buildSeconds = Seconds(Clock::now() - buildStart);
    const std::size_t scanSize = formatter.ScanSize();
    // A pool of scan records that the runs cycle through.
    constexpr int64_t kPool = 1 << 16;
    // 65,536 scan records of scanSize bytes each; each word is stored low byte first.
    std::vector<unsigned char> pool(kPool * scanSize);
    std::mt19937 random(1);
    for (int64_t scan = 0; scan < kPool; ++scan) {
        for (std::size_t i = 0; i < scanSize; i += 2) {
            const uint16_t word = Word(signal, scan, i / 2, random);
            pool[scan * scanSize + i] = static_cast<unsigned char>(word & 0xFF);
            pool[scan * scanSize + i + 1] = static_cast<unsigned char>(word >> 8);
        }
    }
    // Relative time stamps count from 0; the other kinds start from one fixed absolute time, so
    // every run formats the same times.
    const int64_t start = workload.timeStampType == TimeStampFormatter::kRelativeToStart
        ? 0 : 133'500'000'000'000'000LL;

    // Blocks of lines, as the conversion writes them.
    constexpr int64_t kBlock = 4096;
    // Room for 4096 lines of MaxLineLength bytes each; FormatLine returns the end of the line it
    // wrote, so the next line starts there.
    std::vector<char> block(kBlock * formatter.MaxLineLength());
    std::vector<double> fastRuns;
    std::size_t outputBytes = 0;
    for (int run = 0; run < 5; ++run) {
        outputBytes = 0;
        const auto begin = Clock::now();
        // With the default 2,000,000 scans this makes 489 blocks, 488 full and a last one of 1,152
        // lines.
        for (int64_t first = 0; first < scans; first += kBlock) {
            char* text = block.data();
            const int64_t end = std::min(scans, first + kBlock);
            for (int64_t n = first; n < end; ++n)
                text = formatter.FormatLine(text, n, start + n * workload.period, workload.timeStampType,
                                            pool.data() + (n % kPool) * scanSize);
            // Counted per block and reset per run, so the printed total is that of the last run.
            outputBytes += static_cast<std::size_t>(text - block.data());
        }
        fastRuns.push_back(Seconds(Clock::now() - begin));
    }

    // The reference, on fewer scans; its lines must equal the formatter's.
    const int64_t referenceScans = std::min<int64_t>(scans, 200'000);
    std::vector<double> referenceRuns;
    std::size_t referenceBytes = 0;
    for (int run = 0; run < 3; ++run) {
        referenceBytes = 0;
        const auto begin = Clock::now();
        for (int64_t n = 0; n < referenceScans; ++n) {
            referenceBytes += vtx::reference::ScanLine(workload.columns, n, start + n * workload.period,
                                                       workload.timeStampType,
                                                       pool.data() + (n % kPool) * scanSize).size();
        }
        referenceRuns.push_back(Seconds(Clock::now() - begin));
    }
    // This check pass uses AppendLine, outside the timed runs, against the same reference for each
    // scan in the reference run.
    for (int64_t n = 0; n < referenceScans; ++n) {
        const int64_t time = start + n * workload.period;
        const unsigned char* scan = pool.data() + (n % kPool) * scanSize;
        std::string line;
        formatter.AppendLine(line, n, time, workload.timeStampType, scan);
        if (line != vtx::reference::ScanLine(workload.columns, n, time, workload.timeStampType, scan)) {
            std::fprintf(stderr, "MISMATCH at scan %lld\n", static_cast<long long>(n));
            std::exit(1);
        }
    }

    const double fast = Median(fastRuns);
    const double reference = Median(referenceRuns);
    // Each rate uses its own scan count, so the speed-up compares scans per second although the
    // two sides format different numbers of scans.
    const double fastScansPerSecond = scans / fast;
    const double referenceScansPerSecond = referenceScans / reference;
    std::printf("%s; %s\n", workload.name, SignalName(signal));
    std::printf("  tables: %.1f MB built in %.1f ms; line bytes %.1f average, %zu room\n",
                formatter.TableBytes() / 1e6, buildSeconds * 1e3, double(outputBytes) / scans,
                formatter.MaxLineLength());
    std::printf("  formatter: %.2f M scans/s, input %.0f MB/s, output %.0f MB/s (median of 5, %lld scans)\n",
                fastScansPerSecond / 1e6, fastScansPerSecond * scanSize / 1e6, outputBytes / fast / 1e6,
                static_cast<long long>(scans));
    std::printf("  reference: %.2f M scans/s, input %.0f MB/s, output %.0f MB/s (median of 3, %lld scans)\n",
                referenceScansPerSecond / 1e6, referenceScansPerSecond * scanSize / 1e6,
                referenceBytes / reference / 1e6, static_cast<long long>(referenceScans));
    std::printf("  speed-up: %.1fx; identical output on %lld scans\n",
                fastScansPerSecond / referenceScansPerSecond, static_cast<long long>(referenceScans));
}

} // namespace

int main(int argc, char** argv)
{
    const int64_t scans = argc > 1 ? std::atoll(argv[1]) : 2'000'000;
    const std::vector<Workload> workloads = Workloads();
    for (std::size_t i = 0; i < workloads.size(); ++i) {
        // A second argument runs just that workload; "1" formats only the 16-channel mix.
        if (argc > 2 && std::atoi(argv[2]) != static_cast<int>(i))
            continue;
        // Every chosen workload runs with all three signal kinds, six cases by default.
        for (Signal signal : {Signal::Steady, Signal::Swinging, Signal::Random})
            Run(workloads[i], signal, scans);
    }
    // The peak covers every case run, tables and pools included.
    std::printf("peak RSS: %.1f MB\n", PeakRssKiB() / 1024.0);
    return 0;
}
