#include "stylefile/InfoRecord.h"

#include "effects/EffectTable.h"

#include <array>
#include <cstdio>

namespace stylefile {

namespace {

// The values in the record's order.
std::array<std::int32_t*, 6> fieldsOf(InfoRecord& record) {
    return {&record.flags, &record.dx, &record.dy, &record.interval, &record.width, &record.height};
}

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
        if (magnitude > 2147483648LL)
            return false;
        ++at;
    }
    const std::size_t count = at - digits;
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

std::string FormatInfoRecord(const InfoRecord& record) {
    char text[kInfoRecordMaxSize + 1];
    const int length =
        std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", int(record.flags), int(record.dx),
                      int(record.dy), int(record.interval), int(record.width), int(record.height));
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<InfoRecord> ParseInfoRecord(std::string_view text) {
    InfoRecord record;
    bool first = true;
    for (std::int32_t* field : fieldsOf(record)) {
        if (!first) {
            if (text.empty() || text.front() != ',')
                return std::nullopt;
            text.remove_prefix(1);
        }
        first = false;
        if (!takeValue(text, *field))
            return std::nullopt;
    }
    if (!text.empty())
        return std::nullopt;
    return record;
}

InfoRecord InfoRecordOf(const effects::EffectNumbers& row) {
    return {std::int32_t(row.flags),
            row.dx,
            row.dy,
            std::int32_t(row.interval),
            std::int32_t(row.width),
            std::int32_t(row.height)};
}

InfoRecord InfoRecordOfRow(int index) {
    return InfoRecordOf(effects::EffectRowNumbers(index));
}

} // namespace stylefile
