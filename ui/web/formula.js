// The page's start: the window of formula.html takes keys at once, the calculation module loads
// beside it, and a click on Button1 writes the result into the first displayed line of the output
// box or shows the conversion error in the one error display. The other jobs stand in modules of
// their own: the binding to the module (calculation.js), the layout by the text size (layout.js),
// the first displayed line (first_line.js), the error box (error_box.js), keys and mouse (keys.js),
// the service worker that keeps the page for use offline (offline.js).
import { InstantiateCalculation } from "./calculation.js";
import { ShowError } from "./error_box.js";
import { ReplaceFirstLine } from "./first_line.js";
import "./keys.js";
import { FollowTextSize } from "./layout.js";
import { KeepForOffline } from "./offline.js";

const Edit1 = document.getElementById("Edit1");
const Edit2 = document.getElementById("Edit2");
const Button1 = document.getElementById("Button1");
const Memo1 = document.getElementById("Memo1");
const Announcement = document.getElementById("Announcement");

// The page's start in formula.html fetches the calculation module; the window is drawn already.
const start = globalThis.formulaStart;
document.removeEventListener("click", start.onEarlyClick);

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
function Button1Click(calculation, title, x, y) {
    const answer = calculation.calculate(x, y);
    if (answer.message !== undefined)
        ShowError(title, answer.message, answer.quotedStart, answer.quotedLength, answer.controls);
    else {
        ReplaceFirstLine(Memo1, answer.result);
        Announce(answer.result);
    }
}

// What a click on Button1 runs, with x and y, once the calculation has started: the click, or
// nothing where it could not start.
let onClick = null;

// The window gives way to its one line, where the calculation cannot start.
function Fail(error) {
    start.showFailure();
    // The reason, for whoever looks at the browser's console.
    console.error(error);
    onClick = () => {};
}

// The calculation's start, once its bytes have come: the module compiled and instantiated, the
// window laid out for the text size, and the page ready.
let bytes = null;
function Start() {
    if (onClick)
        return;
    let calculation;
    try {
        calculation = InstantiateCalculation(bytes);
    } catch (error) {
        Fail(error);
        return;
    }
    const title = calculation.title(PagePath());
    FollowTextSize(calculation);
    document.documentElement.dataset.state = "ready";
    performance.mark("ready");
    // The first reading of the separator sets the browser's number formats up, which takes longer
    // than the rest of the start. The page's start has a worker doing it beside the page (a
    // reading here would only wait for it); where none could start, this reading right after the
    // window's next frame does it, holding up neither the window nor a click much.
    requestAnimationFrame(() => setTimeout(() => {
        if (!start.numberFormatsInWorker)
            calculation.warmUp();
    }));
    KeepForOffline();
    onClick = (x, y) => Button1Click(calculation, title, x, y);
}

// The calculation starts when the browser is next idle after its bytes have come, so that the
// window's first keys are not held up by it, or at once for a click that finds it not started.
// A click that comes before its bytes (also before this script ran) runs once they have, in turn,
// with x and y as they stood at the click, as keys typed after a click come after it.
const WhenIdle = typeof requestIdleCallback === "function"
    ? run => requestIdleCallback(run, { timeout: 100 })
    : run => setTimeout(run);
const arrived = (start.wasm ?? Promise.reject(new Error("no WebAssembly or no fetch"))).then(wasm => {
    bytes = wasm;
}, Fail);
arrived.then(() => WhenIdle(Start));
function Click(x, y) {
    if (!onClick && bytes)
        Start();
    if (onClick)
        onClick(x, y);
    else
        arrived.then(() => {
            Start();
            onClick(x, y);
        });
}
Button1.addEventListener("click", () => Click(Edit1.value, Edit2.value));
for (const [x, y] of start.clicks)
    Click(x, y);
// The window answers its keys and clicks from here on; the focus starts in Edit1 also where the
// browser's own autofocus did not come.
document.documentElement.dataset.state ||= "window";
if (document.activeElement === document.body)
    Edit1.focus();
performance.mark("window");
