#pragma once
// An effect's "Info" record: decimal integers joined by single commas, the
// row's number columns in the order of effects::kEffectColumns (flags, dx,
// dy, interval, width and height), each its 32-bit
// value printed as a signed number ("8,-1,2,100,5,5"; a flags value above
// 2147483647 prints as a negative number). No spaces, no terminator.

#include "effects/EffectTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stylefile {

// The record holds a row's number columns (effects::kEffectColumns gives
// their order and names).
using InfoRecord = effects::EffectNumbers;

// The value `column` has in the record: its 32-bit value as a signed number.
std::int32_t InfoValue(const effects::EffectColumn& column, const InfoRecord& record);

// The longest record: every value of eleven characters, and the commas.
inline constexpr std::size_t kInfoRecordMaxSize =
    11 * effects::kEffectColumnCount + effects::kEffectColumnCount - 1;

// The record's text.
std::string FormatInfoRecord(const InfoRecord& record);

// The record that `text` is, when it is exactly what FormatInfoRecord gives
// for some record: a value for each column, single commas, each value "0" or an optional
// minus and a digit other than 0 followed by digits, within the 32-bit
// signed range, nothing before or after. Anything else (spaces, a plus sign,
// leading zeros, "-0", a line end, a value out of range) gives nothing.
std::optional<InfoRecord> ParseInfoRecord(std::string_view text);

} // namespace stylefile
