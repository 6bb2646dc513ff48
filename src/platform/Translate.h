#pragma once
// The window's texts through Qt's translators. The English text is the key:
// with no translator installed, or none that knows a text, the English shows.
// Thread contract: any thread once the translators are installed; installing
// them is the user-interface thread's, before the first window.

#include <QString>
#include <string_view>

// A text marked with TORVANE_TR_NOOP or TORVANE_TR_NOOP_U under context.
QString TranslateText(const char* context, std::u16string_view english);
QString TranslateText(const char* context, const char* english);
