#include "locations/LocationsFileCheck.h"

#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "locations/XmlText.h"

#include <boost/archive/basic_archive.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vtx {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// More items than any registry file holds: the archive writes none in
// fewer bytes than this.
constexpr std::int32_t MostItems = static_cast<std::int32_t>(LocationsManager::MaxFileBytes / 64);

// The archive's class ids of the two kinds of location: they are registered
// before anything else is written, after the registry's own class 0.
constexpr int RepositoryClass = 1;
constexpr int DeviceStorageClass = 2;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.' || c == ':';
}

// Plain decimal digits, at most maxDigits of them, as the archive's
// attributes hold them.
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

// An element's number as the archive reads it: a stream extraction, which
// skips leading blanks and takes a sign, then the end tag, which skips the
// blanks before it.
std::optional<std::int32_t> Number(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (IsSpace(text[at]) || text[at] == '\v' || text[at] == '\f'))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    std::int64_t value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end == first || *first == '-')
        return std::nullopt;
    for (const char* rest = end; rest != last; ++rest) {
        if (!IsSpace(*rest))
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A boolean reads as a number that is 0 or 1.
std::optional<std::string> Boolean(std::string_view text)
{
    const std::optional<std::int32_t> value = Number(text);
    if (!value || (*value != 0 && *value != 1))
        return std::nullopt;
    return std::to_string(*value);
}

// An element's text as the archive decodes it: the five named escapes and
// character references, of which the archive keeps the low byte. Nothing
// when a '&' starts none of them, as the archive then fails.
std::optional<std::string> Decoded(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> named{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}}};
    std::string decoded;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '&') {
            decoded += text[at++];
            continue;
        }
        bool found = false;
        for (const auto& [entity, c] : named) {
            if (text.substr(at, entity.size()) == entity) {
                decoded += c;
                at += entity.size();
                found = true;
                break;
            }
        }
        if (found)
            continue;
        if (text.substr(at, 2) != "&#")
            return std::nullopt;
        std::size_t digits = at + 2;
        const bool hex = digits < text.size() && text[digits] == 'x';
        if (hex)
            ++digits;
        std::uint32_t value = 0;
        const char* first = text.data() + digits;
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
        if (error != std::errc{} || end == first || end == last || *end != ';')
            return std::nullopt;
        decoded += static_cast<char>(value);
        at = static_cast<std::size_t>(end - text.data()) + 1;
    }
    return decoded;
}

// A text the registry keeps: read by the archive and still XML once decoded.
std::optional<std::string> StorableText(std::string_view text)
{
    std::optional<std::string> decoded = Decoded(text);
    if (!decoded || !XmlText::Storable(*decoded))
        return std::nullopt;
    return decoded;
}

struct Attributes {
    std::optional<int> classId;
    std::optional<std::uint32_t> objectId;
    bool objectReference = false;
    std::optional<bool> tracking;
    std::optional<std::uint32_t> version;
    std::optional<std::string_view> signature;
};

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
        const auto number = Decimal(value, 4);
        if (attributes.tracking || !number)
            return false;
        attributes.tracking = *number != 0;
        return true;
    }
    if (name == "version") {
        if (attributes.version)
            return false;
        attributes.version = Decimal(value, 4);
        return attributes.version.has_value();
    }
    if (name == "signature" && !attributes.signature) {
        attributes.signature = value;
        return true;
    }
    return false;
}

// An object stored in place: class information only where the class first
// appears, an object id exactly when the class is tracked.
bool InPlace(const Attributes& a, bool tracked, std::uint32_t maxVersion)
{
    if ((a.classId && *a.classId < 0) || (a.tracking && *a.tracking != tracked) || (a.version && *a.version > maxVersion))
        return false;
    return tracked ? a.objectId && !a.objectReference : !a.objectId;
}

// Where the start tags of the element name begin in text.
std::vector<std::size_t> TagsAt(std::string_view text, std::string_view name)
{
    std::vector<std::size_t> found;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::size_t end = at + 1 + name.size();
        if (text.substr(at + 1, name.size()) == name && end < text.size() && !IsNameChar(text[end]))
            found.push_back(at);
    }
    return found;
}

