#include "locations/LocationsFileCheck.h"

#include "locations/LocationType.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vtx {

namespace {

// The classes of the registry file, and the highest class version of each
// that this program writes.
enum class Class { Manager, Repository, DeviceStorage, List, LocationPointer, Location, RulesPointer, Rules, Map, Pair };

unsigned MaxVersion(Class type)
{
    switch (type) {
    case Class::Location:
    case Class::LocationPointer:
    case Class::RulesPointer:
        return 1;
    default:
        return 0;
    }
}

// What an element holds at its place in the layout.
enum class Kind { Root, Manager, List, Map, Pair, Text, LocationPointer, LocationPx, Location, RulesPointer, RulesPx };

// The class of an object stored in place of this kind.
Class ObjectClass(Kind kind)
{
    switch (kind) {
    case Kind::Manager:
        return Class::Manager;
    case Kind::List:
        return Class::List;
    case Kind::Map:
        return Class::Map;
    case Kind::Pair:
        return Class::Pair;
    case Kind::LocationPointer:
        return Class::LocationPointer;
    case Kind::RulesPointer:
        return Class::RulesPointer;
    default:
        return Class::Location;
    }
}

struct Attributes {
    std::optional<int> classId;
    std::optional<std::uint32_t> objectId;
    bool objectReference = false;
    std::optional<bool> tracking;
    std::optional<unsigned> version;
    bool other = false; // an attribute the registry's elements never carry
};

struct Tag {
    std::string_view name;
    Attributes attributes;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.' || c == ':';
}

// Plain decimal digits, at most maxDigits of them, so the archive's own
// number parsing gives the same value and no narrowing changes it.
std::optional<std::uint32_t> Decimal(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

bool SetAttribute(Attributes& attributes, std::string_view name, std::string_view value)
{
    if (name == "class_id" || name == "class_id_reference") {
        if (attributes.classId)
            return false;
        const bool negative = !value.empty() && value.front() == '-';
        const auto number = Decimal(negative ? value.substr(1) : value, 4);
        if (!number)
            return false;
        attributes.classId = negative ? -static_cast<int>(*number) : static_cast<int>(*number);
        return true;
    }
    if (name == "object_id" || name == "object_id_reference") {
        if (attributes.objectId || value.empty() || value.front() != '_')
            return false;
        attributes.objectId = Decimal(value.substr(1), 9);
        attributes.objectReference = name == "object_id_reference";
        return attributes.objectId.has_value();
    }
    if (name == "tracking_level") {
        if (attributes.tracking || (value != "0" && value != "1"))
            return false;
        attributes.tracking = value == "1";
        return true;
    }
    if (name == "version") {
        if (attributes.version)
            return false;
        const auto number = Decimal(value, 4);
        attributes.version = number;
        return number.has_value();
    }
    attributes.other = true;
    return name == "signature";
}

// The archive makes a location by its class, the program treats it by its
// stored type: the two must agree. Attached loggers are never stored.
bool TypeFitsClass(std::string_view text, Class type)
{
    const std::optional<std::uint32_t> code = Decimal(text, 1);
    if (!code)
        return false;
    switch (type) {
    case Class::DeviceStorage:
        return *code == static_cast<std::uint32_t>(SD_DRIVE);
    case Class::Repository:
        return *code == static_cast<std::uint32_t>(SETTINGS_FOLDER) || *code == static_cast<std::uint32_t>(DATA_FOLDER);
    default:
        return false;
    }
}

class Walk {
public:
    explicit Walk(std::string_view text) : m_text(text) {}

    LocationsFileCheck::Result Run()
    {
        if (!Prolog())
            return {0, false};
        while (true) {
            while (m_pos < m_text.size() && m_text[m_pos] != '<')
                ++m_pos;
            // Elements still open: the text was cut short.
            if (m_pos >= m_text.size())
                return {m_text.size(), false};
            const std::size_t start = m_pos;
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                const std::optional<std::string_view> name = EndTag();
                if (!name || !Close(*name, start))
                    return {start, false};
                if (m_stack.empty())
                    return {m_text.size(), true};
            } else {
                const std::optional<Tag> tag = StartTag();
                if (!tag || !Open(*tag))
                    return {start, false};
            }
        }
    }

private:
    struct Frame {
        Kind kind;
        std::string_view name;
        int children = 0;
        bool empty = false; // a null pointer or a reference: nothing inside
        unsigned version = 0;
        Class stored = Class::Location; // a location and its pointer: the class the pointer names
        std::size_t contentStart = 0;   // text: where its content begins
    };
    struct ClassInfo {
        Class type;
        bool initialized = false;
        bool tracking = false;
        unsigned version = 0;
    };

    // The archive's XML declaration and document type, then the root element.
    bool Prolog()
    {
        SkipSpace();
        if (!Skip("<?xml") || !SkipPast("?>"))
            return false;
        SkipSpace();
        if (!Skip("<!DOCTYPE") || !SkipPast(">"))
            return false;
        SkipSpace();
        const std::optional<Tag> root = StartTag();
        if (!root || root->name != "boost_serialization")
            return false;
        m_stack.push_back({Kind::Root, root->name});
        return true;
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool Skip(std::string_view expected)
    {
        if (m_text.substr(m_pos, expected.size()) != expected)
            return false;
        m_pos += expected.size();
        return true;
    }
    bool SkipPast(std::string_view end)
    {
        const std::size_t found = m_text.find(end, m_pos);
        if (found == std::string_view::npos)
            return false;
        m_pos = found + end.size();
        return true;
    }
    std::string_view Name()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    std::optional<Tag> StartTag()
    {
        if (!Skip("<"))
            return std::nullopt;
        Tag tag;
        tag.name = Name();
        if (tag.name.empty())
            return std::nullopt;
        while (true) {
            const std::size_t before = m_pos;
            SkipSpace();
            if (Skip(">"))
                return tag;
            if (m_pos == before)
                return std::nullopt;
            const std::string_view name = Name();
            if (name.empty() || !Skip("=\""))
                return std::nullopt;
            const std::size_t valueEnd = m_text.find('"', m_pos);
            if (valueEnd == std::string_view::npos)
                return std::nullopt;
            if (!SetAttribute(tag.attributes, name, m_text.substr(m_pos, valueEnd - m_pos)))
                return std::nullopt;
            m_pos = valueEnd + 1;
        }
    }
    std::optional<std::string_view> EndTag()
    {
        if (!Skip("</"))
            return std::nullopt;
        const std::string_view name = Name();
        SkipSpace();
        if (name.empty() || !Skip(">"))
            return std::nullopt;
        return name;
    }

    // The child that the layout expects next in the innermost element.
    std::optional<std::pair<std::string_view, Kind>> Expected(const Frame& frame) const
    {
        static constexpr std::array<std::string_view, 4> locationTexts{"name", "path", "locType", "description"};
        static constexpr std::array<std::string_view, 7> rulesTexts{"_evtBase", "_logBase", "_extension",
            "_insertDeviceName", "_insertDeviceSN", "_splitDirDate", "_hyphDirDate"};
        const auto n = static_cast<std::size_t>(frame.children);
        if (frame.empty)
            return std::nullopt;
        switch (frame.kind) {
        case Kind::Root:
            return n == 0 ? std::optional(std::pair{std::string_view("LocationsManager"), Kind::Manager}) : std::nullopt;
        case Kind::Manager:
            if (n == 0)
                return std::pair{std::string_view("locations"), Kind::List};
            if (n == 1)
                return std::pair{std::string_view("defaultDataLogLocations"), Kind::Map};
            return std::nullopt;
        case Kind::List:
        case Kind::Map:
            if (n == 0)
                return std::pair{std::string_view("count"), Kind::Text};
            if (n == 1)
                return std::pair{std::string_view("item_version"), Kind::Text};
            return std::pair{std::string_view("item"), frame.kind == Kind::List ? Kind::LocationPointer : Kind::Pair};
        case Kind::Pair:
            if (n == 0)
                return std::pair{std::string_view("first"), Kind::Text};
            if (n == 1)
                return std::pair{std::string_view("second"), Kind::LocationPointer};
            return std::nullopt;
        case Kind::LocationPointer:
            return n == 0 ? std::optional(std::pair{std::string_view("px"), Kind::LocationPx}) : std::nullopt;
        case Kind::LocationPx:
            return n == 0 ? std::optional(std::pair{std::string_view("Location"), Kind::Location}) : std::nullopt;
        case Kind::Location:
            if (n < locationTexts.size())
                return std::pair{locationTexts[n], Kind::Text};
            if (n == locationTexts.size() && frame.version > 0)
                return std::pair{std::string_view("pather"), Kind::RulesPointer};
            return std::nullopt;
        case Kind::RulesPointer:
            return n == 0 ? std::optional(std::pair{std::string_view("px"), Kind::RulesPx}) : std::nullopt;
        case Kind::RulesPx:
            return n < rulesTexts.size() ? std::optional(std::pair{rulesTexts[n], Kind::Text}) : std::nullopt;
        case Kind::Text:
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Whether an element may end after the children it has.
    static bool Complete(const Frame& frame)
    {
        switch (frame.kind) {
        case Kind::Root:
        case Kind::LocationPointer:
        case Kind::RulesPointer:
            return frame.children == 1;
        case Kind::Manager:
        case Kind::Pair:
            return frame.children == 2;
        case Kind::List:
        case Kind::Map:
            return frame.children >= 2;
        case Kind::LocationPx:
            return frame.empty || frame.children == 1;
        case Kind::Location:
            return frame.children == (frame.version > 0 ? 5 : 4);
        case Kind::RulesPx:
            return frame.empty || frame.children == 7;
        case Kind::Text:
            return true;
        }
        return false;
    }

    bool Open(const Tag& tag)
    {
        if (m_stack.empty())
            return false;
        Frame& parent = m_stack.back();
        const auto expected = Expected(parent);
        if (!expected || expected->first != tag.name)
            return false;
        ++parent.children;
        Frame frame{expected->second, tag.name};
        const Attributes& a = tag.attributes;
        if (a.other)
            return false;
        switch (frame.kind) {
        case Kind::Root:
            return false;
        case Kind::Text:
            if (a.classId || a.objectId || a.tracking || a.version)
                return false;
            frame.contentStart = m_pos;
            break;
        case Kind::LocationPx:
            if (!Pointer(Class::Location, {Class::Repository, Class::DeviceStorage}, a, frame))
                return false;
            break;
        case Kind::RulesPx:
            if (!Pointer(Class::Rules, {Class::Rules}, a, frame))
                return false;
            break;
        default:
            if (!Object(ObjectClass(frame.kind), a, frame))
                return false;
            if (frame.kind == Kind::Location)
                frame.stored = parent.stored;
            // The registry names its two kinds of location before anything else.
            if (frame.kind == Kind::Manager) {
                Register(Class::Repository);
                Register(Class::DeviceStorage);
            }
            break;
        }
        m_stack.push_back(frame);
        return true;
    }

    // Closes the innermost element with the end tag at offset end.
    bool Close(std::string_view name, std::size_t end)
    {
        if (m_stack.empty() || m_stack.back().name != name || !Complete(m_stack.back()))
            return false;
        const Frame closed = m_stack.back();
        m_stack.pop_back();
        if (closed.kind == Kind::Text && closed.name == "locType" && !m_stack.empty() &&
            m_stack.back().kind == Kind::Location)
            return TypeFitsClass(m_text.substr(closed.contentStart, end - closed.contentStart), m_stack.back().stored);
        return true;
    }

    // The class's number in the archive's table; a class met for the first
    // time gets the next one, as the archive gives it.
    std::size_t Register(Class type)
    {
        for (std::size_t i = 0; i < m_classes.size(); ++i) {
            if (m_classes[i].type == type)
                return i;
        }
        m_classes.push_back({type});
        return m_classes.size() - 1;
    }

    // The first element of a class carries the class's tracking and version,
    // which the archive takes from it for every later object of that class.
    bool Preamble(std::size_t index, const Attributes& a)
    {
        ClassInfo& info = m_classes[index];
        if (info.initialized)
            return true;
        if (!a.tracking || !a.version || *a.version > MaxVersion(info.type))
            return false;
        info.initialized = true;
        info.tracking = *a.tracking;
        info.version = *a.version;
        return true;
    }

    // An object stored in place: its class is fixed by where it stands.
    bool Object(Class type, const Attributes& a, Frame& frame)
    {
        const std::size_t index = Register(type);
        if (!m_classes[index].initialized && (!a.classId || *a.classId != static_cast<int>(index) || !Preamble(index, a)))
            return false;
        frame.version = m_classes[index].version;
        if (!m_classes[index].tracking)
            return !a.objectId;
        // An object in place is always new; the archive would skip it otherwise.
        if (!a.objectId || a.objectReference || *a.objectId != m_objects.size())
            return false;
        m_objects.push_back(type);
        return true;
    }

    // A pointer names the class of its object by number; that number must be
    // in the table and name a class this pointer may hold. A reference to an
    // object read before must name an object of that very class.
    bool Pointer(Class declared, std::initializer_list<Class> allowed, const Attributes& a, Frame& frame)
    {
        Register(declared);
        if (!a.classId)
            return false;
        if (*a.classId == -1) {
            frame.empty = true;
            return !a.objectId;
        }
        if (*a.classId < 0 || static_cast<std::size_t>(*a.classId) >= m_classes.size())
            return false;
        const auto index = static_cast<std::size_t>(*a.classId);
        const Class type = m_classes[index].type;
        if (std::find(allowed.begin(), allowed.end(), type) == allowed.end() || !Preamble(index, a))
            return false;
        frame.stored = type;
        frame.version = m_classes[index].version;
        if (!m_classes[index].tracking)
            return !a.objectId;
        if (!a.objectId)
            return false;
        if (a.objectReference) {
            frame.empty = true;
            return *a.objectId < m_objects.size() && m_objects[*a.objectId] == type;
        }
        if (*a.objectId != m_objects.size())
            return false;
        m_objects.push_back(type);
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<Frame> m_stack;
    std::vector<ClassInfo> m_classes;
    std::vector<Class> m_objects;
};

} // namespace

LocationsFileCheck::Result LocationsFileCheck::Check(std::string_view text)
{
    return Walk(text).Run();
}

} // namespace vtx
