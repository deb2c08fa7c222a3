/*
 * Gives each test a private folder tree on disk that lasts as long as the object. The constructor
 * makes a uniquely named folder under the system temporary folder. The helpers build and inspect
 * files by paths relative to it. The destructor gives the owner back full permissions throughout
 * before deleting everything.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vtx::test {

// A real folder tree in a fresh temporary folder, removed with the object.
class TempTree {
public:
    TempTree()
    {
        // mkdtemp rewrites the trailing six Xs in place, so after the call pattern holds the name
        // of the folder it made.
        std::string pattern = (std::filesystem::temp_directory_path() / "tallix-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_root = pattern;
    }
    ~TempTree()
    {
        // Every filesystem call in the destructor takes this error code rather than throwing, so a
        // tree that is already partly gone cannot throw out of it.
        std::error_code ignored;
        // Tests may take permissions away; give them back so the tree goes.
        for (auto it = std::filesystem::recursive_directory_iterator(m_root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    // An empty relative path names the root itself.
    std::string Path(const std::string& relative) const { return relative.empty() ? m_root : m_root + "/" + relative; }

    // Writes a file (making its folders) and returns its full path.
    std::string File(const std::string& relative, const std::string& contents = "x") const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream truncates any existing file, and it is flushed and closed at the
        // end of this statement.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    std::string Folder(const std::string& relative) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(path);
        return path;
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string m_root;
};

} // namespace vtx::test
