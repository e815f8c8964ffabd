// The page around the browser build's canvas: its WebGL 2 context, the query string, and the marks the
// browser tests wait for. Only the web build compiles this folder.
#pragma once

#include <cstdint>
#include <string>

// Makes a WebGL 2 context on the canvas `selector` ("#canvas") of width x height pixels current: no
// antialiasing (the native pictures have none) and no alpha (the canvas shows its RGB as drawn, as a
// window does, instead of being blended with the page). False, said in the log, when the browser has none.
bool StartWebGL2Canvas(const char* selector, int width, int height);
// The same context, made but not current: its handle, or 0 or less when the browser has none.
intptr_t CreateWebGL2Context(const char* selector, int width, int height);
// An ES 3.0 entry point of the current WebGL 2 context by its GL name, for FixedGLInit.
void* GetWebGLProcAddress(const char* name);
// The value of `key` in the page's query string ("?time=1500&x" gives "1500" for "time", "" for "x"),
// decoded; false when the key is absent.
bool GetPageQuery(const char* key, std::string& value);
// Sets the page's state (the data-state attribute of <html>: "playing", "ended"), which the page shows.
void SetPageState(const char* state);
// Adds a figure to the page's list of them (window.vellumFigures[name]), for measurements.
void KeepPageFigure(const char* name, double value);
// Shows an error on the page (a <pre class="error"> and the data-error attribute of <html>) and in the log.
void ShowPageError(const std::string& text);
// Shows a note that does not stop the show (the script's lint errors) in the page's <pre id="notes"> and its
// data-notes attribute.
void ShowPageNotes(const std::string& text);
// Keeps the time (centiseconds) of the frame being handed over to be shown, with the page's clock
// (window.vellumShow: { time, at, frames: [[at ms, time s, read ms]...] }, read: when the loop took the time,
// just after the previous frame's swap), so that a test can hold the picture against the sound.
void KeepPageShowTime(double centiseconds);
// Marks the page done (the data-done attribute of <html>) for whoever waits for it; a non-empty error also
// goes into data-error and the page's text.
void MarkPageDone(const std::string& error);

// The libraries linked into the page, by library name (matched without regard to case, as library files
// are found): the program that links them defines the table.
struct TLinkedSymbol {
    const char* Name; // nullptr ends a library's list
    void* Address;
};
struct TLinkedLibrary {
    const char* Name;
    const TLinkedSymbol* Symbols;
};
extern const TLinkedLibrary kLinkedLibraries[];
extern const int kLinkedLibraryCount;
