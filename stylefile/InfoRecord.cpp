/*
 * Turns a record into comma-separated decimal integers and back. Both directions walk
 * effects::kEffectColumns in order, so that table fixes the position and count of the values, and
 * reordering it changes how existing text is read. The parser takes only the spelling
 * std::to_string gives, and returns a record only when the whole text matches.
 */
#include "stylefile/InfoRecord.h"

#include "effects/EffectTable.h"

#include <string>

namespace stylefile {

namespace {

// Reads one value at the start of `text` and moves past it.
bool takeValue(std::string_view& text, std::int32_t& value) {
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    const std::size_t digits = at;
    std::int64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Checked at each digit, so a long run of digits stops before the 64-bit value can
        // overflow. 2147483648 passes here because -2147483648 is valid; without the minus it is
        // refused below.
        if (magnitude > 2147483648LL)
            return false;
        ++at;
    }
    const std::size_t count = at - digits;
    // Refuses a lone "-", "007" and "-0"; a plain "0" passes.
    if (count == 0 || (count > 1 && text[digits] == '0') || (negative && magnitude == 0))
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 2147483647LL)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    text.remove_prefix(at);
    return true;
}

} // namespace

std::int32_t InfoValue(const effects::EffectColumn& column, const InfoRecord& record) {
    return static_cast<std::int32_t>(column.get(record));
}

std::string FormatInfoRecord(const InfoRecord& record) {
    std::string text;
    text.reserve(kInfoRecordMaxSize);
    for (const effects::EffectColumn& column : effects::kEffectColumns) {
        if (!text.empty())
            text += ',';
        text += std::to_string(InfoValue(column, record));
    }
    return text;
}

std::optional<InfoRecord> ParseInfoRecord(std::string_view text) {
    InfoRecord record;
    bool first = true;
    for (const effects::EffectColumn& column : effects::kEffectColumns) {
        if (!first) {
            if (text.empty() || text.front() != ',')
                return std::nullopt;
            text.remove_prefix(1);
        }
        first = false;
        std::int32_t value = 0;
        if (!takeValue(text, value))
            return std::nullopt;
        column.set(record, value);
    }
    // Text left after the last column, even a trailing comma, refuses the whole record.
    if (!text.empty())
        return std::nullopt;
    return record;
}

} // namespace stylefile
