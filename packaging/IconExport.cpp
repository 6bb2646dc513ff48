// Writes the application icon as PNG files into a hicolor icon tree:
// ROOT/NxN/apps/NAME.png for each size N given. With --compare, says
// whether two icon files show the same picture, as the package check asks of
// the README's copy.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppIcon.h"

namespace {

int Compare(const char* program, const char* expectedFile, const char* actualFile) {
    const QImage expected(QString::fromLocal8Bit(expectedFile));
    const QImage actual(QString::fromLocal8Bit(actualFile));
    for (const auto& [image, file] : {std::pair{&expected, expectedFile}, {&actual, actualFile}}) {
        if (image->isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", program, file);
            return 2;
        }
    }
    QString why;
    if (!IconsLookAlike(expected, actual, &why)) {
        std::fprintf(stderr, "%s: %s differs from %s: %s\n", program, actualFile, expectedFile,
                     qPrintable(why));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return Compare(argv[0], argv[2], argv[3]);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROOT NAME SIZE...\n       %s --compare EXPECTED ACTUAL\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
