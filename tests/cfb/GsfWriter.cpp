/*
 * Writes a cfb::Tree as an OLE compound file through libgsf, in one pass over its elements. Each
 * element is created under its parent's open output, so the tree must list parents before
 * children, with the root at index 0. Streams are filled and closed at once, while storages stay
 * open in a table until the pass is over and are then closed from the last to the first. Closing
 * the root completes the file, so its result counts towards success.
 */
#include "GsfWriter.h"

#include <algorithm>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <vector>

namespace testing_cfb {

namespace {

// GLib returns null for malformed UTF-16, such as half a surrogate pair; the name is then empty.
// The text belongs to GLib's allocator, hence g_free, which accepts null.
std::string utf8(std::u16string_view name) {
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(name.data()),
                                  glong(name.size()), nullptr, nullptr, nullptr);
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

bool writeStream(GsfOutput* output, const cfb::Element& element, std::string* error) {
    constexpr std::size_t kPiece = 3000;
    std::vector<unsigned char> buffer(kPiece);
    for (std::uint64_t at = 0; at < element.size; at += kPiece) {
        // The last piece is shorter: 7000 bytes go out as 3000, 3000 and 1000. The minimum is
        // taken in 64 bits, before narrowing.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kPiece, element.size - at));
        // A source takes precedence over the bytes held in the element, and its ReadAt sets the
        // error text itself.
        if (element.source) {
            if (!element.source->ReadAt(at, buffer.data(), n, *error))
                return false;
        } else {
            std::copy_n(element.bytes.data() + at, n, buffer.data());
        }
        if (!gsf_output_write(output, n, buffer.data())) {
            *error = "libgsf refused a write";
            return false;
        }
    }
    return true;
}

// The element's class id, where the tree sets one.
void applyClassId(GsfOutput* output, const cfb::Element& e) {
    if (e.isStorage && e.classId != std::array<std::uint8_t, 16>{})
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(output), e.classId.data());
}

// A new child with the element's modification time (a property libgsf
// takes only at construction; the root's cannot be given).
GsfOutput* newChild(GsfOutput* parent, const cfb::Element& e) {
    const std::string name = utf8(e.name);
    if (e.modified == 0)
        return gsf_outfile_new_child(GSF_OUTFILE(parent), name.c_str(), e.isStorage);
    // FILETIME: 100 ns steps since 1601; libgsf keeps microseconds.
    const gint64 unixMicroseconds = gint64(e.modified / 10) - 11644473600ll * 1000000;
    GDateTime* time = g_date_time_new_from_unix_utc(unixMicroseconds / 1000000);
    GDateTime* exact = g_date_time_add(time, unixMicroseconds % 1000000);
    GsfOutput* child = gsf_outfile_new_child_full(GSF_OUTFILE(parent), name.c_str(), e.isStorage,
                                                  "modtime", exact, nullptr);
    g_date_time_unref(exact);
    g_date_time_unref(time);
    return child;
}

} // namespace

bool WriteWithGsf(const cfb::Tree& tree, const std::string& path, std::string* error) {
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
    GError* gerror = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &gerror);
    if (sink == nullptr) {
        *error = gerror != nullptr ? gerror->message : "no sink";
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new_full(sink, 512, 64);
    applyClassId(GSF_OUTPUT(root), tree[0]);
    // One slot per element, filled for storages only, so that e.parent can be used directly as the
    // index.
    std::vector<GsfOutput*> open(tree.Count(), nullptr);
    open[0] = GSF_OUTPUT(root);
    bool ok = true;
    for (std::size_t i = 1; ok && i < tree.Count(); ++i) {
        const cfb::Element& e = tree[i];
        GsfOutput* child = newChild(open[e.parent], e);
        if (child == nullptr) {
            *error = "libgsf refused the element " + tree.PathOf(i);
            ok = false;
            break;
        }
        applyClassId(child, e);
        if (e.isStorage) {
            open[i] = child;
            continue;
        }
        ok = writeStream(child, e, error);
        // Closed and released even when the write failed; the loop condition then stops the pass.
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Runs after a failure too. With five elements it visits 4, 3, 2 and 1, so inner storages
    // close before the ones that hold them, and the root is left for the separate close.
    for (std::size_t i = tree.Count(); i-- > 1;)
        if (open[i] != nullptr) {
            gsf_output_close(open[i]);
            g_object_unref(open[i]);
        }
    const bool closed = gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    g_object_unref(sink);
    // An earlier error keeps its message; a failed close is reported only if all went well before.
    if (ok && !closed) {
        *error = "libgsf could not complete the file";
        ok = false;
    }
    return ok;
}

} // namespace testing_cfb
