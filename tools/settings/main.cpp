// tallix-settings: writes, shows and re-encodes settings files.
//   tallix-settings new --device N [--guid TEXT] OUT.set
//   tallix-settings show FILE.set
//   tallix-settings recode IN.set OUT.set
#include "SettingsPrinter.h"

#include "locations/Guid.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/PathText.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using vtx::qrt7700::USB2440QRTConfig;

// Exit status 1 means a failed read or write, 2 a malformed command line, and 0 success.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

int Usage()
{
    std::fputs("usage: tallix-settings new --device N [--guid TEXT] OUT.set\n"
               "       tallix-settings show FILE.set\n"
               "       tallix-settings recode IN.set OUT.set\n",
               stderr);
    return kUsage;
}

// Prints "tallix-settings: what: path" to standard error. The %.*s lengths let string_views
// without a terminating zero print correctly.
int Fail(std::string_view what, std::string_view path)
{
    std::fprintf(stderr, "tallix-settings: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(path.size()), path.data());
    return kFailure;
}

// The model resolves relative paths against an item's own folder; here they
// mean the working directory.
std::string Absolute(const std::string& path)
{
    // A failure to read the working directory is ignored and leaves cwd empty when it is passed to
    // PathText::Complete.
    std::error_code error;
    const std::string cwd = std::filesystem::current_path(error).string();
    return vtx::PathText::Complete(path, cwd);
}

std::shared_ptr<USB2440QRTConfig> OpenFile(const std::string& path)
{
    std::error_code error;
    // Missing paths, directories and stat errors all give null here, before Config::Open is asked
    // to read anything.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    return vtx::Config::Open(Absolute(path));
}

int New(const std::vector<std::string>& args)
{
    std::optional<int> device;
    std::optional<std::string> guid;
    std::string out;
    // Options may come in any order, and a repeated option overrides the earlier one. The first
    // bare argument is the output path. A second bare argument, an unknown option, or an option
    // missing its value prints usage.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--device" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            int value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The device must be whole decimal text in 0..65535, so "12x", "-1" and "70000" are
            // all rejected.
            if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 0xFFFF)
                return Fail("not a device type", text);
            device = value;
        } else if (args[i] == "--guid" && i + 1 < args.size()) {
            guid = args[++i];
        } else if (out.empty() && !args[i].starts_with("--")) {
            out = args[i];
        } else {
            return Usage();
        }
    }
    if (!device || out.empty())
        return Usage();

    USB2440QRTConfig config(static_cast<vtx::eDeviceType>(*device));
    // Without --guid a new GUID is generated, so two runs give different files.
    config.GUID(guid ? *guid : vtx::NewGuid());
    if (!config.SaveAs(Absolute(out)))
        return Fail("cannot write", out);
    return 0;
}

int Show(const std::string& in)
{
    const auto config = OpenFile(in);
    if (!config)
        return Fail("cannot read", in);
    const std::string text = tallix_settings::SettingsPrinter::Print(*config);
    // Both the write and the flush are checked, so a full disk or closed pipe is reported instead
    // of exiting with 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail("cannot write", "standard output");
    return 0;
}

int Recode(const std::string& in, const std::string& out)
{
    const auto config = OpenFile(in);
    if (!config)
        return Fail("cannot read", in);
    if (!config->SaveAs(Absolute(out)))
        return Fail("cannot write", out);
    return 0;
}

} // namespace

// The new command takes all remaining arguments and checks them itself. Show needs exactly one
// path and recode exactly two, and anything else prints usage.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "new")
        return New(rest);
    if (command == "show" && rest.size() == 1)
        return Show(rest[0]);
    if (command == "recode" && rest.size() == 2)
        return Recode(rest[0], rest[1]);
    return Usage();
}
