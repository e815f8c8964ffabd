/* The boundary between the demo and the effect libraries it loads at run time (fxplug, vellum): the entry
   points' shapes and exported names, the export macro, and what each side may expect of the other.
   Plain C, so the libraries and the C++ hosts read the same declarations.

   The contract:
   - Loading: a host loads its library by name when the part is constructed, resolves the names below and
     never unloads it. Two hosts that load one name share one library instance and its state.
   - dllinit: called once per library, from the host part's Init (registration order, before any paint),
     with the rendering context current. A host that shares an instance already initialised does not call it.
   - Clearing: the host clears nothing. A library clears colour and depth when it gets a non-zero first
     flag (its part is the first painted in the frame), and never otherwise.
   - GL state: neither side saves anything for the other. The host saves nothing around a call, and no
     library owes it any state back: whatever a library leaves set (fxplug's matrices, dllinit's texture
     state) stays in force for the parts painted after it in the same frame.
   - Playing through unseen: to bring the parts to a time the host may run paints with the rasteriser's
     discard on (PluginDraw.h asks). A library may then leave out its geometry, but it still moves its own
     state on and leaves behind the GL state a drawn paint leaves.
   - Nothing is allocated across the boundary; the library keeps no reference to the host. */
#ifndef PLUGINS_PLUGINABI_H
#define PLUGINS_PLUGINABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Only the entry points leave a library; everything else is built hidden (on Windows nothing leaves a DLL
   unless marked). */
#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define PLUGIN_EXPORT
#endif

/* The names the host resolves. "dllpaintripping" is the outside library's second paint. */
#define PLUGIN_INIT_NAME "dllinit"
#define PLUGIN_SIGNAL_NAME "dllsignal"
#define PLUGIN_PAINT_NAME "dllpaintframe"
#define PLUGIN_PAINT_RIPPING_NAME "dllpaintripping"

/* The first-frame flag: all bits set for the first part painted in the frame, else 0. */
#define PLUGIN_FIRST_IN_FRAME (-1)
#define PLUGIN_NOT_FIRST 0

/* The shapes, written once: the libraries declare their exports with them, the host holds pointers. */
typedef void plugin_init_entry(void);
/* value: the sync event's value, unchanged. */
typedef void plugin_signal_entry(float value);
/* first: the flag above; frameDelta, time: the demo clock in centiseconds, unchanged. */
typedef void plugin_paint_entry(int32_t first, float frameDelta, double time);

typedef plugin_init_entry* plugin_init_fn;
typedef plugin_signal_entry* plugin_signal_fn;
typedef plugin_paint_entry* plugin_paint_fn;

/* Defined by the libraries (dllpaintripping by vellum only); the host never links them, it resolves them. */
PLUGIN_EXPORT plugin_init_entry dllinit;
PLUGIN_EXPORT plugin_signal_entry dllsignal;
PLUGIN_EXPORT plugin_paint_entry dllpaintframe;
PLUGIN_EXPORT plugin_paint_entry dllpaintripping;

#ifdef __cplusplus
}
#endif

#endif
