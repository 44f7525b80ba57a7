-- The channel's settings. The sample's builder puts the address of its servers in place of @SERVER@.
PlatformTable = {
    common = {
        ditch_name = "sample",
        config_url = "@SERVER@/cgi/index.php",
        plat_url_device_static = "@SERVER@/stat/report.php",
        ticket_url_root = "ticket",
        android_sdk_version = "21",
        login_mode = 0,
        no_film = 0,
        part_pak = 1,
        loading_mode = 0,
        diff_list_version = 2,
    },
}
