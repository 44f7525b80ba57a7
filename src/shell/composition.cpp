#include "shell/composition.h"

#include "quellix/platform/application.h"
#include "shell/app_delegate.h"

namespace quellix {

void composeSubsystems() {
    CCApplication::setFactory([] { return new myAppDelegate; });
}

}  // namespace quellix
