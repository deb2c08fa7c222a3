#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>

#include <pthread.h>
#include <sys/resource.h>

namespace vtx::test {

// Stands in for a system that grants no more threads: while the object
// lives, a new thread asks for a stack far larger than the little address
// space the process may still map, so starting it fails. Not for sanitizer
// builds, which map far more than they use.
class ThreadStartFailure {
public:
    ThreadStartFailure()
    {
        EXPECT_EQ(::pthread_getattr_default_np(&m_defaults), 0);
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        ::pthread_attr_setstacksize(&huge, std::size_t{1} << 30);
        EXPECT_EQ(::pthread_setattr_default_np(&huge), 0);
        ::pthread_attr_destroy(&huge);
        EXPECT_EQ(::getrlimit(RLIMIT_AS, &m_before), 0);
        rlimit limit = m_before;
        limit.rlim_cur = static_cast<rlim_t>(MappedBytes() + (std::size_t{64} << 20));
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    ~ThreadStartFailure()
    {
        ::setrlimit(RLIMIT_AS, &m_before);
        ::pthread_setattr_default_np(&m_defaults);
        ::pthread_attr_destroy(&m_defaults);
    }
    ThreadStartFailure(const ThreadStartFailure&) = delete;
    ThreadStartFailure& operator=(const ThreadStartFailure&) = delete;

private:
    static std::size_t MappedBytes()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoul(line.substr(7)) * 1024;
        }
        ADD_FAILURE() << "no VmSize in /proc/self/status";
        return 0;
    }

    pthread_attr_t m_defaults {};
    rlimit m_before {};
};

} // namespace vtx::test
