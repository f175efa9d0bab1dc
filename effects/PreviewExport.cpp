/*
 * Renders the preview of one effect row off screen and writes it as a GIF, a PNG or a folder of
 * PNGs. ExportPreview checks the target, the tick count and the picture before it opens an output,
 * then runs one animator on one canvas for the given ticks. A GIF or folder takes the canvas after
 * each tick, a PNG only after the last. FrameFolder remembers the frames it found on opening, so
 * that Finish can remove the stale ones after the new ones are written.
 */
#include "effects/PreviewExport.h"

#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/PreviewRun.h"
#include "images/ImageFiles.h"
#include "platform/DeviceContext.h"
#include "platform/FilePath.h"
#include "platform/Folder.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace effects {

namespace {

bool EndsWith(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size())
        return false;
    // Both strings are walked from their last character, so the length check above keeps
    // text.rbegin() from running past the start. The casts matter because tolower is undefined for
    // negative char values.
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The name of tick `tick`'s picture in a folder of `ticks` pictures.
std::string FrameFileName(std::uint32_t tick, std::uint32_t ticks) {
    // The width comes from the total, so the names of one run sort in tick order: tick 7 of 100 is
    // 0007.png, tick 7 of 12000 is 00007.png. A tick above `ticks` could make the subtraction
    // below wrap.
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(ticks).size());
    std::string number = std::to_string(tick);
    return std::string(digits - number.size(), '0') + number + ".png";
}

// Whether `name` is a frame's name: four or more digits and ".png".
bool IsFrameName(const std::string& name) {
    // Eight is four digits plus the ending: 0001.png passes, 001.png does not. The ending matches
    // in any case, so 0001.PNG counts as a frame too.
    if (name.size() < 8 || !EndsWith(name, ".png"))
        return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// The frames in a folder: each written through the folder's descriptor
// into a new file (never through a link that stands there), not synced one
// by one; the folder's file system is synced once when all are written.
class FrameFolder {
public:
    bool Open(const std::string& path, bool force, std::string& error) {
        if (!m_folder.Open(path)) {
            error = path + ": " + m_folder.Error();
            return false;
        }
        m_force = force;
        for (const std::string& name : m_folder.Names()) {
            if (IsFrameName(name))
                m_old.push_back(name);
        }
        // Sorted so that the refusal names the first frame, whatever order the folder lists them
        // in.
        std::sort(m_old.begin(), m_old.end());
        if (!m_old.empty() && !force) {
            error = path + ": the folder already holds frames (" + m_old.front() +
                    (m_old.size() > 1 ? " ..." : "") + "); use --force to replace them";
            return false;
        }
        return true;
    }

    bool Write(const platform::PixelSurface& frame, const std::string& name, std::string& error) {
        platform::FolderFile file;
        if (!file.Open(m_folder, name, m_force)) {
            error = file.Error();
            return false;
        }
        // The result is kept until Close has run, because a failed write can also stop the
        // encoder, and the file's own error is then the one reported.
        const bool encoded = images::WritePng(
            frame, [&](const void* data, std::size_t size) { return file.Write(data, size); },
            file.Path(), error);
        // A write that failed: the system's reason, and the file is gone.
        if (!file.Close()) {
            error = file.Error();
            return false;
        }
        // Here the file closed well but the encoder gave up, so an incomplete picture stands under
        // this name and has to be removed.
        if (!encoded) {
            m_folder.RemoveFileAt(name);
            return false;
        }
        m_written.push_back(name);
        return true;
    }

    // Removes the frames of an earlier run that this one did not write
    // again, and syncs the folder's file system once.
    bool Finish(std::string& error) {
        // The binary search needs sorted names. After 100 old frames and a new run of 60, 0061.png
        // to 0100.png go; after a new run of 12000, the old four-digit names all go, since the new
        // ones have five.
        std::sort(m_written.begin(), m_written.end());
        for (const std::string& name : m_old) {
            if (!std::binary_search(m_written.begin(), m_written.end(), name) &&
                !m_folder.RemoveFileAt(name)) {
                error = m_folder.PathOf(name) + ": " + m_folder.Error();
                return false;
            }
        }
        if (!m_folder.SyncAll()) {
            error = m_folder.Path() + ": " + m_folder.Error();
            return false;
        }
        return true;
    }

private:
    platform::Folder m_folder;
    bool m_force = false;
    // Frame names found by Open; past a successful Open it is non-empty only with force.
    std::vector<std::string> m_old;
    std::vector<std::string> m_written;
};

} // namespace

