/*
 * Opens a compressed style file in two stages and then sorts what it holds into the lists that
 * callers ask for. Open first runs inflateFile, which fills m_inflated and m_inflatedSize, then
 * gives m_reader a way to read that temporary file, and last calls classify. classify matches the
 * root's children against the component and effect tables, hands each effect's storage to
 * readEffect and collects problems as it goes. The lists hold pointers into m_reader's element
 * tree, so they last only as long as that tree. The Read methods fetch stream bytes on demand
 * through m_reader, so they need an Open that succeeded.
 */
#include "stylefile/StyleReader.h"

#include "cfb/ElementName.h"
#include "effects/EffectTable.h"
#include "platform/CodePage.h"
#include "platform/FileReader.h"
#include "platform/FileStream.h"
#include "platform/Resources.h"
#include "res/ResourceIds.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace stylefile {

namespace {

// Size of the compressed input block, of the output block and of the pieces in which Read asks for
// a stream.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kInfoReadLimit = 256; // more than any Info record can be

// Ends the decompressor on every way out of inflateFile. `open` is set only after inflateInit has
// succeeded, so a stream that never started is not ended.
struct InflateStream {
    z_stream z{};
    bool open = false;
    ~InflateStream() {
        if (open)
            inflateEnd(&z);
    }
};

std::string sizeText(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

// Whether two element names as the reader gives them (UTF-8) name the same
// element of the compound file.
bool sameName(std::string_view a, std::string_view b) {
    return cfb::SameElementName(platform::SystemToUtf16(a), platform::SystemToUtf16(b));
}

} // namespace

// Puts the problem in both lists, so that every entry of m_notWrittenBack is also in m_problems.
// Problems that still let the bytes be copied go to m_problems directly.
void StyleReader::notWrittenBack(std::string problem) {
    m_notWrittenBack.push_back(problem);
    m_problems.push_back(std::move(problem));
}

// Stores the reason behind the file's path and returns false, so that a caller can write `return
// fail(...)`. A later failure replaces the earlier text.
bool StyleReader::fail(std::string reason) {
    m_error = m_path + ": " + std::move(reason);
    return false;
}

// Inflates block by block into m_inflated, counting the output in m_inflatedSize and whatever
// follows the zlib stream in m_trailingBytes. Both counts start from the zeros that Open's reset
// gives them.
bool StyleReader::inflateFile(const std::string& path, const ReaderLimits& limits) {
    platform::FileReader in;
    if (!in.Open(path, ReadableFileRule))
        return fail(in.Error());
    if (!m_inflated.Create(platform::TempPath(), "TYR"))
        return fail("cannot create a temporary file: " + m_inflated.Error());
    std::string reason;
    std::FILE* out = platform::OpenDescriptorStream(m_inflated.Descriptor(), "wb", &reason);
    if (out == nullptr)
        return fail("cannot write the temporary file: " + reason);
    // Closes the stream on every return. Open goes on using m_inflated's descriptor after that.
    struct Closer {
        std::FILE* f;
        ~Closer() {
            if (f != nullptr)
                std::fclose(f);
        }
    } closer{out};

    InflateStream stream;
    if (inflateInit(&stream.z) != Z_OK)
        return fail("the decompressor cannot start");
    stream.open = true;
    std::vector<unsigned char> input(kBlockSize), output(kBlockSize);
    bool ended = false;
    for (;;) {
        const long long got = in.Read(input.data(), input.size());
        if (got < 0)
            return fail(in.Error());
        if (got == 0)
            break;
        // The zlib stream is over, but the file is read to its end so that the trailing bytes are
        // counted in full.
        if (ended) {
            m_trailingBytes += std::uint64_t(got);
            continue;
        }
        stream.z.next_in = input.data();
        stream.z.avail_in = uInt(got);
        // One input block can inflate to many output blocks, so inflate runs until the input is
        // used up, each time with an empty output buffer. Output still pending at that point comes
        // out with the next input block.
        while (stream.z.avail_in > 0 && !ended) {
            stream.z.next_out = output.data();
            stream.z.avail_out = uInt(output.size());
            const int result = inflate(&stream.z, Z_NO_FLUSH);
            // Z_NEED_DICT counts as a failure because there is no preset dictionary to supply.
            if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
                result == Z_STREAM_ERROR) {
                const char* message = stream.z.msg != nullptr ? stream.z.msg : "corrupt data";
                return fail(std::string("the zlib stream is corrupt (") + message + ") at byte " +
                            std::to_string(stream.z.total_in));
            }
            // avail_out is the room left over: with 1536 of 65536 bytes left, this call produced
            // 64000.
            const std::size_t produced = output.size() - stream.z.avail_out;
            // Tested before the write, so the temporary file never grows past the limit. A stream
            // that inflates to exactly the limit is accepted.
            if (m_inflatedSize + produced > limits.maxInflatedSize) {
                return fail("the zlib stream inflates to more than " +
                            sizeText(limits.maxInflatedSize) +
                            ", the most a style file may hold; refused as a zlib bomb");
            }
            if (produced > 0 && std::fwrite(output.data(), 1, produced, out) != produced)
                return fail("cannot write the temporary file: " +
                            std::string(std::strerror(errno)));
            m_inflatedSize += produced;
            if (result == Z_STREAM_END)
                ended = true;
        }
        // Input that inflate left untouched after the stream's end lies behind it. In a 100-byte
        // file whose zlib stream takes 90 bytes, avail_in is 10 here.
        if (ended)
            m_trailingBytes += stream.z.avail_in;
    }
    // The input ran out before Z_STREAM_END. An empty file ends up here too, with 0 bytes.
    if (!ended)
        return fail("the zlib stream is cut short after " + std::to_string(stream.z.total_in) +
                    " bytes");
    // Open reads through the descriptor, past the stdio buffer, so the last bytes must be written
    // out first. A write error that buffering had held back also shows here.
    if (std::fflush(out) != 0)
        return fail("cannot write the temporary file: " + std::string(std::strerror(errno)));
    return true;
}

