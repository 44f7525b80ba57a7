#include "foundation/math/matrix_stack.h"

#include <cstring>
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
    // the order of the full product, four rows at a time; the third column stays. Read into locals first: the top
    // may not alias them.
    const CCAffineTransform t = transform;
    kmMat4& top = g_current->top;
    FloatLanes column[4];
    std::memcpy(column, top.mat, sizeof column);
    const auto lanes = [](float v) { return FloatLanes{v, v, v, v}; };
    const FloatLanes x = column[0] * lanes(t.a) + column[1] * lanes(t.b);
    const FloatLanes y = column[0] * lanes(t.c) + column[1] * lanes(t.d);
    const FloatLanes w = column[0] * lanes(t.tx) + column[1] * lanes(t.ty) + column[2] * lanes(z) + column[3];
    std::memcpy(&top.mat[0], &x, sizeof x);
    std::memcpy(&top.mat[4], &y, sizeof y);
    std::memcpy(&top.mat[12], &w, sizeof w);
}

const kmMat4& kmGLGetMatrix(kmGLEnum stack) { return g_stacks[stack].top; }

}  // namespace quellix
