// Grabs the windows for the README and the user's guide: the main window (empty and with a full
// record), "Serial Setting", the About box, the open window menu, the
// report of a guest number import, the review before "Upload Changes
// Only" (against the built-in simulator, downloaded over about 2 s), the
// backups of "Restore From Backup" and its review, the guest list with names
// and the window made larger. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/dev/tests/ui/torvane-screenshots docs
// The desktop's language chooses the window's, as it does for torvane:
//   LANGUAGE=de xvfb-run -a ... torvane-screenshots docs/de
// Not a test: it only writes pictures. The phone book and the backups go to
// a scratch data folder, not the user's.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "Backups.h"
#include "FileDialog.h"
#include "Language.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "PelionDlgView.h"
#include "PhoneBook.h"
#include "Profile.h"
#include "Resource.h"
#include "WinApp.h"

namespace {

void Save(QWidget* window, const QString& path) {
    window->activateWindow();
    // Let pending layouts (the list's scroll bar) settle before grabbing.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    window->grab().save(path);
}

void FillRecord(CPelionMode& mode) {
    mode.m_admin = u"0123456789012345";
    mode.m_password = u"80726";
    mode.m_relayOnTime = u"00030";
    mode.m_ssm = true;
    mode.m_relayMsg = false;
    mode.m_setHour = u"23";
    mode.m_setMinute = u"59";
    mode.m_setSecond = u"59";
    mode.m_group1Hour = u"7";
    mode.m_group1Minute = u"30";
    mode.m_group1Second = u"0";
    mode.m_group1Value = u"999";
    mode.m_group2Hour = u"18";
    mode.m_group2Minute = u"45";
    mode.m_group2Second = u"15";
    mode.m_group2Value = u"120";
    for (int i = 0; i < kMaxGuests; ++i) {
        mode.m_guests[static_cast<std::size_t>(i)] = CString::Format(u"%d", 6100000 + i * 37);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    // The last port opened and the window's size go to a scratch settings file.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(dir);
    CWinAppEx shell;
    InstallLanguage(DesktopLanguage());
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });

    CPelionDlg dlg;
    const CPelionDlg::TestView view(dlg);
    shell.m_pMainWnd = &dlg;
    dlg.Create();
    Save(dlg.GetWidget(), dir + "/main-window.png");

    // "Serial Setting" and the About box run modally from the main window.
    QTimer::singleShot(300, [&] {
        Save(QApplication::activeModalWidget(), dir + "/serial-setting.png");
        QApplication::activeModalWidget()->close();
    });
    view.OnOption();
    QTimer::singleShot(300, [&] {
        Save(QApplication::activeModalWidget(), dir + "/about.png");
        QApplication::activeModalWidget()->close();
    });
    view.OnAbout();

    CPelionMode shown;
    FillRecord(shown);
    view.EnableControls(true);
    view.ShowRecord(shown);
    Save(dlg.GetWidget(), dir + "/main-window-full.png");

