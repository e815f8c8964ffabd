/* For a C library without <features.h> (mingw-w64's): musl's table headers include it for their
   attributes, which MuslNames.h gives. */
