/* Forced into every musl source this folder compiles: each name those files define becomes ours, so that
   nothing clashes with the system's maths library and the compiler sees no function it knows (it would
   fold sin(constant) with its own correctly rounded value, or pair sin and cos into sincos). A name missed
   here shows as a symbol without the vellum_ prefix (test maths.symbols). */
#ifndef MATHS_MUSLNAMES_H
#define MATHS_MUSLNAMES_H

/* The system's declarations under the system's names, before the renames below would reach into its
   header's own macros. */
#include <math.h>

/* What musl's own build defines for these files. Visibility comes from the target instead. */
#define hidden
#define weak_alias(old, new) extern __typeof(old) new __attribute__((__weak__, __alias__(#old)))

#define sin vellum_sin
#define cos vellum_cos
#define tan vellum_tan
#define asin vellum_asin
#define acos vellum_acos
#define atan vellum_atan
#define atan2 vellum_atan2
#define exp vellum_exp
#define log vellum_log
#define log10 vellum_log10
#define pow vellum_pow
#define sinf vellum_sinf
#define cosf vellum_cosf
#define tanf vellum_tanf
#define asinf vellum_asinf
#define acosf vellum_acosf
#define atanf vellum_atanf
#define atan2f vellum_atan2f
#define expf vellum_expf
#define logf vellum_logf
#define log10f vellum_log10f
#define powf vellum_powf

/* Their helpers and tables; floor and scalbn, exact, too: one C library's fewer to trust. */
#define floor vellum_musl_floor
#define scalbn vellum_musl_scalbn
#define __sin vellum_musl_sin
#define __cos vellum_musl_cos
#define __tan vellum_musl_tan
#define __sindf vellum_musl_sindf
#define __cosdf vellum_musl_cosdf
#define __tandf vellum_musl_tandf
#define __rem_pio2 vellum_musl_rem_pio2
#define __rem_pio2f vellum_musl_rem_pio2f
#define __rem_pio2_large vellum_musl_rem_pio2_large
#define __math_divzero vellum_musl_math_divzero
#define __math_divzerof vellum_musl_math_divzerof
#define __math_invalid vellum_musl_math_invalid
#define __math_invalidf vellum_musl_math_invalidf
#define __math_oflow vellum_musl_math_oflow
#define __math_oflowf vellum_musl_math_oflowf
#define __math_uflow vellum_musl_math_uflow
#define __math_uflowf vellum_musl_math_uflowf
#define __math_xflow vellum_musl_math_xflow
#define __math_xflowf vellum_musl_math_xflowf
#define __exp_data vellum_musl_exp_data
#define __log_data vellum_musl_log_data
#define __pow_log_data vellum_musl_pow_log_data
#define __exp2f_data vellum_musl_exp2f_data
#define __logf_data vellum_musl_logf_data
#define __powf_log2_data vellum_musl_powf_log2_data

/* Declared by musl's header only, some also by the system's with other types. */
#define __sinl vellum_musl_sinl
#define __cosl vellum_musl_cosl
#define __tanl vellum_musl_tanl
#define __rem_pio2l vellum_musl_rem_pio2l
#define __polevll vellum_musl_polevll
#define __p1evll vellum_musl_p1evll
#define __expo2 vellum_musl_expo2
#define __expo2f vellum_musl_expo2f
#define __lgamma_r vellum_musl_lgamma_r
#define __lgammaf_r vellum_musl_lgammaf_r
#define __math_invalidl vellum_musl_math_invalidl

/* Declared under the new names (the system's header declared the old ones): the functions the files call
   one another by. */
#include "maths/Maths.h"
double floor(double x);
double scalbn(double x, int n);

#endif
