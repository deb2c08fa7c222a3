/*
 * Works on '/' path text without ever touching the file system. Leaf and Parent trim trailing
 * separators first, and Stem and Extension split the Leaf. ReplaceExtension rebuilds a path from
 * Stem, Parent and Join, and RelativeTo relies on IsInside for its component-boundary check.
 */
#include "platform/PathText.h"

namespace vtx {

std::string PathText::TrimTrailingSeparators(std::string_view path)
{
    // Size above one keeps the root: "///" gives "/" and "/a//" gives "/a".
    while (path.size() > 1 && path.back() == Separator)
        path.remove_suffix(1);
    return std::string(path);
}

std::string PathText::Leaf(std::string_view path)
{
    const std::string trimmed = TrimTrailingSeparators(path);
    if (trimmed == "/")
        return {};
    const auto slash = trimmed.rfind(Separator);
    // A name without a separator is its own leaf, so "b/" gives "b".
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string PathText::Parent(std::string_view path)
{
    const std::string trimmed = TrimTrailingSeparators(path);
    const auto slash = trimmed.rfind(Separator);
    if (slash == std::string::npos || trimmed == "/")
        return {};
    // "/b" has its slash at 0, so its parent is the root; "a//b" cuts to "a/", which is trimmed to
    // "a".
    if (slash == 0)
        return "/";
    return TrimTrailingSeparators(std::string_view(trimmed).substr(0, slash));
}

std::string PathText::Stem(std::string_view path)
{
    const std::string leaf = Leaf(path);
    // Dot names stay whole rather than split at their dot.
    if (leaf == "." || leaf == "..")
        return leaf;
    const auto dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

std::string PathText::Extension(std::string_view path)
{
    const std::string leaf = Leaf(path);
    if (leaf == "." || leaf == "..")
        return {};
    const auto dot = leaf.rfind('.');
    return dot == std::string::npos ? std::string() : leaf.substr(dot);
}

std::string PathText::ReplaceExtension(std::string_view path, std::string_view extension)
{
    // Built from Stem and Parent, so trailing separators drop: "/d/a.dat/" with "evt" gives
    // "/d/a.evt".
    std::string leaf = Stem(path);
    if (!extension.empty()) {
        if (extension.front() != '.')
            leaf += '.';
        leaf += extension;
    }
    return Join(Parent(path), leaf);
}

bool PathText::IsAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == Separator;
}

std::string PathText::Join(std::string_view base, std::string_view leaf)
{
    // Leading separators of leaf are removed so the result stays under base: Join("/d", "/x")
    // gives "/d/x".
    while (!leaf.empty() && leaf.front() == Separator)
        leaf.remove_prefix(1);
    if (base.empty())
        return std::string(leaf);
    if (leaf.empty())
        return std::string(base);
    std::string joined(base);
    if (joined.back() != Separator)
        joined += Separator;
    joined += leaf;
    return joined;
}

std::string PathText::Complete(std::string_view path, std::string_view base)
{
    return IsAbsolute(path) ? std::string(path) : Join(base, path);
}

bool PathText::IsInside(std::string_view path, std::string_view folder)
{
    const std::string root = TrimTrailingSeparators(folder);
    if (root.empty() || path.substr(0, root.size()) != root)
        return false;
    // A root ending in a separator, such as "/", holds every path that starts with it. Otherwise
    // the next character must be a separator, so "/data" holds "/data/x" but not "/data2/x".
    if (path.size() == root.size() || root.back() == Separator)
        return true;
    return path[root.size()] == Separator;
}

std::string PathText::RelativeTo(std::string_view path, std::string_view folder)
{
    const std::string root = TrimTrailingSeparators(folder);
    if (!IsInside(path, root))
        return std::string(path);
    // A path equal to the folder gives an empty result.
    std::string_view rest = path.substr(root.size());
    if (!rest.empty() && rest.front() == Separator)
        rest.remove_prefix(1);
    return std::string(rest);
}

} // namespace vtx
