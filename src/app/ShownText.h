#pragma once
// Texts of the plain C++ layers as the window shows them. Those layers keep
// their English for the command line; a fixed text they mark with
// TORVANE_TR_NOOP("Texts", ...) is translated here, and so is a sentence
// they build around names and numbers when it reads as one of the patterns
// in ShownText.cpp; anything else shows as it came. Numbers follow the window's language (English:
// as the seed wrote them). Thread contract: user-interface thread, or any thread once the
// translators are installed.

#include <QString>
#include <chrono>
#include <string>

#include "Comparison.h"
#include "Profile.h"
#include "UploadPlan.h"

inline constexpr char kShownTextsContext[] = "Texts";

QString ShownText(const std::string& english);
// "2.5 s", in the window's language.
QString SecondsWords(std::chrono::milliseconds time);
// The text of Learn when the device is not learning: the template's.
QString LearnText();

// The problems of a file, in the words of profile::ProblemsText: a line
// each, or one after the other.
QString ProblemsWords(const std::vector<profile::Problem>& problems, bool lines);
// A setting as the window names it: "Set Hour", "Guest 3".
QString SettingWords(const std::string& label);
// A change as the reviews list it, in the words of profile::ChangeLine.
QString ChangeWords(const profile::Change& change);
// The review's detail: the plan's changes a line each, or, when bytes differ
// that no field shows (the device's leftovers past a number), why the frames
// go all the same.
QString ChangesDetail(const upload_plan::SPlan& plan);
// What a plan sends, in the words of its Summary: "3 of the 69 frames, in
// about 3.5 s".
QString FramesWords(const upload_plan::SPlan& plan);
// Why a plan may not be sent, with the refused values' problems in words.
QString RefusalWords(const upload_plan::SPlan& plan);
