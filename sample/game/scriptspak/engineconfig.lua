-- The engine's settings.
ConfigTable = {
    error_printer = 0,
    http_log = 1,
    lua_cmd = 1,
    display_stats = 0,
    fps = 30,
    batch_node = 1,
    pixel_pick_mode = 1,
    ScriptModule = {gc_stepmul = 200, gc_stepdata = 200, gc_frame_time = 5000, gc_collect_time = 30,
                    send_bias = 7, recv_bias = 11},
    ResourceModule = {work_mode = 0},
    LoadingModule = {
        loading_tips_1 = "Releasing files...",
        loading_tips_6 = "Please check the network",
        get_config = "Fetching the configuration...",
        get_version = "Checking the version...",
        down_fies = "Downloading the latest files...",
        enter_game = "Entering the game...",
        in_maintain = "The servers are being maintained",
        file_full = "The disk is full",
    },
}
