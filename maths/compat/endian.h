/* For a C library without <endian.h> (mingw-w64's): the byte order musl's maths header asks for. */
#ifndef MATHS_COMPAT_ENDIAN_H
#define MATHS_COMPAT_ENDIAN_H
#define __LITTLE_ENDIAN __ORDER_LITTLE_ENDIAN__
#define __BIG_ENDIAN __ORDER_BIG_ENDIAN__
#define __BYTE_ORDER __BYTE_ORDER__
#endif