PreviewTarget PreviewTargetOf(const std::string& out) {
    // The folder test comes first, so an existing folder named run.gif is a folder target.
    if (platform::IsFolder(out))
        return PreviewTarget::Folder;
    if (EndsWith(out, ".gif"))
        return PreviewTarget::Gif;
    if (EndsWith(out, ".png"))
        return PreviewTarget::Png;
    return PreviewTarget::Unknown;
}

std::string UnknownTargetMessage(const std::string& out) {
    return out + ": not an existing folder, and not a name ending in .gif or .png";
}

bool ExportPreview(int effect, std::uint32_t ticks, const std::string& out, std::string& error,
                   bool force, PictureLoader load) {
    const PreviewTarget target = PreviewTargetOf(out);
    if (target == PreviewTarget::Unknown) {
        error = UnknownTargetMessage(out);
        return false;
    }
    if (ticks < 1 || ticks > kMaxPreviewTicks) {
        error = "the number of ticks must be 1 to " + std::to_string(kMaxPreviewTicks);
        return false;
    }
    // A row without a file name holds null, which std::string cannot be built from; the empty text
    // stands for no picture.
    const std::string fileName =
        EffectTable.fileName[effect] != nullptr ? EffectTable.fileName[effect] : "";
    const PreviewPicture picture = LoadPreviewPicture(effect, fileName, load);
    if (!picture.reason.empty()) {
        error = fileName + ": " + picture.reason;
        return false;
    }

    CMatrixAnimator animator;
    StartPreview(animator);
    RestartPreview(animator, effect, picture);
    // Measured only after RestartPreview, which gives the animator the row's cell size and flags.
    const PaintedSize painted = PaintedExtent(animator);
    // The clamp is done in 64 bits before narrowing to int: an extent 5000 wide gives a canvas of
    // 2048.
    platform::Canvas canvas(int(std::min<std::int64_t>(painted.width, kMaxPreviewSide)),
                            int(std::min<std::int64_t>(painted.height, kMaxPreviewSide)),
                            kPreviewBackground);

    FrameFolder frames;
    if (target == PreviewTarget::Folder && !frames.Open(out, force, error))
        return false;
    images::GifAnimation gif;
    if (target == PreviewTarget::Gif &&
        !gif.Open(out, canvas.Pixels().width, canvas.Pixels().height)) {
        error = gif.Error();
        return false;
    }
    // Ticks count from 1 to match the file names. The canvas is not cleared between ticks, so what
    // a paint leaves untouched carries over into the next frame.
    for (std::uint32_t tick = 1; tick <= ticks; ++tick) {
        PreviewTick(animator, canvas.Dc());
        if (target == PreviewTarget::Gif &&
            !gif.AddFrame(canvas.Pixels(), EffectTable.interval[effect])) {
            error = gif.Error();
            return false;
        }
        if (target == PreviewTarget::Folder &&
            !frames.Write(canvas.Pixels(), FrameFileName(tick, ticks), error))
            return false;
    }
    // Reached only when every frame was written, so a run that fails midway removes no leftover
    // frames.
    if (target == PreviewTarget::Folder)
        return frames.Finish(error);
    if (target == PreviewTarget::Gif && !gif.Finish()) {
        error = gif.Error();
        return false;
    }
    if (target == PreviewTarget::Png)
        return images::WritePngFile(canvas.Pixels(), out, error);
    return true;
}

} // namespace effects
