/* The show's maths: one implementation on every system (musl's, built from its source with the rest), so
   that Linux, Windows and the browser compute the same numbers and draw the same pictures. The system's
   sin, pow, ... differ from one C library to the next in the last bit. Plain C: the plug-ins link it too.
   Functions IEEE 754 rounds exactly (sqrt, floor, fabs, fmod, fmin, lround, ...) stay the system's. */
#ifndef MATHS_MATHS_H
#define MATHS_MATHS_H

#ifdef __cplusplus
extern "C" {
#endif

double vellum_sin(double x);
double vellum_cos(double x);
double vellum_tan(double x);
double vellum_asin(double x);
double vellum_acos(double x);
double vellum_atan(double x);
double vellum_atan2(double y, double x);
double vellum_exp(double x);
double vellum_log(double x);
double vellum_log10(double x);
double vellum_pow(double x, double y);

float vellum_sinf(float x);
float vellum_cosf(float x);
float vellum_tanf(float x);
float vellum_asinf(float x);
float vellum_acosf(float x);
float vellum_atanf(float x);
float vellum_atan2f(float y, float x);
float vellum_expf(float x);
float vellum_logf(float x);
float vellum_log10f(float x);
float vellum_powf(float x, float y);

#ifdef __cplusplus
}
#endif

#endif
