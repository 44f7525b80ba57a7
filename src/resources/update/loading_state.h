#pragma once

namespace quellix {

/// The states of the start-up update. The numbers are fixed: they are compared in ranges, logged and shown in tips.
enum LoadingState : int {
    LS_NONE = 0,
    LS_FILE_RELEASE = 110,
    LS_GET_CONFIG = 120,
    LS_CONFIG_FAIL = 122,
    LS_FORCE_UPDATE = 123,
    LS_CONFIG_ERROR = 124,
    LS_DOWNLOAD_CANCEL = 125,
    LS_IN_MAINTAIN = 126,
    LS_GET_VERSION = 130,
    LS_LOAD_VERSION_LISTS = 131,
    LS_VERSION_FAIL = 132,
    LS_GET_DIFF_NAME = 140,
    LS_WVF_FAIL = 141,
    LS_GET_DIFF_LIST = 161,
    LS_DOWNLOAD_MUST = 180,
    LS_DELAY_FINISH = 190,
    LS_MUST_LOADIN_SUCCESS = 200,
    LS_LOADING_CHOOSE_FAIL = 202,
    LS_LOADING_SUCCESS = 210,
};

/// The loading screen's units, shared with the tips: "MB" for sizes and "KB" for the speed. Both become a single
/// blank while the servers are in maintenance mode 2. GL thread only.
struct LoadingUnits {
    static inline const char* size = "MB";
    static inline const char* speed = "KB";
};

}  // namespace quellix