bool StyleReader::Open(const std::string& path, const ReaderLimits& limits) {
    *this = StyleReader();
    m_path = path;
    if (!inflateFile(path, limits))
        return false;
    const int descriptor = m_inflated.Descriptor();
    // ReadAt may deliver less than asked, so the loop goes on until the whole range is there. An
    // end of file inside the range is a failure, not a short read.
    const auto source = [descriptor](std::uint64_t offset, void* buffer, std::size_t size) {
        auto* at = static_cast<unsigned char*>(buffer);
        while (size > 0) {
            const long long got = platform::ReadAt(descriptor, offset, at, size);
            if (got <= 0)
                return false;
            at += got;
            offset += std::uint64_t(got);
            size -= std::size_t(got);
        }
        return true;
    };
    if (!m_reader.Open(source, m_inflatedSize, limits.maxElements))
        return fail("the inflated content is not a readable compound file: " + m_reader.Error());
    classify();
    return true;
}

// Checks the children of one storage and then, by recursion, those of the storages inside it.
// Lengths are counted in UTF-16 units, as the compound file stores names, not in UTF-8 bytes.
void StyleReader::checkNames(const cfb::StorageElement& storage, const std::string& prefix) {
    std::vector<std::u16string> names; // the children's names so far, in UTF-16
    for (std::size_t i = 0; i < storage.children.size(); ++i) {
        const cfb::StorageElement& child = storage.children[i];
        const std::string path = prefix + child.name;
        names.push_back(platform::SystemToUtf16(child.name));
        const std::size_t length = names.back().size();
        if (length == 0 || length > kMaxElementName)
            m_problems.push_back(path + ": the name has " + std::to_string(length) +
                                 " characters (1 to 31 allowed)");
        // Each name is compared with all earlier siblings, so a name that occurs three times gives
        // three lines: one for the second element and two for the third.
        for (std::size_t j = 0; j < i; ++j) {
            if (cfb::SameElementName(names[j], names.back()))
                m_problems.push_back(path + ": a second element of that name (names differ "
                                            "only in case)");
        }
        if (child.isStorage)
            checkNames(child, path + "/");
    }
}

namespace {

// The first match in the reader's order wins; a later element of the same name is not returned.
const cfb::StorageElement* findChild(const cfb::StorageElement& storage,
                                          std::string_view name) {
    for (const cfb::StorageElement& child : storage.children) {
        if (sameName(child.name, name))
            return &child;
    }
    return nullptr;
}

} // namespace

