/*
 * Reads and writes the program's INI file: the default password, the window size and the last
 * opened port. The readers fall back to the factory password, an empty size or nullopt when a
 * value is missing or malformed. The writers make the private folder first, set the values, then
 * sync and narrow the file's permissions through Written; ReadDefaultPassword takes the same steps
 * itself when it has to create its key.
 */
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "AtomicFile.h"
#include "SettingsTable.h"

namespace {

const char* const kKey = "DefaultPassword";

// Compares with '0' to '9', so digits of other scripts fail: "01234" passes, "1234" and "12a45" do
// not.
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

CString FactoryPassword() {
    return CString::FromUtf8(settings::Of(&CPelionMode::m_password).fresh.text);
}

CString ReadDefaultPassword(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(kKey);
    if (!value.isValid()) {
        // Leave the user a file to edit, holding the value in use, in a
        // folder of their own: it holds a password.
        files::MakePrivateFolder(QFileInfo(path).absolutePath().toStdString());
        settings.setValue(kKey, QString::fromStdU16String(FactoryPassword().Str()));
        // QSettings may otherwise delay the write until it is destroyed, after the permissions
        // below are set.
        settings.sync();
    }
    // It holds a password.
    if (QFile::exists(path)) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // value was read before the default was stored, so on a first run its text is empty and the
    // factory password is returned. A kept value that fails the test stays in the file.
    const QString text = value.toString();
    return IsFiveDigits(text) ? CString(text.toStdU16String()) : FactoryPassword();
}

namespace {

const char* const kWindowSizeKey = "WindowSize";
const char* const kLastPortGroup = "LastPort";

CString FromQt(const QString& text) { return CString(text.toStdU16String()); }
QString ToQt(const CString& text) { return QString::fromStdU16String(text.Str()); }

// Writes and keeps the file private, as it holds a password.
void Written(QSettings& settings, const QString& path) {
    settings.sync();
    if (QFile::exists(path)) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

QSize ReadWindowSize(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    const QSize size = settings.value(kWindowSizeKey).toSize();
    // Both tests are needed: a missing key gives an invalid size, while 0 x 600 is valid but
    // empty.
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

void WriteWindowSize(const QSize& size, const QString& path) {
    files::MakePrivateFolder(QFileInfo(path).absolutePath().toStdString());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kWindowSizeKey, size);
    Written(settings, path);
}

std::optional<SLastPort> ReadLastPort(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kLastPortGroup);
    SLastPort port;
    port.path = FromQt(settings.value("Path").toString());
    port.name = FromQt(settings.value("Name").toString());
    bool ok[4] = {};
    port.baudRate = settings.value("BaudRate").toInt(&ok[0]);
    port.dataBits = settings.value("DataBits").toInt(&ok[1]);
    port.parity = settings.value("Parity").toInt(&ok[2]);
    port.stopBits = settings.value("StopBits").toInt(&ok[3]);
    // toInt reports failure for a missing key, which tells it from a stored 0. One bad number
    // drops the whole entry.
    if (port.name.IsEmpty() || !(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
    return port;
}

void WriteLastPort(const SLastPort& port, const QString& path) {
    files::MakePrivateFolder(QFileInfo(path).absolutePath().toStdString());
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kLastPortGroup);
    settings.setValue("Path", ToQt(port.path));
    settings.setValue("Name", ToQt(port.name));
    settings.setValue("BaudRate", port.baudRate);
    settings.setValue("DataBits", port.dataBits);
    settings.setValue("Parity", port.parity);
    settings.setValue("StopBits", port.stopBits);
    settings.endGroup();
    Written(settings, path);
}
