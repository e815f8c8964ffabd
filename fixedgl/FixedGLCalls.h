// Every call the layer covers, once: FGL_CALL(result, GL name, parameters, arguments). Included with
// FGL_CALL defined by the includer (declarations, the name table); keep it in step with FixedGLNames.h.
// No include guard: it is meant to be expanded more than once.

// Immediate mode and the current vertex
FGL_CALL(void, glBegin, (GLenum mode), (mode))
FGL_CALL(void, glEnd, (void), ())
FGL_CALL(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))
FGL_CALL(void, glVertex2fv, (const GLfloat* v), (v))
FGL_CALL(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
FGL_CALL(void, glVertex3fv, (const GLfloat* v), (v))
FGL_CALL(void, glVertex4fv, (const GLfloat* v), (v))
FGL_CALL(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
FGL_CALL(void, glColor3fv, (const GLfloat* v), (v))
FGL_CALL(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
FGL_CALL(void, glColor4fv, (const GLfloat* v), (v))
FGL_CALL(void, glNormal3fv, (const GLfloat* v), (v))
FGL_CALL(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
FGL_CALL(void, glTexCoord2fv, (const GLfloat* v), (v))
FGL_CALL(void, glTexCoord3fv, (const GLfloat* v), (v))

// Client arrays
FGL_CALL(void, glEnableClientState, (GLenum array), (array))
FGL_CALL(void, glDisableClientState, (GLenum array), (array))
FGL_CALL(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
         (size, type, stride, pointer))
FGL_CALL(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
         (size, type, stride, pointer))
FGL_CALL(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), (type, stride, pointer))
FGL_CALL(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
         (size, type, stride, pointer))
FGL_CALL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
FGL_CALL(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices),
         (mode, count, type, indices))

// Matrices
FGL_CALL(void, glMatrixMode, (GLenum mode), (mode))
FGL_CALL(void, glLoadIdentity, (void), ())
FGL_CALL(void, glPushMatrix, (void), ())
FGL_CALL(void, glPopMatrix, (void), ())
FGL_CALL(void, glOrtho,
         (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal),
         (left, right, bottom, top, nearVal, farVal))
FGL_CALL(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
FGL_CALL(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))

// Switches and fragment state
FGL_CALL(void, glEnable, (GLenum cap), (cap))
FGL_CALL(void, glDisable, (GLenum cap), (cap))
FGL_CALL(GLboolean, glIsEnabled, (GLenum cap), (cap))
FGL_CALL(void, glPushAttrib, (GLbitfield mask), (mask))
FGL_CALL(void, glPopAttrib, (void), ())
FGL_CALL(void, glPushClientAttrib, (GLbitfield mask), (mask))
FGL_CALL(void, glPopClientAttrib, (void), ())
FGL_CALL(void, glShadeModel, (GLenum mode), (mode))
FGL_CALL(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
FGL_CALL(void, glFogf, (GLenum pname, GLfloat param), (pname, param))
FGL_CALL(void, glFogi, (GLenum pname, GLint param), (pname, param))
FGL_CALL(void, glFogfv, (GLenum pname, const GLfloat* params), (pname, params))
FGL_CALL(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
FGL_CALL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
FGL_CALL(void, glDepthFunc, (GLenum func), (func))
FGL_CALL(void, glDepthMask, (GLboolean flag), (flag))
FGL_CALL(void, glDepthRange, (GLclampd nearVal, GLclampd farVal), (nearVal, farVal))
FGL_CALL(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
FGL_CALL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
FGL_CALL(void, glPointSize, (GLfloat size), (size))
FGL_CALL(void, glLineWidth, (GLfloat width), (width))
FGL_CALL(void, glHint, (GLenum target, GLenum mode), (target, mode))
FGL_CALL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
FGL_CALL(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// Buffers of the frame
FGL_CALL(void, glClear, (GLbitfield mask), (mask))
FGL_CALL(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
FGL_CALL(void, glClearDepth, (GLclampd depth), (depth))
FGL_CALL(void, glReadBuffer, (GLenum mode), (mode))
FGL_CALL(void, glReadPixels,
         (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels),
         (x, y, width, height, format, type, pixels))
FGL_CALL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
FGL_CALL(void, glPixelTransferf, (GLenum pname, GLfloat param), (pname, param))
FGL_CALL(void, glFinish, (void), ())
FGL_CALL(void, glFlush, (void), ())

// Textures
FGL_CALL(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
FGL_CALL(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
FGL_CALL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
FGL_CALL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
FGL_CALL(void, glTexImage2D,
         (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
          GLenum format, GLenum type, const GLvoid* pixels),
         (target, level, internalFormat, width, height, border, format, type, pixels))
FGL_CALL(void, glCopyTexSubImage2D,
         (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
          GLsizei height),
         (target, level, xoffset, yoffset, x, y, width, height))
FGL_CALL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
FGL_CALL(void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))
FGL_CALL(void, glTexGenf, (GLenum coord, GLenum pname, GLfloat param), (coord, pname, param))
FGL_CALL(void, glTexGenfv, (GLenum coord, GLenum pname, const GLfloat* params), (coord, pname, params))
FGL_CALL(void, glActiveTextureARB, (GLenum texture), (texture))

// Queries
FGL_CALL(GLenum, glGetError, (void), ())
FGL_CALL(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
FGL_CALL(const GLubyte*, glGetString, (GLenum name), (name))
FGL_CALL(const GLubyte*, glGetStringi, (GLenum name, GLuint index), (name, index))

// Pixel pack buffers (read-back only)
FGL_CALL(void, glGenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))
FGL_CALL(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))
FGL_CALL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
FGL_CALL(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
         (target, size, data, usage))
FGL_CALL(void*, glMapBuffer, (GLenum target, GLenum access), (target, access))
FGL_CALL(GLboolean, glUnmapBuffer, (GLenum target), (target))

// GLU
FGL_CALL(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),
         (fovy, aspect, zNear, zFar))
FGL_CALL(void, gluLookAt,
         (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
          GLdouble upX, GLdouble upY, GLdouble upZ),
         (eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ))
FGL_CALL(GLint, gluBuild2DMipmaps,
         (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
          const void* data),
         (target, internalFormat, width, height, format, type, data))
FGL_CALL(GLint, gluScaleImage,
         (GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn, GLsizei wOut,
          GLsizei hOut, GLenum typeOut, GLvoid* dataOut),
         (format, wIn, hIn, typeIn, dataIn, wOut, hOut, typeOut, dataOut))
