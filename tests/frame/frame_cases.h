#pragma once

// The cases of the frame's text rules that hold in every front end, as one table each: the shared
// rule's test and each front end's test of its own glue run the same rows. Texts are UTF-16, the
// rules' own form; each suite converts them to its strings.

#include <string>
#include <vector>

namespace frame_cases {

// A message and the text the error display shows for it.
struct FullStopCase
{
    const char *name;
    std::u16string message;
    std::u16string shown;
};

inline std::vector<FullStopCase> FullStopCases()
{
    return {
        { "conversion error", u"'abc' is not a valid integer value",
          u"'abc' is not a valid integer value." },
        { "ends in a full stop", u"Done.", u"Done." },
        { "ends in an exclamation mark", u"Stop!", u"Stop!" },
        { "ends in a parenthesis", u"Value (x)", u"Value (x)" },
        { "ends in a percent sign", u"50%", u"50%" },
        { "ends in a digit", u"Value 7", u"Value 7." },
        { "ends in a question mark", u"Ready?", u"Ready?." },
        { "empty message", u"", u"" },
        // The limits around the full stop, 46: the hyphen-minus (45) and the solidus (47).
        { "ends in a hyphen-minus", u"a-", u"a-" },
        { "ends in a solidus", u"a/", u"a/." },
        { "ends in a zero", u"a0", u"a0." },
        { "ends in a blank", u"Value ", u"Value " },
        { "ends in a tab", u"a\t", u"a\t" },
        { "ends in a control character", u"a\u0001", u"a\u0001" },
        { "ends in a colon", u"a:", u"a:." },
        { "ends in an apostrophe", u"'x'", u"'x'" },
        { "ends in a comma", u"a,", u"a," },
        { "a no-break space", u"\u00A0", u"\u00A0." },
        { "ends in a Cyrillic letter", u"Ошибка", u"Ошибка." },
        { "a Hebrew letter in quotes", u"'\u05E9'", u"'\u05E9'" },
        { "ends in a Hebrew letter", u"\u05E9", u"\u05E9." },
        { "ends in a character outside the basic plane", u"\U0001F600", u"\U0001F600." },
    };
}

// An executable's file name and the application title derived from it, wherever the file stands:
// each suite puts the name into a path of its own system.
struct TitleCase
{
    const char *name;
    std::u16string file;
    std::u16string title;
};

inline std::vector<TitleCase> TitleCases()
{
    return {
        { "upper-case name and extension", u"CALC.EXE", u"Calc" },
        { "lower-case name stays", u"calc.exe", u"calc" },
        { "cut at the first full stop", u"MY.CALC.EXE", u"My" },
        { "no extension", u"CALC", u"Calc" },
        { "this program", u"formula.exe", u"formula" },
        { "this program in capitals", u"FORMULA.EXE", u"Formula" },
        { "first character kept as it is", u"fORMULA", u"formula" },
        { "first character kept, the rest lowered", u"aBC.EXE", u"abc" },
        { "one letter", u"x", u"x" },
        { "two letters", u"xY", u"xy" },
        { "non-ASCII first letter kept", u"ÉCOLE", u"École" },
        { "Cyrillic name", u"ФУНКЦИЯ.bin", u"Функция" },
        { "Cyrillic name with an extension", u"КАЛЬКУЛЯТОР.EXE", u"Калькулятор" },
        { "Cyrillic letter beyond the basic range", u"ЁЛКА.exe", u"Ёлка" },
        { "first character outside the basic plane", u"\U0001D400ABC.exe", u"\U0001D400abc" },
        { "name of only an extension", u".hidden", u"" },
        { "long name cut to 255", u"A" + std::u16string(299, u'B') + u".EXE",
          u"A" + std::u16string(254, u'b') },
    };
}

} // namespace frame_cases
