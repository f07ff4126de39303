// The calculation and the frame's rules as the page's module calls them. Texts cross as UTF-16
// code units in one buffer of the module's memory: the page writes the inputs into the buffer
// that TextBuffer returns, calls one function, and reads its answer through AnswerText and
// AnswerLength, which stay valid until the next call.

#include "calc/errors.h"
#include "calc/formula.h"
#include "calc/integer_input.h"
#include "ui/frame/frame_rules.h"
#include "ui/frame/layout_rules.h"
#include "ui/frame/utf16.h"
#include "ui/web/text.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::u16string g_buffer;
std::u16string g_answer;
// Where the text of the input box stands in an error message.
std::size_t g_quotedStart = 0;
std::size_t g_quotedLength = 0;
// The end of the run of bidirectional controls that BidiControlRun found.
std::size_t g_controlRunEnd = 0;

// The text lower-cased by the JavaScript engine's default locale, written into the module's
// memory as UTF-16 for the caller to free; its length in code units is stored at `length`.
// clang-format off
EM_JS(char16_t*, LowerCaseByLocale, (const char16_t* text, std::size_t units, std::size_t* length), {
    let source = "";
    for (let i = 0; i < units; i += 4096)
        source += String.fromCharCode.apply(null, HEAPU16.subarray((text >> 1) + i, (text >> 1) + Math.min(units, i + 4096)));
    const lower = source.toLocaleLowerCase();
    const out = _malloc(lower.length * 2 + 2);
    for (let i = 0; i < lower.length; ++i)
        HEAPU16[(out >> 1) + i] = lower.charCodeAt(i);
    HEAPU32[length >> 2] = lower.length;
    return out;
});
// clang-format on

std::u16string LowerCase(std::u16string_view text)
{
    std::size_t length = 0;
    char16_t* lower = LowerCaseByLocale(text.data(), text.size(), &length);
    std::u16string result(lower, length);
    std::free(lower);
    return result;
}

} // namespace

extern "C" {

// Returns a buffer of `units` UTF-16 code units for the next call's input.
EMSCRIPTEN_KEEPALIVE char16_t* TextBuffer(std::size_t units)
{
    g_buffer.assign(units, u'\0');
    return g_buffer.data();
}

// The click: converts the first xLength code units of the buffer into x, the yLength after them
// into y, and answers the result text (returns 0), or the conversion error's message as the
// error display shows it, with its full stop (returns 1); QuotedStart and QuotedLength then give
// the place of the refused text in it.
EMSCRIPTEN_KEEPALIVE int Button1Click(std::size_t xLength, std::size_t yLength)
{
    const std::u16string_view buffer(g_buffer);
    const std::u16string_view texts[] = { buffer.substr(0, xLength), buffer.substr(xLength, yLength) };
    std::int32_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
        try {
            values[i] = calc::ParseInputInteger(web::Utf8FromUtf16(texts[i]));
        } catch (const calc::Exception& error) {
            g_answer = frame::WithFullStop(web::Utf16FromUtf8(error.Message()));
            // The message names the text whole; its first occurrence is that place, or an
            // equal run of characters just before it (for a text of apostrophes alone).
            g_quotedStart = g_answer.find(texts[i]);
            g_quotedLength = texts[i].size();
            if (g_quotedStart == std::u16string::npos)
                g_quotedStart = g_quotedLength = 0;
            return 1;
        }
    }
    g_answer = web::Utf16FromUtf8(calc::FormatResultText(calc::FormulaValue(values[0], values[1])));
    return 0;
}

// Reads the decimal separator from the JavaScript engine's default number format.
EMSCRIPTEN_KEEPALIVE void ReadSeparator() { calc::ReadDecimalSeparator(); }

// Answers the application title for the page's path, the first pathLength code units of the
// buffer, with "/" between its folders.
EMSCRIPTEN_KEEPALIVE void ApplicationTitle(std::size_t pathLength)
{
    g_answer = frame::ApplicationTitle(std::u16string_view(g_buffer).substr(0, pathLength), u'/', LowerCase);
}

// Returns a control's design rectangle rescaled by textHeight / designTextHeight, as left, top,
// width and height, valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* ScaledRect(
    int left, int top, int width, int height, int textHeight, int designTextHeight)
{
    static int edges[4];
    const frame::Rect rect = frame::ScaledRect({ left, top, width, height }, textHeight, designTextHeight);
    edges[0] = rect.left;
    edges[1] = rect.top;
    edges[2] = rect.width;
    edges[3] = rect.height;
    return edges;
}

// Returns where the next run of explicit bidirectional controls of the answer begins, at `from`
// or after it, or the answer's length where none follows; BidiControlRunEnd then gives where
// that run ends.
EMSCRIPTEN_KEEPALIVE std::size_t BidiControlRun(std::size_t from)
{
    std::size_t start = from;
    while (start < g_answer.size() && !frame::IsBidiControl(g_answer[start]))
        ++start;
    g_controlRunEnd = start;
    while (g_controlRunEnd < g_answer.size() && frame::IsBidiControl(g_answer[g_controlRunEnd]))
        ++g_controlRunEnd;
    return start;
}
EMSCRIPTEN_KEEPALIVE std::size_t BidiControlRunEnd() { return g_controlRunEnd; }

EMSCRIPTEN_KEEPALIVE const char16_t* AnswerText() { return g_answer.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t AnswerLength() { return g_answer.size(); }
EMSCRIPTEN_KEEPALIVE std::size_t QuotedStart() { return g_quotedStart; }
EMSCRIPTEN_KEEPALIVE std::size_t QuotedLength() { return g_quotedLength; }

} // extern "C"
