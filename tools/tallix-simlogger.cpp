// tallix-simlogger: creates, attaches and detaches the stand-in driver's
// simulated loggers, for tests and for trying the program without hardware.
#include "platform/SimulatedLogger.h"

#include <cerrno>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

using vtx::SimulatedLogger;

namespace {

// Writes the help text to the given stream, so --help can print it to stdout while usage errors
// send it to stderr.
void PrintUsage(std::ostream& out)
{
    out << "usage: tallix-simlogger [--dir FOLDER] COMMAND\n"
           "       tallix-simlogger --help\n"
           "  list                         every logger of the folder\n"
           "  show NAME                    one logger's definition\n"
           "  create NAME PRODUCT-ID [SERIAL]  a new attached logger\n"
           "  attach NAME | detach NAME    plug a logger in or out\n"
           "  remove NAME                  delete a logger and its memory\n"
           "  set NAME KEY VALUE           change one key of a definition: product-id, serial,\n"
           "                               unique-id, firmware, fpga, clock-offset, attached,\n"
           "                               fail (e.g. \"readmem getconfig:170\"), unterminated (e.g. \"298\")\n"
           "PRODUCT-ID is the logger's model: 238 or 239 for the USB logger (ZT-USB-2440-QRT),\n"
           "250, 251 or 252 for the SD-card loggers (ZT-QRT-7725, ZT-QRT-7727, ZT-QRT-7729).\n"
           "FOLDER defaults to $" << SimulatedLogger::StateFolderVariable << ".\n";
}

// Exit code 2 marks a malformed command line, unlike Fail's 1, which marks a command that was
// understood but could not be done.
int Usage()
{
    PrintUsage(std::cerr);
    return 2;
}

int Fail(const std::string& message)
{
    std::cerr << "tallix-simlogger: " << message << "\n";
    return 1;
}

// Returns the exit code directly: 0 once the definition is written, otherwise 1 with the
// definition path named on stderr.
int Save(const SimulatedLogger& logger, const std::string& folder)
{
    return logger.Save(folder) ? 0 : Fail("cannot write " + logger.DefinitionPath(folder));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string folder = SimulatedLogger::StateFolder();
    // --dir counts only as the first argument and only with a value after it; removing both makes
    // args[0] the command for every check below.
    if (args.size() >= 2 && args[0] == "--dir") {
        folder = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    // Help is answered before the folder check, so it works even when no state folder is known.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(std::cout);
        return 0;
    }
    if (folder.empty())
        return Fail(std::string("no state folder: use --dir or set ") + SimulatedLogger::StateFolderVariable);
    const std::string& command = args[0];

    // The argument count is part of each match, so a known command with the wrong count falls
    // through to the later checks instead.
    if (command == "list" && args.size() == 1) {
        for (const SimulatedLogger& logger : SimulatedLogger::LoadAll(folder))
            std::cout << logger.name << "\t" << (logger.attached ? "attached" : "detached") << "\t"
                      << logger.uniqueId << "\n";
        return 0;
    }
    // create comes before the shared Load below because its logger must not exist yet.
    if (command == "create" && (args.size() == 3 || args.size() == 4)) {
        if (!SimulatedLogger::ValidName(args[1]))
            return Fail("a name holds only letters, digits, '-', '_' and '.'");
        if (SimulatedLogger::Load(folder, args[1]))
            return Fail("logger " + args[1] + " exists already");
        // The product id starts at 0 and goes through Set, so args[2] passes the same checks as
        // "set NAME product-id"; a missing SERIAL becomes an empty string.
        SimulatedLogger logger = SimulatedLogger::Make(args[1], 0, args.size() == 4 ? args[3] : "");
        if (!logger.Set("product-id", args[2]))
            return Fail("bad product id " + args[2]);
        // Derived only now, since it uses the product id that Set just stored.
        logger.uniqueId = SimulatedLogger::DefaultUniqueId(logger.name, logger.productId);
        // An existing folder (EEXIST) is accepted; only the last path component is created.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return Fail("cannot create " + folder);
        return Save(logger, folder);
    }
    // Every remaining command needs a logger name in args[1], loaded once here for all of them.
    if (args.size() < 2)
        return Usage();
    auto logger = SimulatedLogger::Load(folder, args[1]);
    if (!logger)
        return Fail("no readable logger " + args[1] + " in " + folder);

    if (command == "show" && args.size() == 2) {
        std::cout << logger->Text();
        return 0;
    }
    // Only the attached flag changes; the rest of the definition is written back as loaded.
    if ((command == "attach" || command == "detach") && args.size() == 2) {
        logger->attached = command == "attach";
        return Save(*logger, folder);
    }
    if (command == "remove" && args.size() == 2)
        return logger->Remove(folder) ? 0 : Fail("cannot remove " + logger->DefinitionPath(folder));
    if (command == "set" && args.size() == 4) {
        if (!logger->Set(args[2], args[3]))
            return Fail("bad key or value: " + args[2] + " = " + args[3]);
        return Save(*logger, folder);
    }
    return Usage();
}