// How many items a damaged stretch of a list held: the middle one of the
// counts of the elements that each item holds once, so that an element that
// the damage broke or made does not change it. Where the file was cut short
// in the stretch, its last item lost the elements after the cut and made
// none: the most of them tell it.
std::size_t ItemsHeld(std::string_view stretch, std::initializer_list<std::string_view> elements, bool cut)
{
    std::vector<std::size_t> counts;
    for (const std::string_view element : elements)
        counts.push_back(TagsAt(stretch, element).size());
    if (cut)
        return *std::max_element(counts.begin(), counts.end());
    std::nth_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2), counts.end());
    return counts[counts.size() / 2];
}

// The texts of the elements name in text, each as the registry keeps it, or
// nothing where it cannot be read.
std::vector<std::optional<std::string>> ElementTexts(std::string_view text, std::string_view name)
{
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name);
    std::vector<std::optional<std::string>> texts;
    for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
        const std::size_t start = at + open.size();
        const std::size_t end = text.find('<', start);
        if (end == std::string_view::npos || text.substr(end, close.size()) != close)
            texts.emplace_back();
        else
            texts.push_back(StorableText(text.substr(start, end - start)));
    }
    return texts;
}

// The text of item i of count items from the texts read for them: by
// place when there is one text each, else the only one that could be read.
std::optional<std::string> TextOf(const std::vector<std::optional<std::string>>& texts, std::size_t i, std::size_t count)
{
    if (texts.size() == count)
        return texts[i];
    if (count != 1 || std::count_if(texts.begin(), texts.end(), [](const auto& text) { return text.has_value(); }) != 1)
        return std::nullopt;
    return *std::find_if(texts.begin(), texts.end(), [](const auto& text) { return text.has_value(); });
}

// The value of the attribute name in the start tag that begins text.
std::optional<std::string_view> TagAttribute(std::string_view text, std::string_view name)
{
    const std::string_view tag = text.substr(0, text.find('>'));
    const std::string attribute = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(attribute);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = at + attribute.size();
    const std::size_t end = tag.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return tag.substr(start, end - start);
}

// The object id ("_N") of the attribute name in the start tag that begins text.
std::optional<std::uint32_t> TagObjectId(std::string_view text, std::string_view name)
{
    const std::optional<std::string_view> value = TagAttribute(text, name);
    if (!value || value->empty() || value->front() != '_')
        return std::nullopt;
    return Decimal(value->substr(1), 9);
}

// The object id of a location's pointer. The archive numbers objects in the
// order it writes them: the pointer, its base "Location" one more, its path
// rules two more, and the next entry's pointer follows. So a damaged id is
// outvoted by those around it; a tie keeps the pointer's own.
std::optional<std::uint32_t> AgreedId(std::optional<std::uint32_t> pointer, std::optional<std::uint32_t> base,
    std::optional<std::uint32_t> rules, std::optional<std::uint32_t> expected)
{
    std::vector<std::uint32_t> votes;
    if (pointer)
        votes.push_back(*pointer);
    if (base && *base >= 1)
        votes.push_back(*base - 1);
    if (rules && *rules >= 2)
        votes.push_back(*rules - 2);
    if (expected)
        votes.push_back(*expected);
    std::optional<std::uint32_t> agreed;
    std::ptrdiff_t most = 0;
    for (const std::uint32_t vote : votes) {
        const std::ptrdiff_t count = std::count(votes.begin(), votes.end(), vote);
        if (count > most) {
            most = count;
            agreed = vote;
        }
    }
    return agreed;
}

// One stored location: its texts as they stand in the file, its numbers as
// plain digits.
struct Entry {
    bool drive = false;
    // The id of its pointer, as the ids around it tell it.
    std::uint32_t objectId = 0;
    // The pointer's own id was damaged.
    bool mended = false;
    std::optional<std::uint32_t> baseId, rulesId;
    std::string_view name, path, description;
    std::string locType;
    // Absent in locations stored before they had path rules.
    std::optional<std::array<std::string, 7>> rules;
};

// A default destination: the serial number's text as it stands in the file
// and as the registry keeps it, and the object id that its location had in
// the file.
struct Default {
    std::string text;
    std::string key;
    // Whether it refers to a drive; unknown where its class could not be read.
    std::optional<bool> drive;
    std::uint32_t target = 0;
    // Read from a damaged item.
    bool mended = false;
};

