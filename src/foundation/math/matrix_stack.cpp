#include "foundation/math/matrix_stack.h"

#include <vector>

namespace quellix {
namespace {

struct MatrixStack {
    kmMat4 top;
    std::vector<kmMat4> below;
};

constinit MatrixStack g_stacks[2];
constinit MatrixStack* g_current = &g_stacks[KM_GL_MODELVIEW];

}  // namespace

void kmGLMatrixMode(kmGLEnum stack) { g_current = &g_stacks[stack]; }

void kmGLPushMatrix() { g_current->below.push_back(g_current->top); }

void kmGLPopMatrix() {
    if (g_current->below.empty()) return;
    g_current->top = g_current->below.back();
    g_current->below.pop_back();
}

void kmGLLoadIdentity() { g_current->top = {}; }

void kmGLLoadMatrix(const kmMat4& matrix) { g_current->top = matrix; }

void kmGLMultMatrix(const kmMat4& matrix) { g_current->top = g_current->top * matrix; }

void kmGLMultAffine(const CCAffineTransform& transform, float z) {
    // Columns of the top times the columns (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0) and (tx, ty, z, 1), summed in
    // the order of the full product; the third column stays. Read into locals first: the top may not alias them.
    const CCAffineTransform t = transform;
    kmMat4& top = g_current->top;
    float x[4], y[4], depth[4], w[4];
    for (int row = 0; row < 4; ++row) {
        x[row] = top.mat[row];
        y[row] = top.mat[4 + row];
        depth[row] = top.mat[8 + row];
        w[row] = top.mat[12 + row];
    }
    for (int row = 0; row < 4; ++row) {
        top.mat[row] = x[row] * t.a + y[row] * t.b;
        top.mat[4 + row] = x[row] * t.c + y[row] * t.d;
        top.mat[12 + row] = x[row] * t.tx + y[row] * t.ty + depth[row] * z + w[row];
    }
}

const kmMat4& kmGLGetMatrix(kmGLEnum stack) { return g_stacks[stack].top; }

}  // namespace quellix
