#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// One logger of the stand-in driver library, as kept in the simulation's state
// folder: "<name>.logger" holds "key = value" lines, "<name>.mem" the logger's
// memory. The driver library, the device monitor and the developer tool all
// read and write loggers through this record, so they agree on the format.
// A logger stays in the folder while detached, keeping its memory and clock.
struct SimulatedLogger {
    // Environment variable naming the state folder; unset means no logger is attached.
    static constexpr const char* StateFolderVariable = "TALLIX_SIM_LOGGERS";
    static constexpr const char* DefinitionExtension = ".logger";
    static constexpr const char* MemoryExtension = ".mem";
    static constexpr std::uint32_t MemorySize = 0x50000;

    std::string name;
    std::uint16_t productId = 239;
    std::string serialNumber;
    std::string uniqueId;
    std::uint16_t firmware = 0;
    std::uint16_t fpga = 0;
    // The logger's clock minus the computer's clock, in seconds.
    std::int64_t clockOffset = 0;
    bool attached = false;
    // Injected failures: calls that answer with an error, as "readmem" (every
    // call of that kind) or "getconfig:170" (one item only).
    std::vector<std::string> failures;
    // String items handed out without their terminating zero byte.
    std::vector<std::int32_t> unterminated;

    // The folder named by StateFolderVariable, or empty.
    static std::string StateFolder();
    // Names are file stems: letters, digits, '-', '_' and '.', not starting with '.'.
    static bool ValidName(std::string_view name);
    // A path-like unique id that holds the product id as "pid_00XX".
    static std::string DefaultUniqueId(std::string_view name, std::uint16_t productId);

    // A new attached logger with the default unique id; its name must be valid.
    static SimulatedLogger Make(std::string_view name, std::uint16_t productId, std::string_view serialNumber);

    // Reads "<folder>/<name>.logger"; empty when missing, unreadable or malformed.
    static std::optional<SimulatedLogger> Load(std::string_view folder, std::string_view name);
    // Every readable logger of the folder, attached or not, sorted by name.
    static std::vector<SimulatedLogger> LoadAll(std::string_view folder);
    // Replaces the definition file atomically (the memory file is left alone).
    bool Save(std::string_view folder) const;
    // Removes the definition and memory files.
    bool Remove(std::string_view folder) const;

    std::string DefinitionPath(std::string_view folder) const;
    std::string MemoryPath(std::string_view folder) const;

    // Sets one field from its "key = value" text; false for an unknown key or a bad value.
    bool Set(std::string_view key, std::string_view value);
    // The definition file's text.
    std::string Text() const;

    // True when a call of that kind (and item, when given) is to fail.
    bool Fails(std::string_view call, std::optional<std::int32_t> item = std::nullopt) const;
    bool Unterminated(std::int32_t item) const;
};

} // namespace vtx
