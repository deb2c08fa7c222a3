#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtx::test {

// The id of a process of this host that has ended: what a file left by a
// killed program names.
inline pid_t EndedProcess()
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    return ended;
}

} // namespace vtx::test
