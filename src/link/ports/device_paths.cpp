#include "device_paths.h"

#include <QDir>
#include <QFileInfo>

namespace tirno {

QString canonicalDevicePath(const QString& device) {
    const QString path =
        device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

QString stableDevicePath(const QString& device, const QString& directory) {
    const QString target = canonicalDevicePath(device);
    if (target.isEmpty() || !target.startsWith(QLatin1Char('/'))) {
        return {};
    }
    const QDir links(directory);
    for (const QFileInfo& link : links.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == target) {
            return link.absoluteFilePath();
        }
    }
    return {};
}

} // namespace tirno
