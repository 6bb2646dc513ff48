#pragma once
// Texts of the plain C++ layers as the window shows them. Those layers keep
// their English for the command line; a fixed text they mark with
// TORVANE_TR_NOOP("Texts", ...) is translated here, anything else shows as it
// came. Numbers follow the window's language (English: as the seed wrote
// them). Thread contract: user-interface thread, or any thread once the
// translators are installed.

#include <QString>
#include <chrono>
#include <string>

inline constexpr char kShownTextsContext[] = "Texts";

QString ShownText(const std::string& english);
// "2.5 s", in the window's language.
QString SecondsWords(std::chrono::milliseconds time);
// The text of Learn when the device is not learning: the template's.
QString LearnText();
