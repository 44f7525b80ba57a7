#pragma once

#include "foundation/geometry/affine_transform.h"
#include "foundation/math/matrix.h"

// The model-view and projection stacks that GLES 2.0 lacks. GL thread only.

namespace quellix {

enum kmGLEnum { KM_GL_MODELVIEW, KM_GL_PROJECTION };

/// Chooses the stack that the calls without a stack argument work on; at first the model-view.
void kmGLMatrixMode(kmGLEnum stack);
void kmGLPushMatrix();
/// The bottom matrix stays.
void kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4& matrix);
/// `matrix` applies before what the stack's top already does.
void kmGLMultMatrix(const kmMat4& matrix);
/// The same for the 4 x 4 form of `transform` with `z` as its depth translation, without the products of its zeros.
void kmGLMultAffine(const CCAffineTransform& transform, float z);
/// Valid until the stack is next changed.
const kmMat4& kmGLGetMatrix(kmGLEnum stack);

/// Pushes the current stack for as long as it lives.
class MatrixScope {
public:
    MatrixScope() { kmGLPushMatrix(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
    ~MatrixScope() { kmGLPopMatrix(); }
};

}  // namespace quellix