// The order of the three passes is the order of m_listed: components, effects, then the rest. The
// last pass also needs the first two to be done, because it finds the unknown elements by what is
// not yet listed.
void StyleReader::classify() {
    const cfb::StorageElement& root = m_reader.Root();
    checkNames(root, "");
    m_components.assign(kComponentCount, nullptr);
    for (std::size_t row = 0; row < kComponentCount; ++row) {
        const StyleComponent& component = kStyleComponents[row];
        const cfb::StorageElement* element = findChild(root, component.label);
        if (element == nullptr) {
            // Only the texts must be present. A path component may be left out of a style, so its
            // absence is no problem.
            if (!component.IsPath())
                m_problems.push_back(std::string(component.label) + ": missing");
            continue;
        }
        if (element->isStorage) {
            notWrittenBack(std::string(element->name) + ": a storage where a stream belongs");
            continue;
        }
        m_components[row] = element;
        m_listed.push_back({element->name, element});
    }
    // Sized once, before any reference into it is taken. An effect that is absent keeps its entry,
    // with its index and null pointers.
    m_effects.resize(effects::EFFECT_COUNT);
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        EffectInFile& effect = m_effects[std::size_t(i)];
        effect.index = i;
        const cfb::StorageElement* element = findChild(root, effects::EffectTable.name[i]);
        if (element == nullptr) {
            notWrittenBack(std::string(effects::EffectTable.name[i]) + ": missing");
            continue;
        }
        // Listed before readEffect adds the children, so that the storage stands ahead of its
        // contents.
        m_listed.push_back({element->name, element});
        if (!element->isStorage) {
            notWrittenBack(element->name + ": a stream where an effect's storage belongs");
            continue;
        }
        effect.storage = element;
        readEffect(effect);
    }
    for (const cfb::StorageElement& child : root.children) {
        bool known = false;
        for (const ListedElement& listed : m_listed)
            known = known || listed.element == &child;
        // A child with a component's name is never unknown, even if it is a storage or a second
        // element of that name; those have been reported already.
        for (const StyleComponent& component : kStyleComponents)
            known = known || sameName(child.name, component.label);
        if (known)
            continue;
        m_unknown.push_back(&child);
        m_listed.push_back({child.name, &child});
    }
}

// Expects `index` and `storage` to be set, and fills in the rest of the entry.
void StyleReader::readEffect(EffectInFile& effect) {
    const cfb::StorageElement& storage = *effect.storage;
    const std::string prefix = storage.name + "/";
    // Listed in the order the compile creates them: Bitmap, Info, then
    // anything else, whatever order the file's directory gives.
    const std::size_t firstListed = m_listed.size();
    for (const cfb::StorageElement& child : storage.children)
        m_listed.push_back({prefix + child.name, &child});
    const auto rank = [](const ListedElement& listed) {
        const std::string& name = listed.element->name;
        return sameName(name, "Bitmap") ? 0 : sameName(name, "Info") ? 1 : 2;
    };
    // Sorts only the entries this call has added. Children Extra, Info, Bitmap, Other have the
    // ranks 2, 1, 0, 2 and become Bitmap, Info, Extra, Other; the stable sort keeps Extra ahead of
    // Other.
    std::stable_sort(
        m_listed.begin() + std::ptrdiff_t(firstListed), m_listed.end(),
        [&](const ListedElement& a, const ListedElement& b) { return rank(a) < rank(b); });
    for (const cfb::StorageElement& child : storage.children) {
        const bool isInfo = sameName(child.name, "Info");
        const bool isBitmap = sameName(child.name, "Bitmap");
        if (!isInfo && !isBitmap) {
            m_unknownInEffects.push_back(prefix + child.name);
            continue;
        }
        if (child.isStorage) {
            notWrittenBack(prefix + child.name + ": a storage where a stream belongs");
            continue;
        }
        (isInfo ? effect.info : effect.bitmap) = &child;
    }
    if (effect.info == nullptr) {
        notWrittenBack(prefix + "Info: missing");
    } else {
        std::string text;
        // ReadAll sets m_error only when the reading itself fails, so an overlong record needs its
        // own message. Open still succeeds after either, so its return value, not an empty
        // Error(), tells success.
        if (!ReadAll(*effect.info, kInfoReadLimit, text)) {
            notWrittenBack(prefix + effect.info->name + ": " +
                           (effect.info->size > kInfoReadLimit
                                ? sizeText(effect.info->size) + ", too long for an Info record"
                                : m_error));
        } else if (!(effect.record = ParseInfoRecord(text))) {
            notWrittenBack(prefix + effect.info->name + ": not six integers joined by commas (\"" +
                           text.substr(0, 80) + "\")");
        }
    }
    if (effect.bitmap == nullptr) {
        notWrittenBack(prefix + "Bitmap: missing");
        return;
    }
    effect.standardBitmap = isStandardPicture(*effect.bitmap, effect.index);
    std::string first;
    // The first two bytes are enough for the BMP signature, so the sink stops there. An empty or
    // unreadable stream leaves `first` short and is reported as no BMP.
    Read(*effect.bitmap, [&](const void* data, std::size_t size) {
        first.append(static_cast<const char*>(data), std::min<std::size_t>(size, 2));
        return first.size() < 2;
    });
    const bool bmp = first == "BM";
    if (!bmp)
        m_problems.push_back(prefix + effect.bitmap->name + ": not a BMP file");
}

