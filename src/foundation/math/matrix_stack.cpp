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

const kmMat4& kmGLGetMatrix(kmGLEnum stack) { return g_stacks[stack].top; }

}  // namespace quellix
