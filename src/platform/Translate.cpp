/*
 * Looks texts up with Qt's translators, turning UTF-16 English into the UTF-8 key they match on;
 * empty or null input gives an empty string.
 */
#include "Translate.h"

#include <QCoreApplication>

QString TranslateText(const char* context, std::u16string_view english) {
    if (english.empty()) return {};
    const QByteArray key =
        QString::fromUtf16(english.data(), static_cast<qsizetype>(english.size())).toUtf8();
    return QCoreApplication::translate(context, key.constData());
}

QString TranslateText(const char* context, const char* english) {
    if (english == nullptr || *english == '\0') return {};
    return QCoreApplication::translate(context, english);
}