// What is known of a location left out.
struct LostEntry {
    std::string name;
    std::optional<std::uint32_t> objectId;
};

// What could be read of a default destination left out.
struct LostDefault {
    std::string key;
    std::optional<std::uint32_t> target;
};

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    LocationsFileCheck::Result Run()
    {
        if (m_text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
            m_pos = ByteOrderMark.size();
        const std::size_t start = m_pos;
        m_registry = Prolog() && Open("LocationsManager");
        const bool opened = m_registry && Open("locations");
        const std::int32_t unread = List(
            start, opened, "locations",
            [this] { return AtDestination(); },
            [this] { return Location(); },
            [this](std::string_view stretch, bool cut) { return LostLocations(stretch, cut); }).value_or(0);
        // Nothing of them is left to name them by but their place.
        for (std::int32_t i = 0; i < unread; ++i)
            m_lost.push_back({"location " + std::to_string(m_entries.size() + m_lost.size() + 1), std::nullopt});
        Defaults();
        if (!Close("LocationsManager") || !Close("boost_serialization"))
            m_whole = false;

        LocationsFileCheck::Result result;
        result.sound = Written(result);
        for (const LostEntry& lost : m_lost)
            result.lost.push_back(lost.name);
        result.unreadDestinations = m_unreadDefaults;
        result.destinationsCut = m_defaultsCut;
        result.whole = m_whole;
        return result;
    }

private:
    // The archive's XML declaration, document type and outer element.
    bool Prolog()
    {
        SkipSpace();
        if (!Skip("<?xml"))
            return false;
        const std::size_t before = m_pos;
        SkipSpace();
        if (m_pos == before || !Skip("version") || !Equals() || !Skip("\"1.0\""))
            return false;
        const std::size_t end = m_text.find("?>", m_pos);
        if (end == std::string_view::npos || m_text.substr(m_pos, end - m_pos).find_first_of("?>") != std::string_view::npos)
            return false;
        m_pos = end + 2;
        SkipSpace();
        if (!Skip("<!DOCTYPE"))
            return false;
        const std::size_t close = m_text.find('>', m_pos);
        if (close == std::string_view::npos)
            return false;
        m_pos = close + 1;
        const std::optional<Attributes> root = StartTag("boost_serialization");
        if (!root || root->classId || root->objectId || root->tracking || !root->version || !root->signature ||
            *root->signature != "serialization::archive")
            return false;
        // Older archives lack the item versions of collections, newer ones
        // are not this library's; the entries are read all the same.
        if (*root->version < 4 || *root->version > ArchiveVersion())
            m_whole = false;
        return true;
    }

    static unsigned ArchiveVersion() { return boost::archive::BOOST_ARCHIVE_VERSION(); }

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
    bool Equals()
    {
        SkipSpace();
        if (!Skip("="))
            return false;
        SkipSpace();
        return true;
    }
    std::string_view Name()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // The start tag of the element name, after blanks.
    std::optional<Attributes> StartTag(std::string_view name)
    {
        SkipSpace();
        if (!Skip("<") || Name() != name)
            return std::nullopt;
        Attributes attributes;
        while (true) {
            const std::size_t before = m_pos;
            SkipSpace();
            if (Skip(">"))
                return attributes;
            if (m_pos == before)
                return std::nullopt;
            const std::string_view attribute = Name();
            if (attribute.empty() || !Equals() || !Skip("\""))
                return std::nullopt;
            const std::size_t end = m_text.find('"', m_pos);
            if (end == std::string_view::npos || !SetAttribute(attributes, attribute, m_text.substr(m_pos, end - m_pos)))
                return std::nullopt;
            m_pos = end + 1;
        }
    }
    // An element that holds others, its start tag without attributes that matter.
    bool Open(std::string_view name)
    {
        const std::optional<Attributes> tag = StartTag(name);
        return tag && !tag->signature;
    }
    bool Close(std::string_view name)
    {
        SkipSpace();
        if (!Skip("</") || Name() != name)
            return false;
        SkipSpace();
        return Skip(">");
    }
    // An element of text alone; its raw content.
    std::optional<std::string_view> Text(std::string_view name)
    {
        const std::optional<Attributes> tag = StartTag(name);
        if (!tag || tag->classId || tag->objectId || tag->tracking || tag->version || tag->signature)
            return std::nullopt;
        const std::size_t end = m_text.find('<', m_pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view content = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        if (!Close(name))
            return std::nullopt;
        return content;
    }

    // The count and item version that open a collection; the count, when
    // both are numbers.
    std::optional<std::int32_t> Header()
    {
        const std::size_t start = m_pos;
        const std::optional<std::string_view> count = Text("count");
        const std::optional<std::string_view> itemVersion = count ? Text("item_version") : std::nullopt;
        if (count && itemVersion && Number(*itemVersion))
            return Number(*count);
        m_pos = start;
        return std::nullopt;
    }

    // Reads a collection's count and items up to its end tag, or up to where
    // ends() finds the next collection begun without it. Where its start was
    // not opened whole, the items are read from the first one after start:
    // the framing around them is the archive's own and always the same, and
    // they stand without it. Where item() cannot read one whole, the text up
    // to the next item goes to damaged(), which answers how many it held;
    // it is told whether the text ends there (the file was cut short).
    //
    // Answers how many items the collection's count says were written
    // beyond those read whole or told in the damage (where the list did not
    // end as written, they could not be read at all), or nothing when the
    // count could not be read.
    template <class Ends, class Item, class Damaged>
    std::optional<std::int32_t> List(std::size_t start, bool opened, std::string_view collection, Ends ends,
        Item item, Damaged damaged)
    {
        std::optional<std::int32_t> count;
        if (opened) {
            count = Header();
        } else {
            m_whole = false;
            m_pos = start;
            SeekItem();
        }
        std::int32_t items = 0;
        bool ended = false;
        bool damage = false;
        while (true) {
            SkipSpace();
            if (m_pos >= m_text.size()) {
                m_whole = false;
                break;
            }
            const std::size_t at = m_pos;
            if (Close(collection)) {
                ended = true;
                break;
            }
            m_pos = at;
            if (AtItem()) {
                if (ends()) {
                    m_whole = false;
                    break;
                }
                if (item()) {
                    ++items;
                    continue;
                }
            }
            m_whole = false;
            damage = true;
            m_pos = at;
            Resync(collection);
            items += damaged(m_text.substr(at, m_pos - at), m_pos >= m_text.size());
        }
        if (count != items)
            m_whole = false;
        // A count no registry file could hold was damaged itself.
        if (!count || *count > MostItems)
            return std::nullopt;
        // A list read whole to its end tag whose count differs has a damaged count.
        if ((ended && !damage) || *count <= items)
            return 0;
        return *count - items;
    }
    bool AtItem() const
    {
        return m_text.substr(m_pos, 5) == "<item" && m_pos + 5 < m_text.size() &&
            (IsSpace(m_text[m_pos + 5]) || m_text[m_pos + 5] == '>');
    }
    // Moves past the damage to the next item or the collection's end tag:
    // texts hold no '<' of their own, so these cannot be inside a whole entry.
    void Resync(std::string_view collection)
    {
        const std::string end = "</" + std::string(collection);
        for (m_pos = std::min(m_pos + 1, m_text.size()); m_pos < m_text.size(); ++m_pos) {
            m_pos = m_text.find('<', m_pos);
            if (m_pos == std::string_view::npos) {
                m_pos = m_text.size();
                return;
            }
            if (AtItem() || m_text.substr(m_pos, end.size()) == end)
                return;
        }
    }
    // Moves to the next item, wherever it is.
    void SeekItem()
    {
        for (m_pos = m_text.find('<', m_pos); m_pos != std::string_view::npos; m_pos = m_text.find('<', m_pos + 1)) {
            if (AtItem())
                return;
        }
        m_pos = m_text.size();
    }
    // At an item of the default destinations: the list of locations ended
    // without its end tag.
    bool AtDestination()
    {
        const std::size_t start = m_pos;
        bool pair = StartTag("item").has_value();
        SkipSpace();
        pair = pair && Skip("<first") && m_pos < m_text.size() && !IsNameChar(m_text[m_pos]);
        m_pos = start;
        return pair;
    }

    // One stored location: a pointer to a new object of one of the two
    // location classes, its base "Location" and, but in old files, its path
    // rules.
    bool Location()
    {
        Entry entry;
        const std::optional<Attributes> item = StartTag("item");
        if (!item || !InPlace(*item, false, 1))
            return false;
        const std::optional<Attributes> px = StartTag("px");
        if (!px || !px->classId || (*px->classId != RepositoryClass && *px->classId != DeviceStorageClass) ||
            (px->version && *px->version > 0) || !InPlace(*px, true, 0))
            return false;
        entry.drive = *px->classId == DeviceStorageClass;
        entry.objectId = *px->objectId;
        const std::optional<Attributes> base = StartTag("Location");
        if (!base || !InPlace(*base, true, 1))
            return false;
        entry.baseId = base->objectId;
        const auto name = Text("name");
        const auto path = name ? Text("path") : std::nullopt;
        const auto locType = path ? Text("locType") : std::nullopt;
        const auto description = locType ? Text("description") : std::nullopt;
        if (!description || !StorableText(*name) || !StorableText(*path) || !StorableText(*description) ||
            !FitsClass(*locType, entry.drive))
            return false;
        entry.name = *name;
        entry.path = *path;
        entry.locType = std::to_string(*Number(*locType));
        entry.description = *description;
        // The archive reads path rules only when the class version says so.
        const std::size_t afterTexts = m_pos;
        if (Close("Location")) {
            if (base->version && *base->version > 0)
                return false;
        } else {
            m_pos = afterTexts;
            if ((base->version && *base->version == 0) || !Rules(entry) || !Close("Location"))
                return false;
        }
        if (!Close("px") || !Close("item"))
            return false;
        Identify(entry);
        m_entries.push_back(entry);
        return true;
    }

    bool Rules(Entry& entry)
    {
        static constexpr std::array<std::string_view, 7> names{"_evtBase", "_logBase", "_extension",
            "_insertDeviceName", "_insertDeviceSN", "_splitDirDate", "_hyphDirDate"};
        const std::optional<Attributes> pather = StartTag("pather");
        if (!pather || !InPlace(*pather, false, 1))
            return false;
        const std::optional<Attributes> px = StartTag("px");
        if (!px || !px->classId || *px->classId <= DeviceStorageClass || (px->version && *px->version > 0) ||
            !InPlace(*px, true, 0))
            return false;
        entry.rulesId = px->objectId;
        std::array<std::string, 7> texts;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::optional<std::string_view> text = Text(names[i]);
            if (!text)
                return false;
            // The three names stand as written, the four switches as digits.
            const std::optional<std::string> value = i < 3 ? StorableText(*text) : Boolean(*text);
            if (!value)
                return false;
            texts[i] = i < 3 ? std::string(*text) : *value;
        }
        entry.rules = texts;
        return Close("px") && Close("pather");
    }

    // The archive makes a location by its class, the program treats it by
    // its stored type: the two must agree. Attached loggers are never stored.
    static bool FitsClass(std::string_view text, bool drive)
    {
        const std::optional<std::int32_t> type = Number(text);
        if (!type)
            return false;
        return drive ? *type == SD_DRIVE : *type == SETTINGS_FOLDER || *type == DATA_FOLDER;
    }

    // Settles the id that default destinations know the entry by, and where
    // the next entry's ids begin.
    void Identify(Entry& entry)
    {
        const std::uint32_t agreed = *AgreedId(entry.objectId, entry.baseId, entry.rulesId, m_nextId);
        if (agreed != entry.objectId || entry.baseId != agreed + 1 || (entry.rulesId && *entry.rulesId != agreed + 2))
            m_whole = false;
        entry.mended = agreed != entry.objectId;
        entry.objectId = agreed;
        m_nextId = agreed + (entry.rules ? 3 : 2);
    }

    // A stretch of the list that is not a whole entry: the locations it
    // held, as far as they can be told by their elements. Text without any
    // is stray damage and holds none.
    std::int32_t LostLocations(std::string_view stretch, bool cut)
    {
        const std::size_t count = ItemsHeld(stretch, {"Location", "name", "path", "locType", "description"}, cut);
        if (count == 0)
            return 0;
        m_nextId.reset();
        const std::vector<std::optional<std::string>> names = ElementTexts(stretch, "name");
        for (std::size_t i = 0; i < count; ++i) {
            LostEntry lost;
            const std::optional<std::string> name = TextOf(names, i, count);
            lost.name = name && !name->empty() ? *name : "location " + std::to_string(m_entries.size() + m_lost.size() + 1);
            if (count == 1)
                lost.objectId = LostId(stretch);
            m_lost.push_back(std::move(lost));
        }
        return static_cast<std::int32_t>(count);
    }
    // The id of the one location in a damaged stretch, where its tags tell it.
    static std::optional<std::uint32_t> LostId(std::string_view stretch)
    {
        // The location's pointer comes before its base, the path rules' after it.
        const std::vector<std::size_t> bases = TagsAt(stretch, "Location");
        const std::size_t base = bases.empty() ? stretch.size() : bases.front();
        std::optional<std::uint32_t> pointer, rules;
        for (const std::size_t at : TagsAt(stretch, "px")) {
            std::optional<std::uint32_t>& id = at < base ? pointer : rules;
            if (!id)
                id = TagObjectId(stretch.substr(at), "object_id");
        }
        const std::optional<std::uint32_t> baseId =
            bases.empty() ? std::nullopt : TagObjectId(stretch.substr(base), "object_id");
        return AgreedId(pointer, baseId, rules, std::nullopt);
    }

    // The default destinations: each refers to a location of the list.
    void Defaults()
    {
        const std::size_t start = m_pos;
        const bool opened = Open("defaultDataLogLocations");
        const std::optional<std::int32_t> unread = List(
            start, opened, "defaultDataLogLocations",
            [] { return false; },
            [this] { return Destination(); },
            [this](std::string_view stretch, bool cut) { return LostDestinations(stretch, cut); });
        m_unreadDefaults += static_cast<std::size_t>(unread.value_or(0));
        // A registry cut short before the count of its defaults, with none
        // of them found: no tag after them is left.
        const auto ends = [&](std::string_view tag) { return m_text.find(tag, start) == std::string_view::npos; };
        m_defaultsCut = m_registry && !unread && m_defaults.empty() && m_lostDefaults.empty() &&
            m_unreadDefaults == 0 && ends("</defaultDataLogLocations") && ends("</LocationsManager");
    }
    bool Destination()
    {
        const std::optional<Attributes> item = StartTag("item");
        if (!item || !InPlace(*item, false, 0))
            return false;
        const std::optional<std::string_view> key = Text("first");
        const std::optional<Attributes> second = key ? StartTag("second") : std::nullopt;
        if (!second || !StorableText(*key) || !InPlace(*second, false, 1))
            return false;
        const std::optional<Attributes> px = StartTag("px");
        if (!px || !px->classId || (*px->classId != RepositoryClass && *px->classId != DeviceStorageClass) ||
            !px->objectId || !px->objectReference || px->tracking || px->version)
            return false;
        if (!Close("px") || !Close("second") || !Close("item"))
            return false;
        m_defaults.push_back({std::string(*key), *StorableText(*key), *px->classId == DeviceStorageClass, *px->objectId});
        return true;
    }
    // A stretch of the default destinations that is not a whole one. One
    // whose serial number and location can still be read is kept; of the
    // others, what can be read, and one of which nothing can is counted.
    std::int32_t LostDestinations(std::string_view stretch, bool cut)
    {
        const std::size_t count = ItemsHeld(stretch, {"first", "second", "px"}, cut);
        if (count == 0)
            return 0;
        const std::vector<std::optional<std::string>> keys = ElementTexts(stretch, "first");
        const std::vector<std::size_t> pointers = TagsAt(stretch, "px");
        for (std::size_t i = 0; i < count; ++i) {
            const std::optional<std::string> key = TextOf(keys, i, count);
            const std::string_view pointer = pointers.size() == count ? stretch.substr(pointers[i]) : std::string_view();
            const std::optional<std::uint32_t> target = TagObjectId(pointer, "object_id_reference");
            if (key && target) {
                const auto classId = TagAttribute(pointer, "class_id_reference");
                const auto number = classId ? Decimal(*classId, 4) : std::nullopt;
                std::optional<bool> drive;
                if (number == static_cast<std::uint32_t>(RepositoryClass) ||
                    number == static_cast<std::uint32_t>(DeviceStorageClass))
                    drive = number == static_cast<std::uint32_t>(DeviceStorageClass);
                m_defaults.push_back({XmlText::Escaped(*key), *key, drive, *target, true});
            } else if (key || target) {
                m_lostDefaults.push_back({key.value_or(std::string()), target});
            } else {
                ++m_unreadDefaults;
            }
        }
        return static_cast<std::int32_t>(count);
    }

    // The name of the location that had this id in the file, kept or left
    // out; empty when none had it.
    std::string NameOf(std::optional<std::uint32_t> id) const
    {
        if (!id)
            return {};
        for (const Entry& entry : m_entries) {
            if (entry.objectId == *id)
                return StorableText(entry.name).value_or(std::string());
        }
        for (const LostEntry& lost : m_lost) {
            if (lost.objectId == id)
                return lost.name;
        }
        return {};
    }

    // The whole entries in the form the archive writes them: the first
    // object of each class carries its class information, objects are
    // numbered in the order written, and a default destination refers to
    // its location's new number. Locations stored without path rules get
    // the default rules. The default destinations that cannot go with them
    // are told in result.
    std::string Written(LocationsFileCheck::Result& result)
    {
        for (const LostDefault& lost : m_lostDefaults)
            result.lostDestinations.push_back({lost.key, NameOf(lost.target)});
        if (m_entries.empty()) {
            m_whole = m_whole && m_defaults.empty();
            for (const Default& destination : m_defaults)
                result.lostDestinations.push_back({destination.key, NameOf(destination.target)});
            return {};
        }
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                          "<!DOCTYPE boost_serialization>\n"
                          "<boost_serialization signature=\"serialization::archive\" version=\"" +
            std::to_string(ArchiveVersion()) +
            "\">\n"
            "<LocationsManager class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
            "\t<locations class_id=\"3\" tracking_level=\"0\" version=\"0\">\n"
            "\t\t<count>" +
            std::to_string(m_entries.size()) + "</count>\n\t\t<item_version>1</item_version>\n";
        const PathBuilder defaults;
        const std::array<std::string, 7> defaultRules{XmlText::Escaped(defaults.EventBaseName()),
            XmlText::Escaped(defaults.DataLogBaseName()), XmlText::Escaped(defaults.FileExtension()),
            defaults.InsertDeviceName() ? "1" : "0", defaults.InsertDeviceSerialNo() ? "1" : "0",
            defaults.SplitDirectoryDate() ? "1" : "0", defaults.HyphenateDirectoryDate() ? "1" : "0"};
        static constexpr std::array<std::string_view, 7> ruleNames{"_evtBase", "_logBase", "_extension",
            "_insertDeviceName", "_insertDeviceSN", "_splitDirDate", "_hyphDirDate"};
        const auto element = [&out](std::string_view tabs, std::string_view name, std::string_view text) {
            out.append(tabs).append("<").append(name).append(">").append(text);
            out.append("</").append(name).append(">\n");
        };
        // The entry and new object id of each location, by the id it had in the file.
        std::unordered_map<std::uint32_t, std::pair<const Entry*, std::size_t>> renumbered;
        bool repositoryWritten = false;
        bool driveWritten = false;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            const std::size_t id = 3 * i;
            renumbered.try_emplace(entry.objectId, &entry, id);
            bool& classWritten = entry.drive ? driveWritten : repositoryWritten;
            const std::string classId = std::to_string(entry.drive ? DeviceStorageClass : RepositoryClass);
            out += i == 0 ? "\t\t<item class_id=\"4\" tracking_level=\"0\" version=\"1\">\n" : "\t\t<item>\n";
            out += classWritten ? "\t\t\t<px class_id_reference=\"" + classId + "\" object_id=\"_"
                                : "\t\t\t<px class_id=\"" + classId + "\" tracking_level=\"1\" version=\"0\" object_id=\"_";
            out += std::to_string(id) + "\">\n";
            classWritten = true;
            out += i == 0 ? "\t\t\t\t<Location class_id=\"5\" tracking_level=\"1\" version=\"1\" object_id=\"_"
                          : "\t\t\t\t<Location object_id=\"_";
            out += std::to_string(id + 1) + "\">\n";
            element("\t\t\t\t\t", "name", entry.name);
            element("\t\t\t\t\t", "path", entry.path);
            element("\t\t\t\t\t", "locType", entry.locType);
            element("\t\t\t\t\t", "description", entry.description);
            out += i == 0 ? "\t\t\t\t\t<pather class_id=\"6\" tracking_level=\"0\" version=\"1\">\n"
                            "\t\t\t\t\t\t<px class_id=\"7\" tracking_level=\"1\" version=\"0\" object_id=\"_"
                          : "\t\t\t\t\t<pather>\n\t\t\t\t\t\t<px class_id_reference=\"7\" object_id=\"_";
            out += std::to_string(id + 2) + "\">\n";
            for (std::size_t k = 0; k < ruleNames.size(); ++k)
                element("\t\t\t\t\t\t\t", ruleNames[k], entry.rules ? (*entry.rules)[k] : defaultRules[k]);
            out += "\t\t\t\t\t\t</px>\n\t\t\t\t\t</pather>\n\t\t\t\t</Location>\n\t\t\t</px>\n\t\t</item>\n";
        }
        out += "\t</locations>\n";

        std::string pairs;
        std::size_t written = 0;
        // The archive keeps the first of two destinations for one serial number.
        std::unordered_map<std::string, std::uint32_t> keys;
        for (const Default& destination : m_defaults) {
            const auto target = renumbered.find(destination.target);
            // A destination whose location was left out goes with it, and so
            // does one whose class and location disagree: either may be the damage.
            if (target == renumbered.end() || destination.drive.value_or(target->second.first->drive) != target->second.first->drive) {
                m_whole = false;
                result.lostDestinations.push_back(
                    {destination.key, target == renumbered.end() ? NameOf(destination.target) : ""});
                continue;
            }
            if (const auto [first, added] = keys.try_emplace(destination.key, destination.target); !added) {
                m_whole = false;
                if (first->second != destination.target)
                    result.lostDestinations.push_back({destination.key, NameOf(destination.target)});
                continue;
            }
            const bool drive = target->second.first->drive;
            if (destination.mended || target->second.first->mended)
                result.mendedDestinations.push_back({destination.key, NameOf(destination.target)});
            pairs += written++ == 0 ? "\t\t<item class_id=\"9\" tracking_level=\"0\" version=\"0\">\n" : "\t\t<item>\n";
            pairs += "\t\t\t<first>" + destination.text + "</first>\n\t\t\t<second>\n";
            pairs += "\t\t\t\t<px class_id_reference=\"" +
                std::to_string(drive ? DeviceStorageClass : RepositoryClass) + "\" object_id_reference=\"_" +
                std::to_string(target->second.second) + "\"></px>\n";
            pairs += "\t\t\t</second>\n\t\t</item>\n";
        }
        out += "\t<defaultDataLogLocations class_id=\"8\" tracking_level=\"0\" version=\"0\">\n\t\t<count>" +
            std::to_string(written) + "</count>\n\t\t<item_version>0</item_version>\n" + pairs +
            "\t</defaultDataLogLocations>\n</LocationsManager>\n</boost_serialization>\n\n";
        return out;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_whole = true;
    // Where the next entry's ids begin, while the entries before are whole.
    std::optional<std::uint32_t> m_nextId = 0;
    std::vector<Entry> m_entries;
    std::vector<Default> m_defaults;
    std::vector<LostEntry> m_lost;
    std::vector<LostDefault> m_lostDefaults;
    // The text opens a registry.
    bool m_registry = false;
    // Default destinations written but not found at all.
    std::size_t m_unreadDefaults = 0;
    bool m_defaultsCut = false;
};

} // namespace

LocationsFileCheck::Result LocationsFileCheck::Check(std::string_view text)
{
    return Reader(text).Run();
}

} // namespace vtx
