#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using tools_test::TempDir;
using tools_test::ToolRun;

namespace {

// Runs tallix-simlogger in dir with its state folder variable set to
// stateFolder, or unset when that is empty.
ToolRun RunSimlogger(const TempDir& dir, const std::string& stateFolder, std::vector<std::string> args)
{
    return tools_test::RunTool("tallix-simlogger", dir.Path(), std::move(args), [&stateFolder] {
        if (stateFolder.empty())
            ::unsetenv("TALLIX_SIM_LOGGERS");
        else
            ::setenv("TALLIX_SIM_LOGGERS", stateFolder.c_str(), 1);
    });
}

// --help prints the usage, which names every product id a logger can
// have, and succeeds, with or without a state folder; a command line that
// is no command prints it as the error it is.
TEST(SimloggerCommandTest, HelpPrintsTheUsageWithTheProductIdsAndSucceedsWhateverTheStateFolder)
{
    TempDir dir;
    const std::string state = (dir.Path() / "loggers").string();
    struct Case {
        const char* what;
        std::string stateFolder;
        std::vector<std::string> args;
        int status;
        bool onStdout;
    };
    const Case cases[] = {
        {"--help without a state folder", "", {"--help"}, 0, true},
        {"--help with one", state, {"--help"}, 0, true},
        {"-h", state, {"-h"}, 0, true},
        {"--help after --dir", "", {"--dir", state, "--help"}, 0, true},
        {"no command", state, {}, 2, false},
        {"a command without its logger", state, {"show"}, 2, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const ToolRun run = RunSimlogger(dir, each.stateFolder, each.args);
        EXPECT_EQ(run.status, each.status) << run.err;
        const std::string& usage = each.onStdout ? run.out : run.err;
        EXPECT_EQ(usage.rfind("usage: tallix-simlogger [--dir FOLDER] COMMAND\n", 0), 0u) << usage;
        EXPECT_NE(usage.find("PRODUCT-ID is the logger's model: 238 or 239 for the USB logger (ZT-USB-2440-QRT),\n"
                             "250, 251 or 252 for the SD-card loggers (ZT-QRT-7725, ZT-QRT-7727, ZT-QRT-7729).\n"),
                  std::string::npos)
            << usage;
        EXPECT_EQ(each.onStdout ? run.err : run.out, "");
    }
}

// The commands of the README's walk-through, with their outputs, and the
// failures a newcomer meets, each with its reason and a failing status.
TEST(SimloggerCommandTest, CommandsSayWhatTheyDidOrWhyNot)
{
    TempDir dir;
    const std::string state = (dir.Path() / "loggers").string();
    ToolRun run = RunSimlogger(dir, state, {"create", "usb1", "239", "SN-0001"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    run = RunSimlogger(dir, state, {"detach", "usb1"});
    EXPECT_EQ(run.status, 0) << run.err;
    run = RunSimlogger(dir, state, {"list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("usb1\tdetached\t", 0), 0u) << run.out;

    struct Case {
        const char* what;
        std::string stateFolder;
        std::vector<std::string> args;
        std::string error;
    };
    const Case failures[] = {
        {"no state folder", "", {"list"}, "tallix-simlogger: no state folder: use --dir or set TALLIX_SIM_LOGGERS\n"},
        {"a name taken", state, {"create", "usb1", "250"}, "tallix-simlogger: logger usb1 exists already\n"},
        {"a product id that is no number", state, {"create", "card", "QRT"}, "tallix-simlogger: bad product id QRT\n"},
        {"a logger that is not there", state, {"attach", "usb2"},
         "tallix-simlogger: no readable logger usb2 in " + state + "\n"},
    };
    for (const Case& each : failures) {
        SCOPED_TRACE(each.what);
        run = RunSimlogger(dir, each.stateFolder, each.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, each.error);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
