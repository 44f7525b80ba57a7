#include "shell/composition.h"

#include "foundation/log/log.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/application.h"
#include "shell/app_delegate.h"

namespace quellix {

void composeSubsystems() {
    setMessageBoxHook(showDialogJNI);
    CCApplication::setFactory([] { return new myAppDelegate; });
}

}  // namespace quellix
