#pragma once
// Marks a text for the window's translators without translating it: the
// text stays the program's English here, and the window looks it up under
// the same context when it shows it. No Qt: the command line keeps the
// English and needs none.
//
//   constexpr const char* kText = TORVANE_TR_NOOP("Context", "Text");
//   constexpr std::u16string_view kWide = TORVANE_TR_NOOP_U("Context", "Text");

#define TORVANE_TR_NOOP(context, text) text
#define TORVANE_TR_NOOP_U(context, text) u"" text
