#pragma once
// Form tests that look at window sizes run on an offscreen screen of a treasurer's display
// (1280 × 900) instead of the platform's default 800 × 600. Call before the QApplication exists.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace soratest {

inline void UseOffscreenScreen(int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString path =
        QDir::temp().filePath(QStringLiteral("soramame-screen-%1x%2.json").arg(width).arg(height));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(
        QStringLiteral("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"Screen\", "
                       "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                       "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(width)
            .arg(height)
            .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

} // namespace soratest
