#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "resources/packs/path_info.h"
#include "resources/packs/res_load_info.h"
#include "resources/service/loading_items.h"
#include "resources/update/loading_state.h"

namespace quellix {

/// Told the outcome of the start-up update. Called once at most, then freed.
class ILoadFinishListner {
public:
    virtual void batchLoadFinish(bool ok) = 0;
    /// Deletes the listener.
    virtual void Free() = 0;

protected:
    ~ILoadFinishListner() = default;
};

/// The first steps of the start-up update, which the loading manager derives from and drives: the mobile
/// configuration (its request, its answer, its cache and the maintenance report) and the version check (the remote
/// version list, the stale member lists, the difference-list name and the difference list itself, which leaves the
/// files to fetch, sorted, in `m_download_list`). The members are the manager's, named as it names them; its `Stop`
/// resets them. GL thread only: every answer comes through the resource service's delivery.
class UpdateSteps : public CCObject {
public:
    static constexpr const char* kConfigFile = "mobile_config.php";
    static constexpr const char* kCacheFile = "mobile_config.lua";
    static constexpr const char* kShippedCopy = "/platform/mobile_config.lua";
    /// A cached or shipped configuration is read up to this many bytes.
    static constexpr size_t kConfigFileCapacity = 8'191;
    /// Each `MobileTable` text is read up to this many bytes.
    static constexpr size_t kMobileTextCapacity = 511;
    static constexpr size_t kPlatNameCapacity = 15;
    static constexpr int32_t kConfigTimeoutMs = 3'000;
    static constexpr int32_t kFirstRunConfigTimeoutMs = 15'000;
    static constexpr int32_t kVersionListTimeoutMs = 3'000;
    static constexpr int32_t kDiffTimeoutMs = 30'000;
    static constexpr unsigned kUpdateHttpThreads = 5;
    static constexpr unsigned short kVersionListPriority = 65500;
    /// The pack of the version directory, its prefix and its own list, relative to the resource root.
    static constexpr const char* kVersionPack = "version";
    static constexpr const char* kVersionPrefix = "/version/remote";
    static constexpr const char* kVersionList = "version/remote/version.wvf";

    // The configuration step.
    void SendGetConfigFileRequest(ILoadFinishListner* listener, std::string path);
    void OnConfigFinish(unsigned long long id, const ResLoadInfo& info);
    void popUpdateMessage();
    static bool IsK9();
    static bool IsInMaintain();
    static bool IsK9IOSMaintainReport();
    /// GL thread only: the export threads report through the resource service's own report.
    static void K9IOSMaintainReport(std::string ac_type, std::string ac_param);

    // The version check.
    void startBatchLoad(ILoadFinishListner* listener, std::string path);
    void ReSendWVFRequest();
    void OnAsyncLoadVersionFinsh(unsigned long long id, const ResLoadInfo& info);
    void onResWVFLoadFinish(int index, const ResLoadInfo& info);
    void OnDiffNameFinish(unsigned long long id, const ResLoadInfo& info);
    void OnDiffFinish(unsigned long long id, const ResLoadInfo& info);
    bool VersionCheck();
    void SendGetDiffRequest();
    static bool isMustDownload(int priority) { return static_cast<uint32_t>(priority) < 100; }

    /// Which flow is running; see `m_flow`.
    unsigned flow() const { return m_flow; }

    void SetConfigCGI(const std::string& url) { m_config_cgi = url; }
    void SetDiffCgi(const std::string& url) { m_diff_cgi = url; }
    void SetDiffZipFileRoute(const std::string& url) { m_diff_zip_route = url; }

protected:
    // What the manager itself does for these steps.
    /// Reports the outcome of the current state, and stops the flow unless it goes on.
    virtual void LoadingFinsh() = 0;
    /// Registers the game's packs, which reads their version lists again.
    virtual void setWorkConfig() = 0;
    virtual void myBeginWithFileRelease(ILoadFinishListner* listener, std::string path) = 0;
    virtual bool IsChooseFlagExist() = 0;
    /// Creates the loading screen unless it exists.
    virtual void prepareLoadingLayer() = 0;
    /// The application's writable directory, and its cache directory.
    virtual std::string resourceRoot() const = 0;
    virtual std::string cacheDirectory() const = 0;
    /// The build revision, which names the first-run flag file.
    virtual int revision() const = 0;

    std::string revisionFlagPath() const;
    /// Without the server's answer: the cached configuration, else the shipped copy. False when neither can be
    /// read, and on the Vietnamese platforms, which take no stored copy.
    bool readStoredConfig(std::string& text);
    /// `CombinePath(resource root, m_remote_path)`: absolute, like the packs' own paths.
    std::string versionListDestination() const;
    /// The delayed finish: the game starts on the files it has.
    void delayFinish();
    /// A tip text of `m_tips`, empty when it has none.
    const std::string& tip(const std::string& key) const;
    /// A process-memory mark of the performance module.
    static void memoryMark(const char* text);

    /// Takes the listener of the flow; the one held before is freed unless it is the same.
    void holdListener(ILoadFinishListner* listener) {
        if (m_load_finish_listner.get() != listener) m_load_finish_listner.reset(listener);
    }

    FreeingPtr<ILoadFinishListner> m_load_finish_listner;
    std::string m_remote_path;
    unsigned long long m_wvf_request_id = 0;
    unsigned long long m_wvf_resend_request_id = 0;
    uint32_t m_total_size = 0;
    uint32_t m_must_size = 0;
    int m_must_update = 0;
    int m_choose_update = 0;
    std::vector<LoadingFileInfo> m_download_list;
    std::vector<RealPathInfo> m_wvf_list;
    int m_wvf_finish = 0;
    int m_wvf_success = 0;
    int m_remote_version = 0;
    int m_loacal_version = 0;
    std::string m_diff_cgi;
    std::string m_config_cgi;
    std::string m_diff_zip_route;
    std::string m_update_url;
    bool m_deleay_finsh_flag = false;
    uint32_t m_wvf_ticks = 0;
    bool m_wvf_resent = false;
    bool m_wvf_answered = false;
    int m_loading_state = LS_NONE;
    bool m_loading_finish = true;
    bool m_disk_full = false;
    std::map<std::string, std::string> m_tips;
    int m_diff_list_version = 0;
    bool m_loading_success = false;
    /// Counts the flows: an answer to a request of an earlier flow is dropped. The manager's `Stop` adds one.
    unsigned m_flow = 0;

private:
    void sendVersionListRequest(unsigned long long& id);
    /// False when the stored list could not be replaced; the old one is then as it was.
    bool storeVersionList(const ResLoadInfo& info);
    void listDifferences(const std::vector<LoadingFileInfo>& entries);
};

/// `MobileTable[key]` of the scripts' state: a text of at most `kMobileTextCapacity` bytes, empty unless it is one.
std::string mobileTableText(const char* key);
/// A number, saturated to an int; 0 unless it is one.
int mobileTableNumber(const char* key);

enum class MobileConfigRun {
    /// It did not load or run; the reason is in the error text.
    Failed,
    /// It ran and left no `MobileTable`.
    NoTable,
    Defined,
};

/// Runs a configuration answer in a state of its own, as source text only, with no library or global in reach and
/// for a bounded time, and copies the plain data (texts, numbers, booleans and tables of them) of the `MobileTable`
/// it defines into the global `MobileTable` of `L`. Unless it defines one, `MobileTable` of `L` stays as it was.
MobileConfigRun runMobileConfig(lua_State* L, std::string_view chunk, std::string& error);

}  // namespace quellix
