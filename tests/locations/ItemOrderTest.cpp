/*
 * Checks the case-insensitive character and string comparisons and the two item-pointer orderings
 * built on them. Bare items from Item are sorted with ItemPtrGreaterThan and ItemPtrLessThan from
 * several starting orders, so the expected lists only hold if ties that differ only in case are
 * broken the same way every time.
 */
#include "locations/ItemOrder.h"
#include "locations/LocationItemNode.h"
#include "locations/NoCase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vtx;

namespace {

// Types at or above DATA_FOLDER_NODE get a LocationItemNode. Name and extension are emptied, so
// FilePath gives back the path passed in, which the expected lists rely on.
LocationItemPtr Item(const std::string& path, int type)
{
    auto item = type >= DATA_FOLDER_NODE ? std::make_shared<LocationItemNode>() : std::make_shared<LocationItem>();
    item->FileDirectorySafeSet(path);
    item->FileNameSafeSet("");
    item->FileExtensionSafeSet("");
    item->FileType(type);
    return item;
}

} // namespace

TEST(ItemOrderTest, CaseInsensitiveComparisonFoldsOnlyAToZAsSignedBytes)
{
    EXPECT_TRUE(caseInsCompare('a', 'A'));
    // Only A to Z fold; other bytes compare as they are.
    EXPECT_FALSE(caseInsCompare('\xe4', '\xc4'));
    EXPECT_TRUE(caseInsLessThan('a', '_')); // 'A' < '_'
    EXPECT_TRUE(caseInsLessThan('\xc3', 'A')); // 0x80 and up are negative
    EXPECT_TRUE(nocase_compare("Log00001.DAT", "log00001.dat"));
    EXPECT_FALSE(nocase_compare("log", "log0"));
    EXPECT_TRUE(nocase_less_than("log", "LOG0"));
    EXPECT_FALSE(nocase_less_than("LOG0", "log"));
    EXPECT_TRUE(nocase_less_than("/data/ABC", "/data/abd"));
    // Strings equal but for case are not less, which keeps the ordering strict for std::sort.
    EXPECT_FALSE(nocase_less_than("abc", "ABC"));
    EXPECT_TRUE(nocase_less_than("/x/\xc3\xa4.dat", "/x/a.dat"));
}

TEST(ItemOrderTest, SettingsFirstThenDescendingPathsWhateverTheType)
{
    std::vector<LocationItemPtr> items = {
        Item("/a.dat", DATA_LOG),     Item("/B.csv", CSV_LOG),   Item("/b.dat", DATA_LOG),
        Item("/z.set", SETTINGS_FILE), Item("/c", DATA_FOLDER_NODE), Item("/A.set", SETTINGS_FILE),
        Item("/a.DAT", DATA_LOG),     Item("/a.set", SETTINGS_FILE),
    };
    // Settings files lead in both orders. Within a group, paths compare ignoring case and, on a
    // case-only tie, by byte value, so /a.dat comes before /a.DAT going down and after it going
    // up.
    const std::vector<std::string> descending = {"/z.set", "/a.set", "/A.set", "/c", "/b.dat", "/B.csv", "/a.dat", "/a.DAT"};
    const std::vector<std::string> ascending = {"/A.set", "/a.set", "/z.set", "/a.DAT", "/a.dat", "/B.csv", "/b.dat", "/c"};

    auto paths = [](const std::vector<LocationItemPtr>& list) {
        std::vector<std::string> out;
        for (const auto& item : list)
            out.push_back(item->FilePath());
        return out;
    };
    for (int round = 0; round < 3; ++round) {
        std::rotate(items.begin(), items.begin() + 3, items.end());
        std::sort(items.begin(), items.end(), ItemPtrGreaterThan);
        EXPECT_EQ(paths(items), descending);
        std::sort(items.begin(), items.end(), ItemPtrLessThan);
        EXPECT_EQ(paths(items), ascending);
    }
    EXPECT_TRUE(ItemPtrGreaterThan(Item("/z.set", SETTINGS_FILE), Item("/a.dat", DATA_LOG)));
    EXPECT_FALSE(ItemPtrGreaterThan(Item("/a.dat", DATA_LOG), Item("/z.set", SETTINGS_FILE)));
    EXPECT_FALSE(ItemPtrGreaterThan(Item("/a.dat", DATA_LOG), Item("/a.dat", DATA_LOG)));
}
