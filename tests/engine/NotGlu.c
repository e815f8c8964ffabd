/* A library that loads on every system and is no GLU: the device test hands it over as the GLU. */
int vellum_not_glu = 1;
