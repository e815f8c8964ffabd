/* What a library may ask of the context it paints into. Plain C, header only: each library carries its
   own copy. */
#ifndef PLUGINS_PLUGINDRAW_H
#define PLUGINS_PLUGINDRAW_H

#include <GL/gl.h>
#include <stdlib.h>
#include <string.h>

#ifndef GL_RASTERIZER_DISCARD
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

/* True when nothing drawn now can reach a pixel: the host is playing frames through unseen (its
   fast-forward turns the rasteriser's discard on). A paint may then leave out its geometry, as long as it
   leaves behind the state a drawn paint would. Only contexts that know the switch are asked, so older ones
   raise no GL error. */
static inline int plugin_drawing_discarded(void) {
    static int known = -1;
    if (known < 0) {
        const char* version = (const char*)glGetString(GL_VERSION);
        if (!version) return 0; /* no context yet: ask again next time */
        const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
        known = atoi(version) >= 3 || (extensions && strstr(extensions, "GL_EXT_transform_feedback"));
    }
    return known && glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
}

#endif
