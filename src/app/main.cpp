#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "PelionApp.h"
#include "TorvaneVersion.h"

CPelionApp theApp;

int main(int argc, char** argv) {
    // Answered before Qt starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("torvane %s\n", TORVANE_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: torvane [--help] [--version] [Qt options]\n"
                "Configures a Pelion GSM relay over a serial line.\n"
                "\n"
                "  -h, --help  Print this help and exit\n"
                "  --version   Print the version and exit\n"
                "\n"
                "Qt's own options, such as -platform NAME, are accepted too.\n"
                "See torvane(1).\n");
            return 0;
        }
    }
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TORVANE_APP_ID));
    return theApp.Run(argc, argv);
}