    // The window menu, grabbed with the window under it.
    QTimer::singleShot(300, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        QPixmap shot = dlg.GetWidget()->grab();
        {
            QPainter painter(&shot);
            painter.drawPixmap(dlg.GetWidget()->mapFromGlobal(menu->pos()), menu->grab());
        }
        shot.save(dir + "/window-menu.png");
        menu->close();
    });
    dlg.ShowSystemMenu(dlg.GetWidget()->mapToGlobal(QPoint(160, 120)));

    // An import into a list of 248 with some rows that "Add" would refuse;
    // the report is a real box.
    shown = view.ScreenRecord();
    for (int i = 248; i < kMaxGuests; ++i) shown.m_guests[static_cast<std::size_t>(i)].Empty();
    view.ShowRecord(shown);
    QTemporaryDir files;
    const std::string csv = (files.path() + "/guests.csv").toStdString();
    std::ofstream(csv) << "number;name\n5550001;Ann\n555-0002;Bob\n5550001;Ann again\n"
                          "6100037;Cy\n555001;Dee\n5550005;Eve\n5550006;Flo\n";
    SetFileDialogHook([&](const FileDialogRequest&) { return CString::FromUtf8(csv); });
    SetMessageBoxHook({});
    QTimer::singleShot(300, [&] {
        Save(QApplication::activeModalWidget(), dir + "/import-report.png");
        QApplication::activeModalWidget()->close();
    });
    view.OnImportGuests();

    // The review: the simulator opened as the user opens it, a download,
    // three settings edited on the screen.
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    QTimer::singleShot(300, [&] {
        CSerialSettingDlg& settings = view.SerialSetting();
        auto* port = qobject_cast<QComboBox*>(settings.GetDlgItem(IDC_PORT)->GetWidget());
        port->setCurrentIndex(port->findText(QStringLiteral("Simulator")));
        qobject_cast<QAbstractButton*>(settings.GetDlgItem(IDC_OPEN_CLOSE)->GetWidget())->click();
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    view.OnOption();
    view.OnDownLoad();
    const QDeadlineTimer deadline(30000);
    while (!view.WindowMenuAllows(IDM_COMPARE_DEVICE) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    const CPelionMode downloaded = view.ScreenRecord();
    shown = downloaded;
    shown.m_admin = u"0123456789";
    shown.m_setHour = u"7";
    for (int i = 0; i < 40; ++i) {
        shown.m_guests[static_cast<std::size_t>(i)] = CString::Format(u"%d", 6100000 + i);
    }
    view.ShowRecord(shown);
    SetMessageBoxHook({});
    QTimer::singleShot(300, [&] {
        Save(QApplication::activeModalWidget(), dir + "/review.png");
        QApplication::activeModalWidget()->close();
    });
    view.OnSysCommand(IDM_UPLOAD_CHANGES, 0);

    // Restore From Backup: a backup of the day before, with another
    // administrator number, relay time and a few guests of its own; the list
    // of backups, then the review of what restoring it would change.
    {
        CPelionMode yesterday = downloaded;
        yesterday.m_admin = u"0123456789012345";
        yesterday.m_relayOnTime = u"00045";
        yesterday.m_guests[0] = u"6100500";
        yesterday.m_guests[1] = u"6100501";
        backups::Keep(backups::Folder(),
                      std::chrono::system_clock::now() - std::chrono::hours(26), "upload",
                      {{"json", profile::Write(yesterday)}, {"port", "Simulator"}});
    }
    QTimer::singleShot(300, [&] {
        QWidget* chooser = QApplication::activeModalWidget();
        Save(chooser, dir + "/restore-backups.png");
        QTimer::singleShot(300, [&] {
            Save(QApplication::activeModalWidget(), dir + "/restore-review.png");
            QApplication::activeModalWidget()->close();
        });
        if (auto* list = chooser->findChild<QTableWidget*>()) list->setCurrentCell(1, 0);
        QTest::keyClick(chooser, Qt::Key_Return);
    });
    view.OnSysCommand(IDM_RESTORE_BACKUP, 0);

    // The guest list with names, some from the phone book.
    phone_book::Learn(phone_book::Path(), {{"6100000", "Anna Rossi"},
                                           {"6100001", "Rossi, Marco"},
                                           {"6100003", "Flat 4, caretaker"},
                                           {"6100004", "Bianchi"},
                                           {"6100006", "Delivery van"}});
    shown = view.ScreenRecord();
    for (int i = 8; i < kMaxGuests; ++i) shown.m_guests[static_cast<std::size_t>(i)].Empty();
    view.ShowRecord(shown);
    Save(dlg.GetWidget(), dir + "/guest-names.png");

    // The window made larger: more rows, and the names take the width.
    phone_book::Learn(phone_book::Path(), {{"6100008", "Flat 12, second floor, left door"},
                                           {"6100009", "Caretaker's mobile"},
                                           {"6100011", "Gardener, Tuesdays"},
                                           {"6100012", "Dr. Okafor, surgery"},
                                           {"6100014", "Night watch"}});
    shown = view.ScreenRecord();
    for (int i = 0; i < 24; ++i) {
        shown.m_guests[static_cast<std::size_t>(i)] = CString::Format(u"%d", 6100000 + i);
    }
    view.ShowRecord(shown);
    const QSize templateSize = dlg.WindowSize();
    dlg.ResizeWindow(QSize(templateSize.width() * 5 / 4, templateSize.height() * 3 / 2));
    Save(dlg.GetWidget(), dir + "/main-window-larger.png");
    dlg.DestroyWindow();
    shell.m_pMainWnd = nullptr;
    return 0;
}
