// Converts one large generated data file through the window's conversion
// runner and through tallix-convert, a few times each, and prints the median
// times and their ratio. The runner's fixed pauses are set to zero here; they
// are the same in every run and not part of the conversion.
#include "datalog/DataLog.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "shell/conversion/ConversionRunner.h"
#include "shell/conversion/DataLogExporter.h"
#include "ui/LocationAdapter.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sums the sizes of every .csv file anywhere below the folder, so the two outputs can be compared
// without knowing their names or subfolders.
std::uintmax_t OutputBytes(const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".csv")
            bytes += entry.file_size();
    return bytes;
}

// Lists the input folder as the window does and converts its first row through the runner into the
// output folder; the time runs from Start until the Finished signal quits the event loop, which
// runs the conversion meanwhile.
double ThroughRunner(const fs::path& in, const fs::path& out)
{
    auto destination = std::make_shared<vtx::Repository>("Out", out.string(), vtx::DATA_FOLDER);
    vtx::LocationsManager::instance().Add(destination);
    // The destination is keyed by the serial number a default DatDescription carries, which is
    // also the generated file's, since main leaves its serial number as it is.
    vtx::LocationsManager::instance().DefaultDataLogDestination(mkdat::DatDescription().serialNo.value(), destination);
    vtx::LocationAdapter location(std::make_shared<vtx::Repository>("In", in.string(), vtx::DATA_FOLDER));
    const vtx::ItemAdapterList rows = location.Items();

    QWidget window;
    Tallix::ConversionRunner runner(&window, std::make_shared<Tallix::DataLogExporter>(),
                                    {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    QEventLoop loop;
    QObject::connect(&runner, &Tallix::ConversionRunner::Finished, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    // rows.at(0) throws when the input folder lists nothing; a start the runner refuses ends the
    // whole benchmark with status 1.
    if (!runner.Start(location, rows.at(0), rows))
        std::exit(1);
    loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Destroying the registry each round drops the destination added above, so the next round
    // registers its fresh output folder again.
    vtx::LocationsManager::destroy();
    return seconds;
}

// Times tallix-convert as a separate process writing into its own folder; waitForFinished(-1)
// waits without a limit, and a failed start or a nonzero exit prints the tool's error output and
// ends the benchmark.
double ThroughTool(const QString& tool, const fs::path& file, const fs::path& out)
{
    QProcess process;
    const auto start = Clock::now();
    process.start(tool, {QStringLiteral("--out-dir"), QString::fromStdString(out.string()),
                         QString::fromStdString(file.string())});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "tallix-convert failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is already chosen, so the window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::uint64_t megabytes = 200;
    int rounds = 3;
    // from_chars leaves the default when the argument does not start with digits: "abc" keeps 200,
    // "50" gives a 50 MB file.
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), megabytes);
    if (argc > 2)
        std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), rounds);
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/tallix-convert");

    // The process id in the folder name keeps simultaneous runs apart.
    const fs::path root = fs::temp_directory_path() / ("tallix-bench-runner-" + std::to_string(::getpid()));
    // The file lies in a subfolder of the input folder, which the runner lists.
    fs::create_directories(root / "in" / "day");
    const fs::path file = root / "in" / "day" / "big.dat";
    mkdat::DatDescription description;
    description.pattern = mkdat::ScanPattern::Random;
    // Megabytes are decimal here: 200 gives a target of 200,000,000 bytes.
    description.targetSize = megabytes * 1000 * 1000;
    description.postScanCount = 0;
    std::string error;
    if (!mkdat::DatFileWriter(description).Write(file.string(), error)) {
        std::fprintf(stderr, "cannot write the data file: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> runnerTimes;
    std::vector<double> toolTimes;
    std::uintmax_t runnerBytes = 0;
    std::uintmax_t toolBytes = 0;
    // Both output folders are made empty before and removed after each round, so only the last
    // round's byte counts remain for the final check.
    for (int round = 0; round < rounds; ++round) {
        const fs::path runnerOut = root / "runner";
        const fs::path toolOut = root / "tool";
        fs::create_directories(runnerOut);
        fs::create_directories(toolOut);
        runnerTimes.push_back(ThroughRunner(root / "in", runnerOut));
        toolTimes.push_back(ThroughTool(tool, file, toolOut));
        runnerBytes = OutputBytes(runnerOut);
        toolBytes = OutputBytes(toolOut);
        fs::remove_all(runnerOut);
        fs::remove_all(toolOut);
    }
    fs::remove_all(root);

    const double runner = Median(runnerTimes);
    const double convert = Median(toolTimes);
    std::printf("data file        %llu MB, %d rounds\n", static_cast<unsigned long long>(megabytes), rounds);
    std::printf("runner           %.3f s median, %llu bytes of CSV\n", runner,
                static_cast<unsigned long long>(runnerBytes));
    std::printf("tallix-convert   %.3f s median, %llu bytes of CSV\n", convert,
                static_cast<unsigned long long>(toolBytes));
    std::printf("runner / tool    %.3f (goal: at most 1.10)\n", runner / convert);
    // The exit status depends only on both producing the same number of CSV bytes, not on the
    // times.
    return runnerBytes == toolBytes ? 0 : 1;
}
