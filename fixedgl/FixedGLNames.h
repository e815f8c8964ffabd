/* Maps every GL, extension and GLU name the layer covers to its implementation, so that unchanged GL code
   compiled with -include fixedgl/FixedGLNames.h draws through the layer. C and C++ alike.

   What is covered (anything else fails loudly once: a "fixedgl:" log line naming the call and value)

   Call                          Covered values
   ----------------------------  ----------------------------------------------------------------------------
   glBegin                       GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLES,
                                 GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP, GL_POLYGON
   glVertex2f/2fv/3f/3fv/4fv     all
   glColor3f/3fv/4f/4fv          all; set once before glBegin applies to every vertex
   glNormal3fv, glTexCoord2f/2fv/3fv   all (texture coordinates of the active unit)
   gl(Enable|Disable)ClientState GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY
   glVertexPointer, glNormalPointer, glTexCoordPointer   GL_FLOAT
   glColorPointer                GL_FLOAT, GL_UNSIGNED_BYTE
   glDrawArrays                  the glBegin modes
   glDrawElements                the glBegin modes; GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT
   glMatrixMode                  GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE (one stack per unit); 32 deep each
   glLoadIdentity, glPushMatrix, glPopMatrix, glOrtho, glRotatef, glTranslatef   all
   gl(Enable|Disable|IsEnabled)  GL_ALPHA_TEST, GL_BLEND, GL_COLOR_MATERIAL, GL_CULL_FACE, GL_DEPTH_TEST,
                                 GL_DITHER, GL_FOG, GL_LIGHTING, GL_LIGHT0, GL_LINE_SMOOTH, GL_POINT_SMOOTH,
                                 GL_SCISSOR_TEST, GL_STENCIL_TEST (off only), GL_TEXTURE_2D,
                                 GL_TEXTURE_GEN_S/T/R/Q (R and Q off only), GL_RASTERIZER_DISCARD;
                                 glDisable also takes, as the no-op it is here, GL_TEXTURE_1D,
                                 GL_NORMALIZE, GL_LIGHT1 to GL_LIGHT7, GL_LINE_STIPPLE, GL_POLYGON_STIPPLE,
                                 GL_POLYGON_SMOOTH, GL_POLYGON_OFFSET_FILL, GL_COLOR_LOGIC_OP, GL_AUTO_NORMAL
   glPushAttrib                  the groups of GL_ALL_ATTRIB_BITS: current, point, line, polygon, pixel mode,
                                 lighting, fog, depth buffer, stencil buffer, viewport, transform, enable,
                                 colour buffer, hint, texture, scissor (stipple, accum, eval, list hold
                                 nothing here); 16 deep
   glPushClientAttrib            GL_CLIENT_PIXEL_STORE_BIT, GL_CLIENT_VERTEX_ARRAY_BIT; 16 deep
   glShadeModel                  GL_SMOOTH
   glColorMaterial               GL_FRONT, GL_FRONT_AND_BACK x GL_AMBIENT_AND_DIFFUSE, GL_AMBIENT,
                                 GL_DIFFUSE, GL_EMISSION
   lighting                      GL_LIGHT0 with OpenGL's defaults, default material, default light model
   glFogf/glFogi/glFogfv         GL_FOG_MODE (GL_LINEAR, GL_EXP, GL_EXP2), GL_FOG_DENSITY, GL_FOG_START,
                                 GL_FOG_END, GL_FOG_COLOR; the fog distance is |eye z|, per fragment
   glAlphaFunc                   all eight functions
   glBlendFunc                   every factor ES has (all of OpenGL 1.1's)
   glDepthFunc, glDepthMask, glDepthRange, glColorMask, glViewport, glScissor   all
   glPolygonMode                 GL_FRONT_AND_BACK x GL_FILL
   glPointSize                   all; points are squares of that size, smooth ones discs: the pixels whose
                                 centres lie within half the size, fully covered (as the reference
                                 rasteriser draws them); a point whose centre is off the viewport is not
                                 drawn (ES clips points by their centre)
   glLineWidth                   all; width 1 draws ES lines, wider or smooth lines draw as quads placed
                                 by the vertex shader (one instance per segment), the line cut to the
                                 view's sides first as the reference cuts it
   glHint                        all targets, recorded only
   glClear                       GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT
   glClearColor, glClearDepth    all
   glReadBuffer                  GL_BACK
   glReadPixels                  GL_RGBA, GL_BGRA, GL_RGB x GL_UNSIGNED_BYTE, into memory or a pack buffer;
                                 pixel transfer scale and bias applied
   glPixelStorei                 GL_(UN)PACK_ALIGNMENT, _ROW_LENGTH, _SKIP_ROWS, _SKIP_PIXELS
   glPixelTransferf              GL_RED/GREEN/BLUE/ALPHA_SCALE and _BIAS (read-back only)
   glFinish, glFlush             all
   glGenTextures, glDeleteTextures, glBindTexture   GL_TEXTURE_2D
   glTexParameteri               GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER (all filters),
                                 GL_TEXTURE_WRAP_S/T (GL_REPEAT, GL_CLAMP_TO_EDGE; GL_CLAMP is drawn as
                                 GL_CLAMP_TO_EDGE, said once: the border colour does not show)
   glTexImage2D                  GL_TEXTURE_2D; GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA
                                 (or 1 to 4 components, or their 8-bit sized names) x GL_UNSIGNED_BYTE;
                                 border 0
   glCopyTexSubImage2D           GL_TEXTURE_2D
   glTexEnvi                     GL_TEXTURE_ENV_MODE: GL_REPLACE, GL_MODULATE, GL_DECAL, GL_BLEND, GL_ADD,
                                 GL_COMBINE_EXT, GL_COMBINE4_NV; GL_COMBINE_RGB_EXT/_ALPHA_EXT: GL_REPLACE,
                                 GL_MODULATE, GL_ADD, GL_ADD_SIGNED_EXT, GL_INTERPOLATE_EXT (with COMBINE4:
                                 GL_ADD and GL_ADD_SIGNED_EXT of four arguments); GL_SOURCE0..3_RGB/ALPHA:
                                 GL_ZERO, GL_TEXTURE, GL_TEXTUREn_ARB, GL_CONSTANT_EXT, GL_PRIMARY_COLOR_EXT,
                                 GL_PREVIOUS_EXT; GL_OPERAND0..3_RGB/ALPHA: GL_SRC_COLOR,
                                 GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA;
                                 GL_RGB_SCALE_EXT, GL_ALPHA_SCALE: 1, 2, 4
   glTexGeni/glTexGenf           GL_S, GL_T (and GL_R, GL_Q) x GL_TEXTURE_GEN_MODE: GL_OBJECT_LINEAR,
                                 GL_EYE_LINEAR, GL_SPHERE_MAP
   glTexGenfv                    GL_S, GL_T (and GL_R, GL_Q) x GL_OBJECT_PLANE, GL_EYE_PLANE
   glActiveTextureARB            GL_TEXTURE0_ARB to GL_TEXTURE3_ARB (four units)
   glGetError                    the layer's own errors first (stack over/underflow, glBegin misuse, bad
                                 values), then those of ES
   glGetIntegerv                 GL_VIEWPORT, GL_SCISSOR_BOX, GL_MAX_TEXTURE_UNITS_ARB, GL_MAX_TEXTURE_SIZE,
                                 GL_MATRIX_MODE, GL_ACTIVE_TEXTURE_ARB, GL_TEXTURE_BINDING_2D,
                                 GL_NUM_EXTENSIONS
   glGetString, glGetStringi     GL_VENDOR, GL_RENDERER, GL_VERSION ("1.1 ..."), GL_EXTENSIONS:
                                 GL_ARB_multitexture GL_EXT_texture_env_combine GL_NV_texture_env_combine4
                                 GL_EXT_transform_feedback (of which only GL_RASTERIZER_DISCARD)
                                 GL_ARB_vertex_buffer_object (as glBindBuffer says)
   glGenBuffers, glDeleteBuffers, glBindBuffer, glBufferData
                                 GL_PIXEL_PACK_BUFFER, GL_ARRAY_BUFFER (kept in memory; the array pointers
                                 set while one is bound are offsets into it; glDrawArrays of triangles,
                                 strips or fans whose enabled arrays are all floats in one buffer draws
                                 from an ES copy made at the first draw after glBufferData)
   glMapBuffer, glUnmapBuffer    GL_PIXEL_PACK_BUFFER (kept in memory: WebGL cannot map buffers)
   gluPerspective, gluLookAt     all
   gluBuild2DMipmaps             GL_TEXTURE_2D; the glTexImage2D formats x GL_UNSIGNED_BYTE
   gluScaleImage                 the glTexImage2D formats x GL_UNSIGNED_BYTE */
