/*
 * Loads icons from resources and keeps them under their id, so that repeated calls for one id
 * return the same handle. The handle points to a wrapped QIcon, which the other functions unpack
 * for Qt, with null standing for no icon.
 */
#include "platform/ui/Icon.h"

#include "platform/Resources.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/WindowDefs.h"

#include <QBuffer>
#include <QImageReader>
#include <map>
#include <memory>

namespace platform {

struct IconData {
    QIcon icon;
};

namespace {

QIcon readIcon(const void* bytes, DWORD size) {
    // Wraps the resource bytes without copying, so they must stay valid until reading is done.
    QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), qsizetype(size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QIcon icon;
    // The first image is tried even if the reader reports a count of 0; later ones need a
    // successful jump.
    for (int i = 0; i < reader.imageCount() || i == 0; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

HICON LoadIcon(UINT id) {
    // Owning pointers keep each handle's address fixed for the program's life. Failures are not
    // stored, so a later call tries again.
    static std::map<UINT, std::unique_ptr<IconData>> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second.get();
    HRSRC res = FindResource(RT_ICON, id);
    const void* bytes = LockResource(LoadResource(res));
    if (bytes == nullptr)
        return nullptr;
    QIcon icon = readIcon(bytes, SizeofResource(res));
    if (icon.isNull())
        return nullptr;
    auto data = std::make_unique<IconData>();
    data->icon = icon;
    return loaded.emplace(id, std::move(data)).first->second.get();
}

QIcon ToQIcon(HICON icon) {
    return icon == nullptr ? QIcon() : icon->icon;
}

QPixmap IconPixmap(HICON icon, int size) {
    if (icon == nullptr)
        return {};
    QPixmap pixmap = icon->icon.pixmap(QSize(size, size));
    // Qt may return a smaller pixmap than asked for; scaling guarantees the exact size.
    if (pixmap.size() != QSize(size, size))
        pixmap = pixmap.scaled(size, size);
    return pixmap;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

} // namespace platform
