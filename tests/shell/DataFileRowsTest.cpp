/*
 * Checks that a data folder's rows list without reading any file header, that a row reads only its
 * own header the first time its text is asked for and keeps that text, and that removing a data
 * file's row also deletes its paired event file.
 */
#include "ui/LocationAdapter.h"

#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "ui/StringConversion.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vtx;
using vtx::test::TempTree;

namespace {

// Writes a real two-scan data file whose header carries the given settings name; an empty name
// gives a row with no name in parentheses.
void WriteDataFile(const std::string& path, const std::string& settingsName)
{
    mkdat::DatDescription description;
    description.name = settingsName;
    description.scans = 2;
    const mkdat::DatFileWriter writer(description);
    std::string error;
    ASSERT_TRUE(writer.Write(path, error)) << error;
}

// Whether the item took its name from the file's header already; asking the
// item itself would read the header.
bool Decoded(const LocationItemAdapterPtr& row)
{
    // Calls the base class's Name directly, skipping any override, so the check reads no header
    // itself.
    return !row->Item()->LocationItem::Name().empty();
}

} // namespace

// A folder of many data files lists without reading their headers; a row's
// text reads only its own file's header, once.
TEST(DataFileRowsTest, HeadersAreReadOnlyForTheRowsShown)
{
    TempTree tree;
    tree.Folder("data");
    constexpr int Files = 300;
    for (int index = 0; index < Files; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "data/log%05d.dat", index);
        WriteDataFile(tree.Path(name), "Tank 3");
    }
    tree.File("data/log00012.evt");
    LocationAdapter adapter(std::make_shared<Repository>("Data", tree.Path("data"), DATA_FOLDER));

    const ItemAdapterList& rows = adapter.Items();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Files));
    for (const LocationItemAdapterPtr& row : rows)
        ASSERT_FALSE(Decoded(row)) << StlString(row->RelativePath());

    // Rows run from the highest name down: rows[0] is log00299, so log00012 sits at 299 - 12 =
    // 287, which is Files - 1 - 12.
    const LocationItemAdapterPtr& row = rows[Files - 1 - 12];
    EXPECT_EQ(row->DisplayName(), QStringLiteral("log00012.dat/.evt (Tank 3)"));
    EXPECT_TRUE(Decoded(row));
    // Only the row whose text was asked for has read its header; the other 299 stay unread.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), Decoded), 1);

    // The text is kept: asking again reads nothing.
    std::filesystem::remove(tree.Path("data/log00012.evt"));
    EXPECT_EQ(row->DisplayName(), QStringLiteral("log00012.dat/.evt (Tank 3)"));
    // rows[0] has no event file, so its text has no /.evt part.
    EXPECT_EQ(rows[0]->DisplayName(), QStringLiteral("log00299.dat (Tank 3)"));
}

TEST(DataFileRowsTest, RemovingADataFileDeletesItsEventFileToo)
{
    TempTree tree;
    tree.Folder("data");
    WriteDataFile(tree.Path("data/a.dat"), "");
    tree.File("data/a.evt");
    WriteDataFile(tree.Path("data/b.dat"), "");
    LocationAdapter adapter(std::make_shared<Repository>("Data", tree.Path("data"), DATA_FOLDER));
    ASSERT_EQ(adapter.Items().size(), 2u);
    EXPECT_EQ(adapter.Items()[1]->DisplayName(), QStringLiteral("a.dat/.evt"));

    // Index 1 is a.dat because b.dat comes first; removal takes a.evt along and leaves one row.
    EXPECT_TRUE(adapter.RemoveAt(1));
    EXPECT_FALSE(tree.Exists("data/a.dat"));
    EXPECT_FALSE(tree.Exists("data/a.evt"));
    ASSERT_EQ(adapter.Items().size(), 1u);
    EXPECT_EQ(adapter.Items()[0]->DisplayName(), QStringLiteral("b.dat"));
}