#ifndef PLATFORM_FIXEDGL_FIXEDGLNAMES_H
#define PLATFORM_FIXEDGL_FIXEDGLNAMES_H

#define GL fgl_GL
#define glBegin fgl_glBegin
#define glEnd fgl_glEnd
#define glVertex2f fgl_glVertex2f
#define glVertex2fv fgl_glVertex2fv
#define glVertex3f fgl_glVertex3f
#define glVertex3fv fgl_glVertex3fv
#define glVertex4fv fgl_glVertex4fv
#define glColor3f fgl_glColor3f
#define glColor3fv fgl_glColor3fv
#define glColor4f fgl_glColor4f
#define glColor4fv fgl_glColor4fv
#define glNormal3fv fgl_glNormal3fv
#define glTexCoord2f fgl_glTexCoord2f
#define glTexCoord2fv fgl_glTexCoord2fv
#define glTexCoord3fv fgl_glTexCoord3fv
#define glEnableClientState fgl_glEnableClientState
#define glDisableClientState fgl_glDisableClientState
#define glVertexPointer fgl_glVertexPointer
#define glColorPointer fgl_glColorPointer
#define glNormalPointer fgl_glNormalPointer
#define glTexCoordPointer fgl_glTexCoordPointer
#define glDrawArrays fgl_glDrawArrays
#define glDrawElements fgl_glDrawElements
#define glMatrixMode fgl_glMatrixMode
#define glLoadIdentity fgl_glLoadIdentity
#define glPushMatrix fgl_glPushMatrix
#define glPopMatrix fgl_glPopMatrix
#define glOrtho fgl_glOrtho
#define glRotatef fgl_glRotatef
#define glTranslatef fgl_glTranslatef
#define glEnable fgl_glEnable
#define glDisable fgl_glDisable
#define glIsEnabled fgl_glIsEnabled
#define glPushAttrib fgl_glPushAttrib
#define glPopAttrib fgl_glPopAttrib
#define glPushClientAttrib fgl_glPushClientAttrib
#define glPopClientAttrib fgl_glPopClientAttrib
#define glShadeModel fgl_glShadeModel
#define glColorMaterial fgl_glColorMaterial
#define glFogf fgl_glFogf
#define glFogi fgl_glFogi
#define glFogfv fgl_glFogfv
#define glAlphaFunc fgl_glAlphaFunc
#define glBlendFunc fgl_glBlendFunc
#define glDepthFunc fgl_glDepthFunc
#define glDepthMask fgl_glDepthMask
#define glDepthRange fgl_glDepthRange
#define glColorMask fgl_glColorMask
#define glPolygonMode fgl_glPolygonMode
#define glPointSize fgl_glPointSize
#define glLineWidth fgl_glLineWidth
#define glHint fgl_glHint
#define glViewport fgl_glViewport
#define glScissor fgl_glScissor
#define glClear fgl_glClear
#define glClearColor fgl_glClearColor
#define glClearDepth fgl_glClearDepth
#define glReadBuffer fgl_glReadBuffer
#define glReadPixels fgl_glReadPixels
#define glPixelStorei fgl_glPixelStorei
#define glPixelTransferf fgl_glPixelTransferf
#define glFinish fgl_glFinish
#define glFlush fgl_glFlush
#define glGenTextures fgl_glGenTextures
#define glDeleteTextures fgl_glDeleteTextures
#define glBindTexture fgl_glBindTexture
#define glTexParameteri fgl_glTexParameteri
#define glTexImage2D fgl_glTexImage2D
#define glCopyTexSubImage2D fgl_glCopyTexSubImage2D
#define glTexEnvi fgl_glTexEnvi
#define glTexGeni fgl_glTexGeni
#define glTexGenf fgl_glTexGenf
#define glTexGenfv fgl_glTexGenfv
#define glActiveTextureARB fgl_glActiveTextureARB
#define glGetError fgl_glGetError
#define glGetIntegerv fgl_glGetIntegerv
#define glGetString fgl_glGetString
#define glGetStringi fgl_glGetStringi
#define glGenBuffers fgl_glGenBuffers
#define glDeleteBuffers fgl_glDeleteBuffers
#define glBindBuffer fgl_glBindBuffer
#define glBufferData fgl_glBufferData
#define glMapBuffer fgl_glMapBuffer
#define glUnmapBuffer fgl_glUnmapBuffer
#define gluPerspective fgl_gluPerspective
#define gluLookAt fgl_gluLookAt
#define gluBuild2DMipmaps fgl_gluBuild2DMipmaps
#define gluScaleImage fgl_gluScaleImage

#endif
