// Times putting a long text into a standard Edit control, and the script analysis behind it.
// A benchmark that prints figures, not a test; the windows preset builds it. Run it under wine:
//   tools/wine-run.sh PREFIX build/windows/bench/win32/edit_paste_bench.exe single|multi KIND N
//   METHOD [OPTIONS]
// KIND: digits, letters, mixed (a1a1...), adigits (a, then digits), blankK (digits, a blank
// every K), letterK (digits, a letter every K), lblankK (letters, a blank every K), lnlK
// (letters, a line break every K). METHOD: settext, replacesel, chunkM (EM_REPLACESEL of M
// characters at a time); with the option usp, METHOD is the ScriptStringAnalyse flag set
// (none, glyphs, link, fallback) and only the script functions are timed.
// OPTIONS: wb (a blank-delimited word-break procedure), noredraw (WM_SETREDRAW off around it),
// noautoh (no ES_AUTOHSCROLL in a single-line box), autoh (ES_AUTOHSCROLL in a multi-line box,
// so that it does not wrap), face=NAME.
#include <windows.h>
#include <usp10.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <chrono>
#include <vector>

// Generates a text of N characters and times it either in a real Edit control or, with usp,
// through the Uniscribe functions alone. wmain reads the arguments, fills the text and takes one
// of the two paths; the control path times setting and painting separately. Breaker is the
// optional callback that lets the control find words by blanks only. Its WB_LEFT case skips blanks
// and then the word before the position, while WB_RIGHT skips the rest of the word and the blanks
// after it: from position 1 of "ab cd" they return 0 and 3.
static int CALLBACK Breaker(LPWSTR text, int pos, int count, int action)
{
    auto blank = [&](int i) {
        return text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' || text[i] == L'\n';
    };
    switch (action) {
    case WB_ISDELIMITER:
        return blank(pos);
    case WB_LEFT: {
        int i = pos;
        while (i > 0 && blank(i - 1))
            --i;
        while (i > 0 && !blank(i - 1))
            --i;
        return i;
    }
    case WB_RIGHT: {
        int i = pos;
        while (i < count && !blank(i))
            ++i;
        while (i < count && blank(i))
            ++i;
        return i;
    }
    }
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    // args: mode(single|multi) kind(digits|letters|blankK) N method(settext|replacesel|chunkM) [wb]
    // [face] [noredraw]
    std::wstring mode = argv[1], kind = argv[2];
    long n = std::wcstol(argv[3], nullptr, 10);
    std::wstring method = argv[4];
    bool wb = false, noredraw = false, uniscribe = false;
    std::wstring face = L"MS Sans Serif";
    // Two flags, because the defaults differ: a single-line box scrolls sideways unless noautoh is
    // given, a multi-line one wraps unless autoh is given.
    bool autoh = true, multiAutoH = false;
    for (int i = 5; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"wb")
            wb = true;
        else if (a == L"noredraw")
            noredraw = true;
        else if (a == L"noautoh")
            autoh = false;
        else if (a == L"autoh")
            multiAutoH = true;
        else if (a == L"usp")
            uniscribe = true;
        else if (a.rfind(L"face=", 0) == 0)
            face = a.substr(5);
    }
    std::wstring text(n, L'0');
    long k = 0;
    if (kind.rfind(L"blank", 0) == 0)
        k = std::wcstol(kind.c_str() + 5, nullptr, 10);
    long kl = 0, kb = 0;
    // The rfind at position 0 is a prefix test, and "letters" passes it too, so that kind is
    // excluded by name. For letter7, kl becomes 7.
    if (kind.rfind(L"letter", 0) == 0 && kind != L"letters")
        kl = std::wcstol(kind.c_str() + 6, nullptr, 10);
    if (kind.rfind(L"lblank", 0) == 0)
        kb = std::wcstol(kind.c_str() + 6, nullptr, 10);
    // The period counts the separator itself: blank5 gives 0123, a blank, 5678, a blank. The digit
    // follows i, so the one under a separator is skipped. A kind that matches no branch gets plain
    // digits, because k is still 0.
    for (long i = 0; i < n; ++i) {
        if (kind == L"letters")
            text[i] = L'a' + i % 26;
        else if (kind == L"digits")
            text[i] = L'0' + i % 10;
        else if (kind.rfind(L"lnl", 0) == 0) {
            long q = std::wcstol(kind.c_str() + 3, nullptr, 10);
            // The line length q includes both break characters: lnl10 gives eight letters, then a
            // carriage return at index 8 and a line feed at 9, the pair an Edit control takes as a
            // line break.
            text[i] = (i % q == q - 2) ? L'\r' : (i % q == q - 1) ? L'\n' : L'a' + i % 26;
        } else if (kl)
            text[i] = i % kl == kl - 1 ? L'a' : L'0' + i % 10;
        else if (kb)
            text[i] = i % kb == kb - 1 ? L' ' : L'a' + i % 26;
        else if (kind == L"mixed")
            text[i] = i % 2 ? L'a' : L'1';
        else if (kind == L"adigits")
            text[i] = i == 0 ? L'a' : L'0' + i % 10;
        else
            text[i] = (k && i % k == k - 1) ? L' ' : L'0' + i % 10;
    }
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             face.c_str());
    if (uniscribe) {
        HDC dc = GetDC(nullptr);
        // The analysis measures with the font selected into the device context, so face= affects
        // this path as well.
        SelectObject(dc, font);
        auto t0 = std::chrono::steady_clock::now();
        SCRIPT_STRING_ANALYSIS ssa;
        // The glyph buffer is sized at one and a half times the text plus 16, so 1000 characters
        // allow 1516 glyphs. The -1 marks the text as Unicode, and a method other than the three
        // named here runs with no flags.
        HRESULT hr = ScriptStringAnalyse(
                dc, text.c_str(), int(text.size()), int(text.size() * 1.5 + 16), -1,
                method == L"glyphs"             ? SSA_GLYPHS
                        : method == L"link"     ? (SSA_GLYPHS | SSA_LINK)
                        : method == L"fallback" ? (SSA_GLYPHS | SSA_FALLBACK)
                                                : 0,
                0, nullptr, nullptr, nullptr, nullptr, nullptr, &ssa);
        auto t1 = std::chrono::steady_clock::now();
        std::printf("ScriptStringAnalyse hr=%lx %.3f s\n", hr,
                    std::chrono::duration<double>(t1 - t0).count());
        int ni = 0;
        t0 = std::chrono::steady_clock::now();
        SCRIPT_CONTROL sc{};
        SCRIPT_STATE ss{};
        // An item covers at least one character, and the list is closed by an end marker, hence
        // one entry more than the text has characters.
        std::vector<SCRIPT_ITEM> big(text.size() + 1);
        hr = ScriptItemize(text.c_str(), int(text.size()), int(big.size()), nullptr, nullptr,
                           big.data(), &ni);
        t1 = std::chrono::steady_clock::now();
        std::printf("ScriptItemize(null) hr=%lx items=%d %.3f s\n", hr, ni,
                    std::chrono::duration<double>(t1 - t0).count());
        t0 = std::chrono::steady_clock::now();
        // The same call with control and state structures: given both, ScriptItemize applies the
        // full bidirectional algorithm, while with null pointers it splits by character code only.
        // Comparing the two times shows what that costs.
        hr = ScriptItemize(text.c_str(), int(text.size()), int(big.size()), &sc, &ss, big.data(),
                           &ni);
        t1 = std::chrono::steady_clock::now();
        std::printf("ScriptItemize(ctl,state) hr=%lx items=%d %.3f s\n", hr, ni,
                    std::chrono::duration<double>(t1 - t0).count());
        std::vector<SCRIPT_LOGATTR> la(text.size());
        // The first item's analysis is used for the whole text, so this times a single ScriptBreak
        // call rather than one per item.
        SCRIPT_ANALYSIS sa = big[0].a;
        t0 = std::chrono::steady_clock::now();
        hr = ScriptBreak(text.c_str(), int(text.size()), &sa, la.data());
        t1 = std::chrono::steady_clock::now();
        std::printf("ScriptBreak hr=%lx %.3f s\n", hr,
                    std::chrono::duration<double>(t1 - t0).count());
        return 0;
    }
    DWORD style = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (mode == L"multi")
        style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | (multiAutoH ? ES_AUTOHSCROLL : 0);
    else if (autoh)
        style |= ES_AUTOHSCROLL;
    // A system Static window serves as the parent, which saves registering a class and writing a
    // window procedure.
    HWND top = CreateWindowExW(0, L"Static", L"t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", style, 10, 10,
                                mode == L"multi" ? 300 : 200, mode == L"multi" ? 150 : 20, top,
                                nullptr, nullptr, nullptr);
    SendMessageW(edit, WM_SETFONT, (WPARAM)font, FALSE);
    // Zero raises the limit to the control's maximum; with the default limit, long inserted texts
    // would be cut short.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    if (wb)
        SendMessageW(edit, EM_SETWORDBREAKPROC, 0, (LPARAM)&Breaker);
    SetFocus(edit);
    MSG msg;
    // Handles what creating and showing the windows left in the queue, so that it is not counted
    // in the timings.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    auto t0 = std::chrono::steady_clock::now();
    if (noredraw)
        SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    // The TRUE passed with EM_REPLACESEL makes the insertion undoable, which the EM_UNDO below
    // acts on.
    if (method == L"settext")
        SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
    else if (method == L"replacesel")
        SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)text.c_str());
    else if (method.rfind(L"chunk", 0) == 0) {
        // Each insertion leaves the caret behind the new text, so the parts append in order. The
        // last may be shorter: 10 characters in chunks of 4 go in as 4, 4 and 2.
        long m = std::wcstol(method.c_str() + 5, nullptr, 10);
        for (long i = 0; i < n; i += m) {
            std::wstring part = text.substr(i, m);
            SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)part.c_str());
        }
    }
    // Turning redraw back on does not repaint what changed meanwhile, so the box is invalidated
    // here. This only marks the area; the drawing falls into the paint time.
    if (noredraw) {
        SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(edit, nullptr, TRUE);
    }
    auto t1 = std::chrono::steady_clock::now();
    // UpdateWindow paints at once instead of waiting for the queue to empty. Parent and box are
    // separate windows, so each gets its own call, and the loop then handles whatever is still
    // queued.
    UpdateWindow(top);
    UpdateWindow(edit);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    auto t2 = std::chrono::steady_clock::now();
    // Read before the undo changes the text. A len below n in the last line of output means the
    // control did not take the whole text.
    long len = (long)SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(edit, EM_UNDO, 0, 0);
    std::printf("after undo len=%ld\n", (long)SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    std::printf("%ls %ls n=%ld %ls wb=%d face=%ls noredraw=%d: set %.3f s, paint %.3f s, len=%ld\n",
                mode.c_str(), kind.c_str(), n, method.c_str(), wb, face.c_str(), noredraw,
                std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count(), len);
    return 0;
}
