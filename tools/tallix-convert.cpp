// tallix-convert: converts data files to CSV exactly as the program's
// conversion run does (the data file opened, its event file converted, then
// the CSV file written), into a data folder named by its default path rules,
// and prints every file it wrote. A file that fails leaves no output and is
// named on stderr with the reason; after a failure that
// stops the run (an output that cannot be opened or written, a question
// answered No), so is every file left unconverted.
#include "datalog/ConversionRun.h"
#include "datalog/ExportMonitor.h"
#include "datalog/USB2440QRTDataLog.h"
#include "locations/Location.h"
#include "locations/LocationsManager.h"
#include "locations/Prompter.h"
#include "locations/Repository.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::cerr << "usage: tallix-convert [--out-dir DIR] [--created UNIX_SECONDS] DATFILE...\n"
                 "  DIR                 the destination data folder (default: the current folder)\n"
                 "  UNIX_SECONDS        the creation time of every data and event file\n"
                 "Each DATFILE is taken relative to the current folder. Existing outputs are\n"
                 "never replaced: the tool answers No to the question.\n";
    return 2;
}

// Nobody to ask: an existing output is kept, and messages go to stderr.
class ToolPrompter final : public vtx::Prompter {
public:
    bool AskYesNo(const std::string& text, const std::string& caption, Icon) override
    {
        std::cerr << "tallix-convert: " << caption << ": " << text << " No\n";
        return false;
    }
    void Message(const std::string& text, const std::string& caption, Icon) override
    {
        std::cerr << "tallix-convert: " << caption << ": " << text << "\n";
    }
};

class QuietMonitor final : public vtx::ExportMonitor {
public:
    void Progress(int, const std::string&) override {}
    bool CancelRequested() override { return false; }
};

std::string Absolute(const std::string& path, const std::string& base)
{
    return fs::path(vtx::PathText::Complete(path, base)).lexically_normal().string();
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    if (error)
        return Usage();
    std::string outDir = here;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out-dir" && i + 1 < argc) {
            outDir = Absolute(argv[++i], here);
        } else if (arg == "--created" && i + 1 < argc) {
            const std::string value = argv[++i];
            std::int64_t seconds = 0;
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
                return Usage();
            vtx::FileCreationTime::Install(vtx::FileCreationTime::Fixed(timespec{seconds, 0}));
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            files.push_back(Absolute(arg, here));
        }
    }
    if (files.empty())
        return Usage();

    vtx::Prompter::Install(std::make_shared<ToolPrompter>());
    const auto destination = std::make_shared<vtx::Repository>("Data", outDir, vtx::DATA_FOLDER);
    vtx::LocationsManager::instance().Add(destination);
    // The files' own location, not registered: only the data folder above
    // may receive conversions.
    const auto source = std::make_shared<vtx::Location>("Source", here, vtx::DATA_FOLDER);

    QuietMonitor monitor;
    vtx::qrt7700::ConversionRun run(monitor);
    int status = 0;
    for (auto next = files.begin(); next != files.end(); ++next) {
        const std::string& file = *next;
        auto item = std::make_shared<vtx::qrt7700::USB2440QRTDataLog>();
        item->FileName(file);
        item->Loc(source);
        const auto result = run.Convert(*item, item->RelativePath());
        for (const std::string& output : result.outputs)
            std::cout << output << "\n";
        if (!result.written) {
            std::cerr << "tallix-convert: " << file << ": not converted";
            if (!result.failure.empty())
                std::cerr << ": " << result.failure;
            std::cerr << "\n";
            status = 1;
        }
        if (result.cancelRun) {
            for (++next; next != files.end(); ++next)
                std::cerr << "tallix-convert: " << *next << ": not converted: the run stopped before it\n";
            break;
        }
    }
    run.Finish();
    return status;
}
