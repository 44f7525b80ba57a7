/*
 * Checks how myCCCamera turns eye, centre and pan into a look-at matrix and how its zoom reaches
 * the kmGL stacks. A large enough change marks the camera dirty until getLookupMat rebuilds the
 * matrix, and begin applies matrix and zoom for the drawing that end closes. The stacks are
 * global, so the tests that use them load a known projection first and leave modelview mode
 * selected.
 */
#include "quellix/scene/camera.h"

#include <gmock/gmock.h>

#include <utility>

#include "foundation/math/matrix_stack.h"

namespace quellix {
namespace {

TEST(Camera, StartsAtIdentityAndSnapsItsPanToWholePixels) {
    myCCCamera camera;
    EXPECT_FALSE(camera.isDirty());
    EXPECT_EQ(camera.getLookupMat(), kmMat4());

    camera.setOffset(CCPoint(0.0005f, 0));
    EXPECT_FALSE(camera.isDirty());
    camera.setOffset(CCPoint(0.5f, 0));
    EXPECT_TRUE(camera.isDirty());
    camera.setEyeXYZ(0, 0, 1);
    // The pan of 0.5 is rounded up to 1 and added to the x of both eye and centre.
    EXPECT_EQ(camera.getLookupMat(), kmMat4LookAt({1, 0, 1}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(camera.isDirty());

    struct Case {
        float eyeX, usedX;
    };
    // Coordinates round up to whole pixels unless they lie just above one: 10.00005 becomes 10,
    // while 10.2 becomes 11.
    for (const Case c : {Case{10.00005f, 10}, Case{10.2f, 11}}) {
        myCCCamera moved;
        moved.setEyeXYZ(c.eyeX, 0, 1);
        moved.setCenterXYZ(c.eyeX, 0, 0);
        EXPECT_EQ(moved.getLookupMat(), kmMat4LookAt({c.usedX, 0, 1}, {c.usedX, 0, 0}, {0, 1, 0})) << c.eyeX;
    }
}

TEST(Camera, ZoomScalesTheProjectionBetweenBeginAndEnd) {
    const kmMat4 projection = kmMat4OrthographicProjection(-480, 480, -320, 320, -1024, 1024);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(projection);
    kmGLMatrixMode(KM_GL_MODELVIEW);

    struct Case {
        float zoom;
        kmMat4 projectionInside;
        kmMat4 modelView;
    };
    const kmMat4 half = kmMat4Scaling({0.5f, 0.5f, 0.5f});
    // A zoom of 1.0005 counts as 1 and changes neither matrix; a zoom of 2 scales both by one
    // half.
    for (const Case& c : {Case{1.0005f, projection, kmMat4()}, Case{2, projection * half, half}}) {
        myCCCamera camera;
        camera.setScale(c.zoom);
        kmGLPushMatrix();
        camera.begin();
        EXPECT_EQ(kmGLGetMatrix(KM_GL_PROJECTION), c.projectionInside) << c.zoom;
        EXPECT_EQ(kmGLGetMatrix(KM_GL_MODELVIEW), c.modelView) << c.zoom;
        camera.end();
        kmGLPopMatrix();
        EXPECT_EQ(kmGLGetMatrix(KM_GL_PROJECTION), projection) << c.zoom;
    }
}

TEST(Camera, EndPopsWhatItsBeginPushedWhenTheZoomChangedBetweenThem) {
    const kmMat4 below = kmMat4OrthographicProjection(-1, 1, -1, 1, -1, 1);
    const kmMat4 projection = kmMat4OrthographicProjection(-480, 480, -320, 320, -1024, 1024);
    // If end went by the zoom it finds, going from 2 to 1 would leave a projection behind, and
    // going from 1 to 2 would pop one that the camera never pushed.
    for (const auto& [atBegin, atEnd] : {std::pair{2.0f, 1.0f}, std::pair{1.0f, 2.0f}}) {
        // A projection pushed by someone else lies below the one the camera draws with.
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(below);
        kmGLPushMatrix();
        kmGLLoadMatrix(projection);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        myCCCamera camera;
        camera.setScale(atBegin);
        for (int frame = 0; frame < 3; ++frame) {
            camera.begin();
            camera.setScale(atEnd);
            camera.end();
            camera.setScale(atBegin);
            EXPECT_EQ(kmGLGetMatrix(KM_GL_PROJECTION), projection) << atBegin << " to " << atEnd << ", " << frame;
        }
        camera.end();  // one more than it began: nothing of anyone else's is popped
        EXPECT_EQ(kmGLGetMatrix(KM_GL_PROJECTION), projection);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPopMatrix();
        EXPECT_EQ(kmGLGetMatrix(KM_GL_PROJECTION), below) << "the stack kept its depth";
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
}

}  // namespace
}  // namespace quellix
