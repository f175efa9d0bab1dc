#include "effects/PreviewExport.h"

#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/PreviewRun.h"
#include "platform/DeviceContext.h"
#include "platform/FilePath.h"
#include "platform/ImageFiles.h"

#include <algorithm>
#include <cctype>

namespace effects {

namespace {

bool EndsWith(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size())
        return false;
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The name of tick `tick`'s picture in a folder of `ticks` pictures.
std::string FrameFileName(std::uint32_t tick, std::uint32_t ticks) {
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(ticks).size());
    std::string number = std::to_string(tick);
    return std::string(digits - number.size(), '0') + number + ".png";
}

} // namespace

PreviewTarget PreviewTargetOf(const std::string& out) {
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

bool ExportPreview(int effect, std::uint32_t ticks, const std::string& out, std::string& error) {
    const PreviewTarget target = PreviewTargetOf(out);
    if (target == PreviewTarget::Unknown) {
        error = UnknownTargetMessage(out);
        return false;
    }
    if (ticks < 1 || ticks > kMaxPreviewTicks) {
        error = "the number of ticks must be 1 to " + std::to_string(kMaxPreviewTicks);
        return false;
    }
    const std::string fileName =
        EffectTable.fileName[effect] != nullptr ? EffectTable.fileName[effect] : "";
    const PreviewPicture picture = LoadPreviewPicture(effect, fileName, dib::DibReadPath);
    if (!picture.reason.empty()) {
        error = fileName + ": " + picture.reason;
        return false;
    }

    CMatrixAnimator animator;
    StartPreview(animator);
    RestartPreview(animator, effect, picture);
    const PaintedSize painted = PaintedExtent(animator);
    platform::Canvas canvas(int(std::min<std::int64_t>(painted.width, kMaxPreviewSide)),
                            int(std::min<std::int64_t>(painted.height, kMaxPreviewSide)),
                            kPreviewBackground);

    platform::GifAnimation gif;
    if (target == PreviewTarget::Gif &&
        !gif.Open(out, canvas.Pixels().width, canvas.Pixels().height)) {
        error = gif.Error();
        return false;
    }
    for (std::uint32_t tick = 1; tick <= ticks; ++tick) {
        PreviewTick(animator, canvas.Dc());
        if (target == PreviewTarget::Gif &&
            !gif.AddFrame(canvas.Pixels(), EffectTable.interval[effect])) {
            error = gif.Error();
            return false;
        }
        if (target == PreviewTarget::Folder &&
            !platform::WritePngFile(canvas.Pixels(),
                                    platform::PathInFolder(out, FrameFileName(tick, ticks)), error))
            return false;
    }
    if (target == PreviewTarget::Gif && !gif.Finish()) {
        error = gif.Error();
        return false;
    }
    if (target == PreviewTarget::Png)
        return platform::WritePngFile(canvas.Pixels(), out, error);
    return true;
}

} // namespace effects
