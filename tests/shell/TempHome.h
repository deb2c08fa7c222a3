#pragma once

#include "locations/LocationsManager.h"

#include "../support/TempTree.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TallixTest {

// An empty home of the test's own, with the standard folders below it, for the
// life of the object: the registry, its file and the default folders land
// there, so tests that start and close the main window do not meet each other.
// The registry is dropped on entry and exit, so it takes its folder afresh.
class TempHome {
public:
    TempHome()
    {
        Set("HOME", m_tree.Root());
        Set("XDG_DATA_HOME", m_tree.Path(".local/share"));
        Set("XDG_CONFIG_HOME", m_tree.Path(".config"));
        Set("XDG_DOCUMENTS_DIR", m_tree.Path("Documents"));
        vtx::LocationsManager::destroy();
    }
    ~TempHome()
    {
        vtx::LocationsManager::destroy();
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string Path(const std::string& relative) const { return m_tree.Path(relative); }

private:
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    vtx::test::TempTree m_tree;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace TallixTest
