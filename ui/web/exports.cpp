// The calculation and the frame's rules as the page's binding (calculation.js) calls them; the
// binding loads the module itself, with no loader of emscripten's. Each call crosses once each way:
// the page writes its texts, as UTF-16 code units one after the other, into the buffer that
// TextBuffer returns and calls one function, which writes its whole answer into one block of the
// module's memory and returns where it stands. The block stays valid until the next call. Its
// layout, in 32-bit words:
//   [0] kind: kResult, or kMessage for the conversion error's message as the error display shows it
//   [1] the answer text's length in code units
//   [2] [3] where the refused text stands in a message: its start and length in code units
//   [4] n, the number of runs of explicit bidirectional controls in the refused text
//   [5 ...] the n runs as start and end (exclusive) in code units
//   then the answer text, UTF-16, two code units a word.

#include "calc/errors.h"
#include "calc/formula.h"
#include "calc/integer_input.h"
#include "ui/frame/frame_rules.h"
#include "ui/frame/layout_rules.h"
#include "ui/frame/text_bridge.h"
#include "ui/frame/utf16.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum AnswerKind : std::uint32_t { kResult = 0, kMessage = 1 };
constexpr std::size_t kHeaderWords = 5;
// The most runs of bidirectional controls an answer lists; the page makes a box for each, and
// past so many boxes a browser takes seconds to lay the message out. The last listed run then
// reaches to the end of the refused text.
constexpr std::size_t kMaxControlRuns = 2048;

std::u16string g_buffer;
std::vector<std::uint32_t> g_answer;

struct Run
{
    std::size_t start;
    std::size_t end;
};

// The runs of explicit bidirectional controls within [from, to) of text, at most kMaxControlRuns.
std::vector<Run> ControlRuns(std::u16string_view text, std::size_t from, std::size_t to)
{
    std::vector<Run> runs;
    for (std::size_t at = from; at < to;) {
        if (!frame::IsBidiControl(text[at])) {
            ++at;
            continue;
        }
        if (runs.size() == kMaxControlRuns - 1) {
            runs.push_back({ at, to });
            break;
        }
        const std::size_t start = at;
        while (at < to && frame::IsBidiControl(text[at]))
            ++at;
        runs.push_back({ start, at });
    }
    return runs;
}

// Writes the answer block and returns it.
const std::uint32_t *Answer(AnswerKind kind, std::u16string_view text, std::size_t quotedStart = 0,
                            std::size_t quotedLength = 0, const std::vector<Run> &runs = {})
{
    const std::size_t textWords = (text.size() + 1) / 2;
    g_answer.assign(kHeaderWords + 2 * runs.size() + textWords, 0);
    g_answer[0] = kind;
    g_answer[1] = std::uint32_t(text.size());
    g_answer[2] = std::uint32_t(quotedStart);
    g_answer[3] = std::uint32_t(quotedLength);
    g_answer[4] = std::uint32_t(runs.size());
    std::uint32_t *at = g_answer.data() + kHeaderWords;
    for (const Run &run : runs) {
        *at++ = std::uint32_t(run.start);
        *at++ = std::uint32_t(run.end);
    }
    std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
    return g_answer.data();
}

// The error display's text for a refused input text, with the place of that text in it and its
// runs of controls.
const std::uint32_t *MessageAnswer(const calc::Exception &error, std::u16string_view refused)
{
    const std::u16string message = frame::WithFullStop(frame::Utf16FromUtf8(error.Message()));
    // The message names the text whole right after its opening apostrophe; should it ever stand
    // elsewhere, its first occurrence is taken, and where it is not found, no place.
    std::size_t start = 1;
    if (message.compare(start, refused.size(), refused) != 0)
        start = message.find(refused);
    if (start == std::u16string::npos)
        return Answer(kMessage, message);
    return Answer(kMessage, message, start, refused.size(),
                  ControlRuns(message, start, start + refused.size()));
}

// The text lower-cased by the JavaScript engine's default locale, as the title rule asks for it,
// written into `out`, which has room for three code units for each of the text's (no character
// lower-cases to more); returns its length. The page's binding supplies it (calculation.js).
extern "C" __attribute__((import_module("env"), import_name("LowerCaseByLocale"))) std::size_t
LowerCaseByLocale(const char16_t *text, std::size_t units, char16_t *out);

std::u16string LowerCase(std::u16string_view text)
{
    std::u16string lower(text.size() * 3, u'\0');
    lower.resize(LowerCaseByLocale(text.data(), text.size(), lower.data()));
    return lower;
}

} // namespace

extern "C" {

// Returns a buffer of `units` UTF-16 code units for the next call's input.
EMSCRIPTEN_KEEPALIVE char16_t *TextBuffer(std::size_t units)
{
    g_buffer.assign(units, u'\0');
    return g_buffer.data();
}

// The click's calculation: the buffer holds the decimal separator (separatorLength code units, as
// the page's number format writes it), then x's text (xLength) and y's (yLength). Sets the
// separator, converts x, then y, and answers the result text, or the first conversion error's
// message with the refused text's place and its runs of controls.
EMSCRIPTEN_KEEPALIVE const std::uint32_t *Calculate(std::size_t separatorLength,
                                                    std::size_t xLength, std::size_t yLength)
{
    const std::u16string_view buffer(g_buffer);
    calc::SetDecimalSeparator(frame::Utf8FromUtf16(buffer.substr(0, separatorLength)));
    const std::u16string_view texts[] = { buffer.substr(separatorLength, xLength),
                                          buffer.substr(separatorLength + xLength, yLength) };
    std::int32_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
        try {
            values[i] = calc::ParseInputInteger(frame::Utf8FromUtf16(texts[i]));
        } catch (const calc::Exception &error) {
            return MessageAnswer(error, texts[i]);
        }
    }
    const std::string result = calc::FormatResultText(calc::FormulaValue(values[0], values[1]));
    return Answer(kResult, frame::Utf16FromUtf8(result));
}

// Answers the application title for the page's path, the first pathLength code units of the
// buffer, with "/" between its folders.
EMSCRIPTEN_KEEPALIVE const std::uint32_t *ApplicationTitle(std::size_t pathLength)
{
    const std::u16string_view path = std::u16string_view(g_buffer).substr(0, pathLength);
    return Answer(kResult, frame::ApplicationTitle(path, u'/', LowerCase));
}

// Returns a control's design rectangle rescaled by textHeight / designTextHeight, as left, top,
// width and height, valid until the next call.
EMSCRIPTEN_KEEPALIVE const int *ScaledRect(int left, int top, int width, int height, int textHeight,
                                           int designTextHeight)
{
    static int edges[4];
    const frame::Rect rect =
            frame::ScaledRect({ left, top, width, height }, textHeight, designTextHeight);
    edges[0] = rect.left;
    edges[1] = rect.top;
    edges[2] = rect.width;
    edges[3] = rect.height;
    return edges;
}

} // extern "C"
