#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "AtomicFile.h"

namespace {

const char* const kKey = "DefaultPassword";

bool IsFiveDigits(const QString& text) {
    if (text.size() != 5) return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Torvane/torvane.ini");
}

CString ReadDefaultPassword(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(kKey);
    if (!value.isValid()) {
        // Leave the user a file to edit, holding the value in use, in a
        // folder of their own: it holds a password.
        files::MakePrivateFolder(QFileInfo(path).absolutePath().toStdString());
        settings.setValue(kKey, QString::fromUtf16(kFactoryPassword));
        settings.sync();
    }
    // It holds a password.
    if (QFile::exists(path)) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    const QString text = value.toString();
    return IsFiveDigits(text) ? CString(text.toStdU16String()) : CString(kFactoryPassword);
}
