// One Qt application for the widget and exchange tests, offscreen, with the
// settings file and the backups in directories of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "Language.h"
#include "WinApp.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CWinAppEx shell;  // AfxGetMainWnd() for the dialogs under test
    // The seed's English whatever the tester's desktop speaks; the language
    // tests install their own.
    InstallLanguage(QStringLiteral("en"));
    return RUN_ALL_TESTS();
}
