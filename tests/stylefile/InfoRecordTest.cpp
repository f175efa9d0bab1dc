// The Info record codec: the text of a record, the strict parser that takes
// back exactly those texts, and the layout table's orders.
#include "stylefile/InfoRecord.h"

#include "stylefile/StyleLayout.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using stylefile::FormatInfoRecord;
using stylefile::InfoRecord;
using stylefile::ParseInfoRecord;

TEST(InfoRecordTest, FormatsAndParsesBackEveryValueRange) {
    const struct {
        InfoRecord record;
        std::string text;
    } cases[] = {
        {{8, 1, 0, 100, 5, 5}, "8,1,0,100,5,5"},
        {{8, -1, 2, 100, 5, 5}, "8,-1,2,100,5,5"},
        {{34, 1, 0, 100, 5, 5}, "34,1,0,100,5,5"},
        {{0, 0, 0, 0, 0, 0}, "0,0,0,0,0,0"},
        // A value above 2147483647 is stored as its signed 32-bit value.
        {{0x80010000u, INT_MIN, INT_MAX, 0xFFFFFFFFu, 0x80000000u, 0x80000000u},
         "-2147418112,-2147483648,2147483647,-1,-2147483648,-2147483648"},
        {{0x80000000u, INT_MIN, INT_MIN, 0x80000000u, 0x80000000u, 0x80000000u},
         "-2147483648,-2147483648,-2147483648,-2147483648,-2147483648,-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatInfoRecord(c.record), c.text);
        EXPECT_EQ(ParseInfoRecord(c.text), c.record) << c.text;
    }
    EXPECT_EQ(FormatInfoRecord(cases[5].record).size(), stylefile::kInfoRecordMaxSize);
}

TEST(InfoRecordTest, ParserRefusesEveryOtherText) {
    for (const char* text : {
             "",
             "8,1,0,100,5",                   // five values
             "8,1,0,100,5,5,5",               // seven
             "8,1,0,100,5,5,",                // a trailing comma
             ",8,1,0,100,5,5",                // a leading comma
             "8,,1,0,100,5",                  // an empty value
             "8, 1,0,100,5,5",                // a space
             " 8,1,0,100,5,5",                //
             "8,1,0,100,5,5 ",                //
             "8,1,0,100,5,5\n",               // a line end
             "8,1,0,100,5,5\r\n",             //
             "+8,1,0,100,5,5",                // a plus sign
             "08,1,0,100,5,5",                // a leading zero
             "8,-0,0,100,5,5",                // minus zero
             "8,--1,0,100,5,5",               //
             "8,-,0,100,5,5",                 // a sign alone
             "8,1,0,1e2,5,5",                 // not decimal digits
             "8;1;0;100;5;5",                 // another separator
             "0x8,1,0,100,5,5",               //
             "2147483648,1,0,100,5,5",        // out of range above
             "-2147483649,1,0,100,5,5",       // and below
             "99999999999999999999,1,0,1,1,1" // far out of range
         }) {
        EXPECT_FALSE(ParseInfoRecord(text).has_value()) << '"' << text << '"';
    }
    EXPECT_FALSE(ParseInfoRecord(std::string_view("8,1,0,100,5,5\0", 14)).has_value());
}

} // namespace
