#include "effects/EffectTable.h"

#include "res/ResourceIds.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace effects {

using platform::DWORD;

namespace {

// The start values of the editable columns; the table starts with them and
// EffectTableRestoreDefaults puts them back.
constexpr DWORD kStartFlags[EFFECT_COUNT] = {
    EFFECT_ZOOM,                       // ROOM
    EFFECT_SCROLL,                     // NETGET
    EFFECT_FLIP,                       // PROBLEM
    EFFECT_ZOOM,                       // QMARK
    EFFECT_ZOOM,                       // WARN
    EFFECT_ZOOM,                       // LOGIN
    EFFECT_FLIP | EFFECT_SINGLE_CYCLE, // ENDAPP
    EFFECT_ZOOM,                       // TIP
    EFFECT_ZOOM,                       // MENTAL
    EFFECT_ZOOM,                       // PSERVICE
    EFFECT_ZOOM,                       // WIZARD
    EFFECT_ZOOM,                       // TRAVEL
};
constexpr platform::LONG kStartDx = 1;
constexpr platform::LONG kStartDy = 0;
constexpr DWORD kStartInterval = 100;
constexpr DWORD kStartWidth = 5;
constexpr DWORD kStartHeight = 5;

// The whole table at its start values; one element per row of each column.
template <std::size_t... Row> constexpr EffectTableColumns startTable(std::index_sequence<Row...>) {
    return {
        {"ROOM", "NETGET", "PROBLEM", "QMARK", "WARN", "LOGIN", "ENDAPP", "TIP", "MENTAL",
         "PSERVICE", "WIZARD", "TRAVEL"},
        {res::IDB_ROOM, res::IDB_NETGET, res::IDB_PROBLEM, res::IDB_QMARK, res::IDB_WARN,
         res::IDB_LOGIN, res::IDB_ENDAPP, res::IDB_TIP, res::IDB_MENTAL, res::IDB_PSERVICE,
         res::IDB_WIZARD, res::IDB_TRAVEL},
        {res::IDF_ROOM, res::IDF_NETGET, res::IDF_PROBLEM, res::IDF_QMARK, res::IDF_WARN,
         res::IDF_LOGIN, res::IDF_ENDAPP, res::IDF_TIP, res::IDF_MENTAL, res::IDF_PSERVICE,
         res::IDF_WIZARD, res::IDF_TRAVEL},
        {kStartFlags[Row]...},
        {((void)Row, kStartDx)...},
        {((void)Row, kStartDy)...},
        {((void)Row, kStartInterval)...},
        {((void)Row, kStartWidth)...},
        {((void)Row, kStartHeight)...},
        {},
        {},
    };
}

} // namespace

EffectTableColumns EffectTable = startTable(std::make_index_sequence<EFFECT_COUNT>());

namespace {

// The word of `choice` and the bits of its part of the flags; null for the
// single-cycle choices, which are no word.
const EffectChoiceWord* WordOf(EffectChoice choice, DWORD& part) {
    for (const EffectChoiceWords words :
         {EffectChoiceWords(kEffectStyleWords), EffectChoiceWords(kEffectAnimationWords)}) {
        for (const EffectChoiceWord& w : words) {
            if (w.choice == choice) {
                part = EffectBitsOf(words);
                return &w;
            }
        }
    }
    return nullptr;
}

} // namespace

DWORD EffectApplyChoice(DWORD flags, EffectChoice choice) {
    DWORD part = 0;
    if (const EffectChoiceWord* word = WordOf(choice, part))
        return (flags & ~part) | word->bit;
    return choice == EffectChoice::SingleCycleOn ? flags | EFFECT_SINGLE_CYCLE
                                                 : flags & ~EFFECT_SINGLE_CYCLE;
}

bool EffectChoiceShown(DWORD flags, EffectChoice choice) {
    DWORD part = 0;
    if (const EffectChoiceWord* word = WordOf(choice, part))
        return word->bit == 0 ? (flags & part) == 0 : (flags & word->bit) != 0;
    return ((flags & EFFECT_SINGLE_CYCLE) != 0) == (choice == EffectChoice::SingleCycleOn);
}

int EffectFindByName(const char* name) {
    if (name == nullptr)
        return -1;
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        if (std::strcmp(EffectTable.name[i], name) == 0)
            return i;
    }
    return -1;
}

std::string EffectNameList() {
    std::string names;
    for (const char* name : EffectTable.name)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

std::string EffectWordList(EffectChoiceWords words) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i)
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i].word);
    return list;
}

char* EffectDupName(const char* text) {
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void EffectFreeName(char* text) {
    std::free(text);
}

void EffectSetFileName(int index, const char* text) {
    // Copy before freeing: `text` may be the row's own current name.
    char* copy = EffectDupName(text);
    EffectFreeName(EffectTable.fileName[index]);
    EffectTable.fileName[index] = copy;
}

bool EffectIsStandardName(const char* fileName) {
    // Equal texts up to and including the terminator: case and length must match.
    return fileName != nullptr && std::strcmp(fileName, kStandardFileName) == 0;
}

EffectNumbers EffectStartRow(int index) {
    return {kStartFlags[index], kStartDx, kStartDy, kStartInterval, kStartWidth, kStartHeight};
}

EffectNumbers EffectRowNumbers(int index) {
    return {EffectTable.flags[index],    EffectTable.dx[index],    EffectTable.dy[index],
            EffectTable.interval[index], EffectTable.width[index], EffectTable.height[index]};
}

void EffectSetRowNumbers(int index, const EffectNumbers& numbers) {
    EffectTable.flags[index] = numbers.flags;
    EffectTable.dx[index] = numbers.dx;
    EffectTable.dy[index] = numbers.dy;
    EffectTable.interval[index] = numbers.interval;
    EffectTable.width[index] = numbers.width;
    EffectTable.height[index] = numbers.height;
}

EffectRows EffectTableRows() {
    EffectRows rows;
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        EffectRow& row = rows[std::size_t(i)];
        static_cast<EffectNumbers&>(row) = EffectRowNumbers(i);
        row.pictureLeftOut = EffectTable.fileName[i] == nullptr;
        row.fileName = row.pictureLeftOut ? "" : EffectTable.fileName[i];
    }
    return rows;
}

EffectRows EffectStartRows() {
    EffectRows rows;
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        static_cast<EffectNumbers&>(rows[std::size_t(i)]) = EffectStartRow(i);
        rows[std::size_t(i)].fileName = kStandardFileName;
    }
    return rows;
}

void EffectTableRestoreDefaults() {
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        EffectSetRowNumbers(i, EffectStartRow(i));
        EffectFreeName(EffectTable.fileName[i]);
        EffectTable.fileName[i] = nullptr;
    }
}

} // namespace effects
