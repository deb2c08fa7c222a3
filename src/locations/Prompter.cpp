#include "locations/Prompter.h"

#include <mutex>

namespace vtx {

namespace {

class DecliningPrompter final : public Prompter {
public:
    bool AskYesNo(const std::string&, const std::string&, Icon) override { return false; }
    void Message(const std::string&, const std::string&, Icon) override {}
};

// The conversion worker asks through the prompter too, so installing and
// reading the current one are guarded.
std::mutex g_mutex;
std::shared_ptr<Prompter> g_current;

} // namespace

std::shared_ptr<Prompter> Prompter::Current()
{
    std::lock_guard lock(g_mutex);
    if (!g_current)
        g_current = std::make_shared<DecliningPrompter>();
    return g_current;
}

void Prompter::Install(std::shared_ptr<Prompter> prompter)
{
    std::lock_guard lock(g_mutex);
    g_current = std::move(prompter);
}

} // namespace vtx
