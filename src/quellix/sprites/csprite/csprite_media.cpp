/*
 * Keeps the one process-wide media pointer, unowned and null until set.
 */
#include "quellix/sprites/csprite/csprite_media.h"

namespace quellix {
namespace {

CspriteMedia* g_media = nullptr;

}  // namespace

void setCspriteMedia(CspriteMedia* media) { g_media = media; }
CspriteMedia* cspriteMedia() { return g_media; }

}  // namespace quellix
