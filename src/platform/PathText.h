#pragma once

#include <string>
#include <string_view>

namespace vtx {

// Path text rules of the model: native '/' paths held as UTF-8 strings.
// Names split into stem and extension at the last dot, joins never double a
// separator, and "inside a folder" needs a component boundary after the prefix.
class PathText {
public:
    static constexpr char Separator = '/';

    // Last component ("/a/b.c" -> "b.c"); empty for "/" or "".
    static std::string Leaf(std::string_view path);
    // Everything before the last component, without trailing separator
    // ("/a/b.c" -> "/a", "/b" -> "/", "b" -> "").
    static std::string Parent(std::string_view path);
    // Last component up to its last dot ("run.1.dat" -> "run.1"; ".evt" -> "").
    static std::string Stem(std::string_view path);
    // Text of the last component from its last dot on, dot included ("x.dat" -> ".dat").
    static std::string Extension(std::string_view path);
    // The path with the extension of its last component replaced, the dot
    // added when the new one has none ("/d/a.dat" with "evt" or ".evt" gives
    // "/d/a.evt"); an empty extension removes it.
    static std::string ReplaceExtension(std::string_view path, std::string_view extension);
    static bool IsAbsolute(std::string_view path);
    // Joins with exactly one separator between the parts; an empty part adds nothing.
    static std::string Join(std::string_view base, std::string_view leaf);
    // A relative path completed against base; an absolute path as it is.
    static std::string Complete(std::string_view path, std::string_view base);
    // True when path is folder itself or lies below it ("/data" does not hold "/data2/x").
    static bool IsInside(std::string_view path, std::string_view folder);
    // Drops trailing separators except the root's.
    static std::string TrimTrailingSeparators(std::string_view path);
    // The part of path below folder, without the separator between them
    // ("/d/a/b.c" below "/d" -> "a/b.c"); path itself when it is not inside.
    static std::string RelativeTo(std::string_view path, std::string_view folder);
};

} // namespace vtx
