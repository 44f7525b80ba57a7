#include "shell/app_delegate.h"

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/platform/android/services/location_service.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/scene/scene.h"

namespace quellix {

bool myAppDelegate::applicationDidFinishLaunching() {
    myCCDirector* director = myCCDirector::sharedDirector();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    if (files->getWritablePath().empty()) files->setWritablePath(getResourceRootPath());
    CCOpenLog(director->getLogModule(), files->getWritablePath());
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->runWithScene(myCCScene::create());
    return true;
}

void myAppDelegate::applicationDidEnterBackground() { myCCDirector::sharedDirector()->stopAnimation(); }

void myAppDelegate::applicationWillEnterForeground() { myCCDirector::sharedDirector()->startAnimation(); }

void myAppDelegate::myframeUpdate() { LocationService::update(); }

}  // namespace quellix
