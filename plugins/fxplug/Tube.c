/* The swept tube: rings placed along a path in a frame that follows the path's direction, and normals
   from the adjoining quads. Knows nothing of the effect that supplies the path and section. */
#include "plugins/fxplug/Tube.h"

#include <GL/gl.h>
#include <math.h>

vec3 tube_vertices[TUBE_STORE_SIZE];
vec3 tube_normals[TUBE_STORE_SIZE];

/* ---- vector operations (out may alias an input) ---- */

void vec_add(vec3* out, const vec3* a, const vec3* b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
}

void vec_sub(vec3* out, const vec3* a, const vec3* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
}

void vec_scale(vec3* out, const vec3* v, float k) {
    out->x = v->x * k;
    out->y = v->y * k;
    out->z = v->z * k;
}

void vec_cross(vec3* out, const vec3* a, const vec3* b) {
    vec3 r;
    r.x = a->y * b->z - a->z * b->y;
    r.y = a->z * b->x - a->x * b->z;
    r.z = a->x * b->y - a->y * b->x;
    *out = r;
}

float vec_dot(const vec3* a, const vec3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

float vec_length(const vec3* v) {
    return sqrtf(vec_dot(v, v));
}

void vec_normalize(vec3* out, const vec3* v) {
    float length = vec_length(v);
    /* The first sweep step measures the first path point against the origin, which can coincide:
       a zero vector stays zero instead of turning into NaNs. */
    if (length == 0.0f) {
        out->x = out->y = out->z = 0.0f;
        return;
    }
    vec_scale(out, v, (float)(1.0 / length));
}

void vec_copy(vec3* out, const vec3* v) {
    *out = *v;
}

void vec_orthonormal(vec3* out, const vec3* a, const vec3* b) {
    vec3 along;
    vec_scale(&along, a, vec_dot(a, b));
    vec_sub(out, b, &along);
    vec_normalize(out, out);
}

/* ---- the sweep ---- */

static int tube_grid_fits(int32_t a, int32_t b) {
    /* Two rings of two points at least (the parameters divide by a - 1 and b - 1), and the stores' size. */
    return a >= 2 && b >= 2 && (int64_t)a * b <= TUBE_STORE_SIZE;
}

int tube_build_vertices(int32_t a, int32_t b, tube_path_fn path, tube_section_fn section, const vec3* up) {
    if (!tube_grid_fits(a, b)) return 0;
    vec3 upn, prev = {0.0f, 0.0f, 0.0f}, cur, forward, normal, binormal;
    vec_normalize(&upn, up);
    const float rings = (float)(a - 1), points = (float)(b - 1);
    /* One step past the last ring: it only gives the last ring its direction. */
    for (int32_t i = 0; i <= a; ++i) {
        path((float)i / rings, &cur);
        vec_sub(&forward, &cur, &prev);
        vec_normalize(&forward, &forward);
        vec_orthonormal(&normal, &forward, &upn);
        vec_cross(&binormal, &forward, &normal);
        if (i > 0) {
            const int32_t ring = i - 1;
            for (int32_t j = 0; j < b; ++j) {
                float uv[2];
                vec3 side, vertex;
                section((float)ring / rings, (float)j / points, uv);
                vec_scale(&side, &binormal, uv[0]);
                vec_add(&vertex, &prev, &side);
                vec_scale(&side, &normal, uv[1]);
                vec_add(&vertex, &vertex, &side);
                tube_vertices[ring * b + j] = vertex;
            }
        }
        prev = cur;
    }
    return 1;
}

static void tube_add_corner(vec3* sum, const vec3* v, const vec3* p, const vec3* q) {
    vec3 dp, dq, c;
    vec_sub(&dp, v, p);
    vec_sub(&dq, v, q);
    vec_cross(&c, &dp, &dq);
    vec_add(sum, sum, &c);
}

void tube_build_normals(int32_t a, int32_t b) {
    if (!tube_grid_fits(a, b)) return;
    const vec3* g = tube_vertices;
    for (int32_t i = 0; i < a; ++i) {
        for (int32_t j = 0; j < b; ++j) {
            const int32_t k = i * b + j;
            const vec3* v = &g[k];
            vec3 sum = {0.0f, 0.0f, 0.0f};
            /* Every adjoining quad corner, each cross product oriented outwards. */
            if (i > 0 && j > 0) tube_add_corner(&sum, v, &g[k - b], &g[k - 1]);
            if (i > 0 && j < b - 1) tube_add_corner(&sum, v, &g[k + 1], &g[k - b]);
            if (i < a - 1 && j > 0) tube_add_corner(&sum, v, &g[k - 1], &g[k + b]);
            if (i < a - 1 && j < b - 1) tube_add_corner(&sum, v, &g[k + b], &g[k + 1]);
            vec_normalize(&tube_normals[k], &sum);
        }
    }
}

static void tube_corner(int32_t k) {
    glNormal3fv(&tube_normals[k].x);
    glVertex3fv(&tube_vertices[k].x);
}

void sweep_tube(int32_t a, int32_t b, tube_path_fn path, tube_section_fn section, const vec3* up) {
    if (!tube_build_vertices(a, b, path, section, up)) return;
    tube_build_normals(a, b);
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < a - 1; ++i) {
        for (int32_t j = 0; j < b - 1; ++j) {
            const int32_t k = i * b + j;
            /* Counter-clockwise seen from outside. */
            tube_corner(k);
            tube_corner(k + b);
            tube_corner(k + 1);
            tube_corner(k + b);
            tube_corner(k + b + 1);
            tube_corner(k + 1);
        }
    }
    glEnd();
}
