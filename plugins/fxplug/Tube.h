/* The swept tube: vector helpers and the sweep of any path and section into two static stores. The
   shape functions of fxplug's own tube live with the state they read, in FxPlug.h. */
#ifndef FXPLUG_TUBE_H
#define FXPLUG_TUBE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vec3 {
    float x, y, z;
} vec3;

typedef void (*tube_path_fn)(float t, vec3* out);
typedef void (*tube_section_fn)(float t, float s, float out[2]);

/* Grid point (ring i, point j) lives at i * b + j; a sweep needs a * b <= TUBE_STORE_SIZE. */
#define TUBE_STORE_SIZE 6400
extern vec3 tube_vertices[TUBE_STORE_SIZE];
extern vec3 tube_normals[TUBE_STORE_SIZE];

void vec_add(vec3* out, const vec3* a, const vec3* b);
void vec_sub(vec3* out, const vec3* a, const vec3* b);
void vec_scale(vec3* out, const vec3* v, float k);
void vec_cross(vec3* out, const vec3* a, const vec3* b);
float vec_dot(const vec3* a, const vec3* b);
float vec_length(const vec3* v);
void vec_normalize(vec3* out, const vec3* v);
void vec_copy(vec3* out, const vec3* v);
void vec_orthonormal(vec3* out, const vec3* a, const vec3* b);

/* Fills the stores with a rings of b points and draws them as 2 (a - 1)(b - 1) triangles. */
void sweep_tube(int32_t a, int32_t b, tube_path_fn path, tube_section_fn section, const vec3* up);
/* The builders without the drawing, so the geometry can be measured on its own. */
int tube_build_vertices(int32_t a, int32_t b, tube_path_fn path, tube_section_fn section, const vec3* up);
void tube_build_normals(int32_t a, int32_t b);

#ifdef __cplusplus
}
#endif

#endif
