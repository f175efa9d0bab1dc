#pragma once
// An effect's "Info" record: six decimal integers joined by single commas,
// the row's flags, dx, dy, interval, width and height, each its 32-bit
// value printed as a signed number ("8,-1,2,100,5,5"; a flags value above
// 2147483647 prints as a negative number). No spaces, no terminator.

#include "effects/EffectTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stylefile {

struct InfoRecord {
    std::int32_t flags = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t interval = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const InfoRecord&) const = default;
};

// The longest record: six values of eleven characters and five commas.
inline constexpr std::size_t kInfoRecordMaxSize = 71;

// The record's text.
std::string FormatInfoRecord(const InfoRecord& record);

// The record that `text` is, when it is exactly what FormatInfoRecord gives
// for some record: six values, single commas, each value "0" or an optional
// minus and a digit other than 0 followed by digits, within the 32-bit
// signed range, nothing before or after. Anything else (spaces, a plus sign,
// leading zeros, "-0", a line end, a value out of range) gives nothing.
std::optional<InfoRecord> ParseInfoRecord(std::string_view text);

// The record of a row's number columns, and of effects::EffectTable's row
// `index` as it stands now.
InfoRecord InfoRecordOf(const effects::EffectNumbers& row);
InfoRecord InfoRecordOfRow(int index);

} // namespace stylefile
