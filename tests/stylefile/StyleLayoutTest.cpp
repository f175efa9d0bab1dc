// The style's component table: the columns that are looked up by value
// name one row each.
#include "stylefile/StyleLayout.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(StyleLayoutTest, RowsAreUniqueWhereTheyAreLookedUp) {
    // A repeated value makes insert return false, which names the row at fault.
    std::set<std::string> labels, keys, options;
    std::set<int> edits, helps;
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        EXPECT_TRUE(labels.insert(row.label).second) << row.label;
        EXPECT_TRUE(keys.insert(row.manifestKey).second) << row.label;
        EXPECT_TRUE(options.insert(row.option).second) << row.label;
        EXPECT_TRUE(edits.insert(row.editId).second) << row.label;
        // Only path rows are looked up by help id, so the others may share one.
        if (row.IsPath()) {
            EXPECT_TRUE(helps.insert(row.helpId).second) << row.label;
            // Comparing addresses proves that the lookup returns this very row, not one with equal
            // fields.
            EXPECT_EQ(stylefile::FindComponentByHelpId(row.helpId), &row);
            EXPECT_NE(row.helpText, nullptr);
            EXPECT_NE(row.browseFilter, nullptr);
        }
        EXPECT_EQ(stylefile::FindComponent(row.label), &row);
        std::u16string wide(row.streamName);
        // Narrowing unit by unit is enough because the labels are plain ASCII.
        EXPECT_EQ(std::string(wide.begin(), wide.end()), row.label);
    }
    EXPECT_EQ(stylefile::FindComponent("bitmap"), nullptr); // exact case
    EXPECT_EQ(stylefile::FindComponentByHelpId(0), nullptr);
}

} // namespace