bool StyleReader::isStandardPicture(const cfb::StorageElement& bitmap, int index) {
    platform::HRSRC resource =
        platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[index]);
    const auto* bytes =
        static_cast<const unsigned char*>(platform::LockResource(platform::LoadResource(resource)));
    const std::uint64_t size = platform::SizeofResource(resource);
    // Equal sizes spare reading a picture that cannot match, and keep the memcmp below within the
    // resource's bytes.
    if (bytes == nullptr || bitmap.size != size)
        return false;
    std::uint64_t at = 0;
    bool same = true;
    const bool read = Read(bitmap, [&](const void* data, std::size_t length) {
        same = std::memcmp(bytes + at, data, length) == 0;
        at += length;
        return same;
    });
    return read && same && at == size;
}

// Finds the index from the row's address, so `row` must be an element of kStyleComponents itself,
// not a copy. Until classify has run, m_components is empty and the answer is null.
const cfb::StorageElement* StyleReader::Component(const StyleComponent& row) const {
    const std::size_t index = std::size_t(&row - kStyleComponents.data());
    return index < m_components.size() ? m_components[index] : nullptr;
}

// Goes down one name at a time: "netget/bitmap" looks up "netget" in the root, then "bitmap" in
// what that gave. A path that leads on below a stream gives null.
const cfb::StorageElement* StyleReader::Find(std::string_view path) const {
    const cfb::StorageElement* at = &m_reader.Root();
    while (at != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        at = at->isStorage ? findChild(*at, name) : nullptr;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves the root, which does not count as an element to be found.
    return at == &m_reader.Root() ? nullptr : at;
}

bool StyleReader::Read(const cfb::StorageElement& stream,
                       const std::function<bool(const void*, std::size_t)>& sink) {
    if (!m_reader.ReadStream(stream, sink, kBlockSize))
        return fail(m_reader.Error());
    return true;
}

// A storage or an overlong stream is refused before anything is read, with `bytes` empty and
// Error() unchanged.
bool StyleReader::ReadAll(const cfb::StorageElement& stream, std::size_t limit,
                          std::string& bytes) {
    bytes.clear();
    if (stream.isStorage || stream.size > limit)
        return false;
    return Read(stream, [&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    });
}

bool StyleReader::ReadText(const StyleComponent& row, std::string& text, std::size_t limit,
                           std::uint64_t* size) {
    text.clear();
    const cfb::StorageElement* element = Component(row);
    if (size != nullptr)
        *size = element != nullptr ? element->size : 0;
    if (element == nullptr)
        return true;
    std::string bytes;
    const bool read = Read(*element, [&](const void* data, std::size_t length) {
        // Takes no more than the room left: with a limit of 100000 and blocks of 65536, the second
        // block adds 34464 bytes and the sink stops. The limit counts stored bytes; the UTF-8 text
        // can be longer.
        bytes.append(static_cast<const char*>(data), std::min(length, limit - bytes.size()));
        return bytes.size() < limit;
    });
    if (!read)
        return false;
    text = platform::Windows1252ToUtf8(bytes);
    return true;
}

// An absent stream is a success without a call of `sink`.
bool StyleReader::ReadTextPieces(const StyleComponent& row,
                                 const std::function<bool(std::string_view)>& sink) {
    const cfb::StorageElement* element = Component(row);
    if (element == nullptr)
        return true;
    // Windows-1252 has one byte a character: each block converts by itself.
    return Read(*element, [&](const void* data, std::size_t length) {
        // The converted piece is a temporary, so `sink` must copy what it wants to keep after it
        // returns.
        return sink(
            platform::Windows1252ToUtf8(std::string_view(static_cast<const char*>(data), length)));
    });
}

} // namespace stylefile
