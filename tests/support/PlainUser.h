#pragma once

#include <cerrno>
#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtx::test {

// A user without privileges, for what a test must see as one: the tests
// themselves run as root on the build machines and as a plain user at a
// desk.
struct PlainUser {
    uid_t uid;
    gid_t gid;

    // The user the tests run as when that is not root, else the user nobody;
    // nothing when there is no such user.
    static std::optional<PlainUser> Get()
    {
        if (::geteuid() != 0)
            return PlainUser{::geteuid(), ::getegid()};
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            return std::nullopt;
        return PlainUser{nobody->pw_uid, nobody->pw_gid};
    }

    // Whether a file can be given to root, for a file another user left.
    static bool TestsRunAsRoot() { return ::geteuid() == 0; }

    // Runs body as this user and answers what it answers, or -1 when it
    // could not be run or did not end by itself. As root it runs in a child
    // process that has given up root for this user (so it may use only what
    // is safe after fork); waiting, when given, is called meanwhile, for
    // what the test must go on doing. Otherwise it runs in this process.
    int Run(const std::function<int()>& body, const std::function<void()>& waiting = {}) const
    {
        if (::geteuid() != 0)
            return body();
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
                ::_exit(125);
            ::_exit(body());
        }
        int status = 0;
        while (true) {
            const pid_t ended = ::waitpid(child, &status, waiting ? WNOHANG : 0);
            if (ended == child)
                break;
            if (ended < 0 && errno != EINTR)
                return -1;
            if (ended == 0)
                waiting();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace vtx::test
