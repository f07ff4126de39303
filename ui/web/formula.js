// The page's start: the window of formula.html takes keys at once, the calculation module loads
// beside it, and a click on Button1 writes the result into the first displayed line of the output
// box or shows the conversion error in the one error display. The other jobs stand in modules of
// their own: the binding to the module (calculation.js), the layout by the text size (layout.js),
// the first displayed line (first_line.js), the error box (error_box.js), keys and mouse (keys.js),
// the service worker that keeps the page for use offline (offline.js).
import { LoadCalculation } from "./calculation.js";
import { ShowError } from "./error_box.js";
import { ReplaceFirstLine } from "./first_line.js";
import "./keys.js";
import { FollowTextSize } from "./layout.js";
import { KeepForOffline } from "./offline.js";

const Form1 = document.getElementById("Form1");
const Edit1 = document.getElementById("Edit1");
const Edit2 = document.getElementById("Edit2");
const Button1 = document.getElementById("Button1");
const Memo1 = document.getElementById("Memo1");
const Announcement = document.getElementById("Announcement");

// The page's start in formula.html compiles the module; the window is drawn already.
const start = globalThis.formulaStart;
document.removeEventListener("click", start.onEarlyClick);
const loading = LoadCalculation(start.compiled);

// The page's file name as the title rule reads a path: the address's path, decoded.
function PagePath() {
    try {
        return decodeURIComponent(location.pathname);
    } catch {
        return location.pathname;
    }
}

// Gives a screen reader the new result to speak, politely, without moving the focus: a new text
// node each time, so that the same result twice is spoken twice.
function Announce(text) {
    Announcement.replaceChildren(document.createTextNode(text));
}

// The click: x and y converted, the result into the output box's first displayed line, or the
// conversion error in the error box.
function Button1Click(calculation, title) {
    const answer = calculation.calculate(Edit1.value, Edit2.value);
    if (answer.message !== undefined)
        ShowError(title, answer.message, answer.quotedStart, answer.quotedLength, answer.controls);
    else {
        ReplaceFirstLine(Memo1, answer.result);
        Announce(answer.result);
    }
}

// Resolves to what a click on Button1 runs: the click, or nothing where the module did not load.
const started = loading.then(calculation => {
    const title = calculation.title(PagePath());
    FollowTextSize(calculation);
    document.documentElement.dataset.state = "ready";
    performance.mark("ready");
    // The first reading of the separator sets the browser's number formats up, which takes longer
    // than the rest of the start. The page's start has a worker doing it beside the page; this
    // reading, right after the window's first frame, finds it done, waits for its end, or does
    // it where the worker was refused, holding up neither the window nor a click much.
    requestAnimationFrame(() => setTimeout(calculation.warmUp));
    KeepForOffline();
    return () => Button1Click(calculation, title);
}, error => {
    Form1.hidden = true;
    document.getElementById("Failure").hidden = false;
    document.documentElement.dataset.state = "failed";
    // The reason, for whoever looks at the browser's console.
    console.error(error);
    return () => {};
});

// The window takes keys and clicks at once; a click that comes before the calculation has loaded
// (also before this module ran) runs as soon as it has.
let onClick = null;
started.then(loaded => { onClick = loaded; });
function OnButton1Click() {
    if (onClick)
        onClick();
    else
        started.then(loaded => loaded());
}
Button1.addEventListener("click", OnButton1Click);
if (start.clicked)
    OnButton1Click();
// The window answers its keys and clicks from here on; the focus starts in Edit1 also where the
// browser's own autofocus did not come.
document.documentElement.dataset.state ||= "window";
if (document.activeElement === document.body)
    Edit1.focus();
performance.mark("window");
