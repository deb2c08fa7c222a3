#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long maxRssKiB = 0;
};

// Runs a program without a shell, its standard output into a file when given.
ChildRun Run(const std::vector<std::string>& args, const std::string& stdoutPath = {});

// The middle value (the upper one of an even count).
double Median(std::vector<double> values);

} // namespace bench
