// The page around the canvas, over emscripten's HTML5 API.
#include "platform/web/WebPage.h"

#include "platform/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

// The canvas gets its size before the context exists, so the context's first drawing buffer
// already has width x height pixels.
intptr_t CreateWebGL2Context(const char* selector, int width, int height) {
    emscripten_set_canvas_element_size(selector, width, height);
    EmscriptenWebGLContextAttributes attributes;
    // Fills the uninitialised local with the library's defaults, so attributes not set below still
    // hold defined values; it must come before the assignments, or it would overwrite them.
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.premultipliedAlpha = EM_FALSE;
    return emscripten_webgl_create_context(selector, &attributes);
}

bool StartWebGL2Canvas(const char* selector, int width, int height) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CreateWebGL2Context(selector, width, height);
    if (context <= 0) {
        Log("web", "no WebGL 2 context on %s (%d)", selector, static_cast<int>(context));
        return false;
    }
    return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void* GetWebGLProcAddress(const char* name) {
    return emscripten_webgl_get_proc_address(name); // WebGL 1 and 2 names alike
}

// clang-format off
// The value's length in bytes, -1 when the key is absent; at most size - 1 bytes are written,
// and a terminating zero.
EM_JS(int, PageQueryValue, (const char* key, char* out, int size), {
    const params = new URLSearchParams(window.location.search);
    const name = UTF8ToString(key);
    if (!params.has(name)) return -1;
    const value = params.get(name);
    stringToUTF8(value, out, size);
    return lengthBytesUTF8(value);
});

// Errors pile up in data-error, one per line, and the box is rewritten from that whole list: after
// "a" and then "b" both hold "a", a line break and "b". Setting textContent keeps markup in a
// message as plain text.
EM_JS(void, ShowDocumentError, (const char* error), {
    const text = UTF8ToString(error);
    const root = document.documentElement;
    root.dataset.error = root.dataset.error ? root.dataset.error + '\n' + text : text;
    // One box, however many errors: they are listed in it.
    let box = document.querySelector('pre.error');
    if (!box) {
        box = document.createElement('pre');
        box.className = 'error';
        document.body.appendChild(box);
    }
    box.textContent = root.dataset.error;
});

// Each call replaces the earlier notes instead of adding to them. The attribute is set even when
// the page has no notes element.
EM_JS(void, ShowDocumentNotes, (const char* notes), {
    const text = UTF8ToString(notes);
    const box = document.getElementById('notes');
    if (box) box.textContent = text;
    document.documentElement.dataset.notes = text;
});

// Until a first swap has set frameStartedAt, the current time stands in for the read time. The
// list stays bounded: the push that makes 20001 entries drops the oldest 10000 and leaves 10001,
// so the costly shift is rare.
EM_JS(void, KeepShowTime, (double seconds), {
    const show = window.vellumShow || (window.vellumShow = { frames: [] });
    show.time = seconds;
    show.at = performance.now();
    show.frames.push([show.at, seconds, Module.frameStartedAt || show.at]);
    if (show.frames.length > 20000) show.frames.splice(0, 10000);
});

EM_JS(void, SetDocumentState, (const char* state), {
    document.documentElement.dataset.state = UTF8ToString(state);
});

EM_JS(void, KeepFigure, (const char* name, double value), {
    const figures = window.vellumFigures || (window.vellumFigures = {});
    const key = UTF8ToString(name);
    if (!figures[key]) figures[key] = [];
    figures[key].push(value);
});

EM_JS(void, MarkDocumentDone, (), {
    document.documentElement.dataset.done = '1';
});
// clang-format on

bool GetPageQuery(const char* key, std::string& value) {
    // Room for 255 bytes and the terminating zero. A 300-byte value still returns true, but cut to
    // fit; the length serves only to tell an absent key from an empty value.
    char text[256];
    const int length = PageQueryValue(key, text, sizeof text);
    if (length < 0) return false;
    value = text; // whole characters only when cut
    return true;
}

void SetPageState(const char* state) {
    SetDocumentState(state);
}

void KeepPageFigure(const char* name, double value) {
    KeepFigure(name, value);
}

void ShowPageError(const std::string& text) {
    Log("web", "%s", text.c_str());
    ShowDocumentError(text.c_str());
}

void ShowPageNotes(const std::string& text) {
    ShowDocumentNotes(text.c_str());
}

// Centiseconds become the seconds that the page's record holds: 1234 gives 12.34.
void KeepPageShowTime(double centiseconds) {
    KeepShowTime(centiseconds / 100);
}

// The error goes onto the page before the done mark, so whoever waits for data-done finds
// data-error already filled in.
void MarkPageDone(const std::string& error) {
    if (!error.empty()) ShowPageError(error);
    MarkDocumentDone();
}
