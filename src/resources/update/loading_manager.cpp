/*
 * Drives the start-up update as a state machine that is ticked by the scheduler. `Start` schedules
 * `update`, which by `m_loading_state` copies files out of the package, waits for the
 * configuration and version lists, or downloads the difference, must files ahead of the finish and
 * optional ones after it. Outcomes go through `LoadingFinsh`, which shows the text, tells the held
 * listener and, except after the must files, calls `Stop`. Answers of requests come back through
 * listeners that carry the flow number; `Stop` raises that number, so late answers are dropped.
 * The work mode decides how each pack is registered with the resource service.
 */
#include "resources/update/loading_manager.h"

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <utility>

#include "effects/particles/particle_data_manager.h"
#include "foundation/io/file_system.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "foundation/text/strings.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/application.h"
#include "quellix/platform/audio_engine.h"
#include "quellix/platform/file_utils.h"
#include "quellix/scene/layer.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/path_tool.h"
#include "resources/packs/version_file_pack.h"
#include "resources/packs/version_list.h"
#include "resources/service/res_service.h"
#include "resources/update/update_listeners.h"
#include "shell/lua/lua_engine.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {
namespace {

// Read when `GetLoadingScreen` has no screen yet, so a factory set later has no effect on a screen
// that already exists; `Stop` drops the screen, and the next request asks the factory again.
myCCLoadingManager::ScreenFactory g_screenFactory;

/// The platform layer hears of the outcome through the timing of this call, not its text.
constexpr int kOutcomeCall = 9988;
// Relative to the resource root. The same path is among the prefixes of the audio pack, so the two
// have to change together.
constexpr const char* kLoadingMusic = "res/loading_music.xx";

/// The packs of the work modes: their prefixes, and the kind each mode gives them.
struct PackRow {
    // Besides naming the pack for the service, it gives the file names in `alignCopiedVersions`:
    // "ulua" leads to `pack/databrief/ulua.data` and to the package's list `ulua.wvf`.
    const char* name;
    // Separated by `|`, each with a leading slash, which `packageFilesOf` cuts off.
    const char* prefixes;
    /// The kind in modes 1, 2 and 3: 1 loose development files, 2 raw packs, 3 SQLite packs.
    std::array<int, 3> kinds;
};
constexpr PackRow kMain{"main", "/assets/media|/assets/mediaext|/assets/audio|/map|", {1, 2, 3}};
constexpr PackRow kUi{"ui", "/assets/default|/assets/uidata|/assets/ui|", {1, 2, 3}};
constexpr PackRow kUlua{"ulua", "/scriptspak", {2, 2, 2}};
constexpr PackRow kAudio{"audio", "/platform|/res/audio|/res/loading_music.xx|/%tmp%", {1, 2, 2}};
constexpr PackRow kRes{"res", "/res/loading|/res/film|/res/effect", {1, 2, 3}};
/// The version lists themselves, registered once the remote list is in.
constexpr PackRow kVersionDirectory{"version", "/version/remote", {2, 2, 2}};
// Has to match the raw case in `registerPack`, because `alignCopiedVersions` uses it to pick the
// packs whose versions it corrects.
constexpr int kRawKind = 2;

// The mode counts from 1 and the array from 0, hence the subtraction: the ui pack in mode 3 reads
// `kinds[2]`, which is 3, and becomes a SQLite pack. A mode outside 1 to 3 registers nothing,
// which also keeps the index within the array.
void registerPack(const PackRow& pack, int mode) {
    if (mode < 1 || mode > 3) return;
    myResService* service = myResService::sharedResService();
    switch (pack.kinds[static_cast<size_t>(mode - 1)]) {
    case 1: service->AddDevelopFilePack(pack.prefixes, pack.name); break;
    case 2: service->AddRawFilePack(pack.prefixes, pack.name); break;
    default: service->AddSqliteFilePack(pack.prefixes, pack.name); break;
    }
}

/// The package's files that a pack's prefix names: the file itself, or those below the directory.
std::vector<std::string> packageFilesOf(const std::string& prefix) {
    CCFileUtils* package = CCFileUtils::sharedFileUtils();
    // Package names have no leading slash: `/scriptspak` becomes `scriptspak`, and with no file of
    // that name the search goes on below `scriptspak/`. The prefix must not be empty, or `substr`
    // throws.
    const std::string asset = prefix.substr(1);
    // The exact name is tried first because a prefix may name a single file, such as the loading
    // music.
    if (package->packageHolds(asset)) return {asset};
    return package->packageFiles(asset + "/");
}

/// A raw pack keeps the versions of its loose files in a database of its own, which a package need not ship. When a
/// first run copies the package's files over those of an earlier one (an earlier build's, patched), the rows would
/// go on naming the files that were there before: each row of a file copied out takes the version that the
/// package's own list gives the file (0 when it gives none), so that the update fetches what the copy made stale.
void alignCopiedVersions(const std::string& root, int mode) {
    if (mode < 1 || mode > 3) return;
    CCFileUtils* package = CCFileUtils::sharedFileUtils();
    // These packs are raw in mode 3. The kind is still looked up for the current mode below, as
    // the audio pack consists of loose files in mode 1.
    for (const PackRow* pack : {&kUlua, &kAudio, &kVersionDirectory}) {
        const std::string name = pack->name;
        const std::string database = "pack/databrief/" + name + ".data";
        const std::string local = myPathTool::CombinePath(root, database);
        // A database that the package holds itself needs no correction here. The test for the
        // local one comes before the open call, which would otherwise create a database where
        // there was none.
        if (pack->kinds[static_cast<size_t>(mode - 1)] != kRawKind || package->packageHolds(database) ||
            !XFileHelper::IsExist(local))
            continue;
        // Keyed by the hash of the path, as the rows of the database are. If a list names a path
        // twice, `emplace` keeps the first version. A missing or unreadable list leaves the map
        // empty, and the copied files then get version 0.
        std::map<PathHashInfo, int> shipped;
        if (const auto bytes = package->getFileData("assets/version/remote/" + name + ".wvf")) {
            if (const auto list = parseVersionList(*bytes)) {
                for (const RealPathInfo& entry : list->entries) shipped.emplace(entry.pathHash, entry.version);
            }
        }
        sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(local);
        if (!handle) continue;
        for (const std::string& prefix : myStrUtil::split(pack->prefixes, "|")) {
            // Drops the empty piece that a trailing `|` can leave, and a lone slash, which would
            // name the whole package. The `%tmp%` entry is a placeholder and names no package
            // file.
            if (prefix.size() < 2 || prefix.find("%tmp%") != std::string::npos) continue;
            for (const std::string& file : packageFilesOf(prefix)) {
                // The slash that `packageFilesOf` cut off is put back, since the hash is taken
                // over the path with it.
                const RealPathInfo info = GetRealPathInfo("/" + file);
                int version = 0;
                std::string sign;
                // A file without a row is passed over; this corrects existing rows and adds none.
                if (!mySqlite3Tool::QueryFileVersionByHashInfo(handle, info.pathHash, version, sign)) continue;
                const auto found = shipped.find(info.pathHash);
                DbFileInfo row;
                row.hash0 = info.pathHash.hash0;
                row.hash1 = info.pathHash.hash1;
                row.hash2 = info.pathHash.hash2;
                row.version = found == shipped.end() ? 0 : found->second;
                row.path = info.pathText();
                row.dataType = PDT_RAW;
                // Rows that already carry the right version are not written again. A row at 7
                // whose file the package lists at 5 is set to 5; if the package does not list it,
                // it is set to 0.
                if (version == row.version) continue;
                CCLog(kLogInfo, "CCLoadingManager %s copied out of the package: version %d, was %d", row.path.c_str(),
                      row.version, version);
                mySqlite3Tool::UpdateFileVersionInfo(handle, row);
            }
        }
        mySqlite3Tool::CloseDb(handle);
    }
}

// Reads one text through Lua; the format names the argument types before `>` and the result after
// it, so `c` has to be given exactly when the format has three `s` in front. The buffer starts out
// zeroed and is one longer than the tip capacity, so a call that writes nothing gives an empty
// text.
std::string luaText(const char* format, const char* a, const char* b, const char* c = nullptr) {
    std::vector<char> buffer(myCCLoadingManager::kTipCapacity + 1, '\0');
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    const auto size = static_cast<uint32_t>(buffer.size());
    if (c) {
        engine->getLuaVariable(format, a, b, c, buffer.data(), size);
    } else {
        engine->getLuaVariable(format, a, b, buffer.data(), size);
    }
    return buffer.data();
}

int platformNumber(const char* name, int fallback) {
    // Preset with the fallback, so a call that leaves the value untouched returns the fallback.
    int value = fallback;
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>i", "PlatformTable", "common", name, &value);
    return value;
}

/// The screen when none is wired in: an empty layer.
class PlainLoadingScreen final : public LoadingScreen {
public:
    PlainLoadingScreen() : m_layer(myCCLayer::create()) {}

    myCCNode* layer() override { return m_layer.get(); }
    void AddParticle() override {}
    void SetSlider(double) override {}
    void setString(const std::string&) override {}
    void seitipsColor(uint8_t, uint8_t, uint8_t) override {}
    void setFontWeight(int) override {}
    void updateloadResult(double) override {}
    void VisibleProgressBar(bool) override {}
    void showUpdateButton() override {}
    // With null, `downloadStep` treats the download as confirmed instead of waiting for an answer.
    myCCNode* CreateWifiAlertWindow(myCCLoadingManager*, float) override { return nullptr; }

private:
    Ref<myCCLayer> m_layer;
};

/// One file of the download list, with its priority; dropped once the flow that asked for it has ended.
class LoaderResListner final : public IResourceLoadListner {
public:
    // Takes the flow number at the time of the request, for comparison when the answer arrives.
    LoaderResListner(int priority, myCCLoadingManager* manager)
        : m_priority(priority), m_manager(manager), m_flow(manager->flow()) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        // An answer from an ended flow must not be counted: `Stop` has set the counters to zero,
        // and `OnDiffFileFinish` would take one from `m_downloading` and falsify the next flow.
        if (m_manager->flow() == m_flow) m_manager->OnDiffFileFinish(m_priority, info);
    }
    // Instances are made with `new` in `dispatchDownloads` and handed to the service; this call
    // ends their life, so nothing may use the listener after it.
    void Free() override { delete this; }

private:
    int m_priority;
    myCCLoadingManager* m_manager;
    unsigned m_flow;
};

// One tip: the key it gets in `m_tips`, and where Lua keeps its text. A null table means that the
// text comes from `AlertCnLanguage` instead of `ConfigTable`.
struct TipSource {
    const char* key;
    const char* table;
    const char* source;
};
// Key and source need not agree: the key `no_network` takes the source `check_wifi`, while the key
// `check_wifi` takes `loading_tips_6`. Code that shows a tip uses the key.
constexpr TipSource kTipSources[] = {
    {"tips_defalut", "LoadingModule", "loading_tips_defalut"},
    {"file_releasing", "LoadingModule", "loading_tips_1"},
    {"deleay_enter", "LoadingModule", "loading_tips_2"},
    {"get_verson", "LoadingModule", "loading_tips_3"},
    {"file_uptateding", "LoadingModule", "loading_tips_4"},
    {"update_to_latest", "LoadingModule", "loading_tips_5"},
    {"check_wifi", "LoadingModule", "loading_tips_6"},
    {"no_network", "LoadingModule", "check_wifi"},
    {"in_maintain", "LoadingModule", "in_maintain"},
    {"tips_checking_diff", "LoadingModule", "loading_tips_checking_diff"},
    {"file_release", "LoadingModule", "file_release"},
    {"checking_diff", "LoadingModule", "checking_diff"},
    {"get_config", "LoadingModule", "get_config"},
    {"get_config_in_maintain", "LoadingModule", "get_config_in_maintain"},
    {"get_version", "LoadingModule", "get_version"},
    {"get_version_in_maintain", "LoadingModule", "get_version_in_maintain"},
    {"get_version_diff", "LoadingModule", "get_version_diff"},
    {"file_full", "LoadingModule", "file_full"},
    {"down_fies", "LoadingModule", "down_fies"},
    {"enter_game", "LoadingModule", "enter_game"},
    {"remind_update", "LoadingModule", "remind_update"},
    {"force_update", "LoadingModule", "force_update"},
    {"confirm", "LoadingModule", "confirm"},
    {"cancel", "LoadingModule", "cancel"},
    {"update_choose_recource", nullptr, "update_choose_recource"},
    {"just_update_resource", nullptr, "just_update_resource"},
    {"can_enter_game", nullptr, "can_enter_game"},
};

}  // namespace

myCCLoadingManager* myCCLoadingManager::mysharedLoadingManager() {
    static SharedInstance<myCCLoadingManager> shared;
    return shared.get();
}

void myCCLoadingManager::setScreenFactory(ScreenFactory factory) { g_screenFactory = std::move(factory); }

// Texts and platform settings are read from Lua once, here, so the tables have to be loaded before
// the manager is first asked for, and later changes to them are not seen.
myCCLoadingManager::myCCLoadingManager() {
    for (const TipSource& row : kTipSources) {
        m_tips[row.key] = row.table ? luaText("sss>s", "ConfigTable", row.table, row.source)
                                    : luaText("ss>s", "AlertCnLanguage", row.source);
    }
    // Where no maintenance text is configured, the ordinary one is used, so that
    // `GetLoadinReslutHelp` does not show an empty line during maintenance.
    for (const char* key : {"get_config", "get_version"}) {
        std::string& inMaintain = m_tips[std::string(key) + "_in_maintain"];
        if (inMaintain.empty()) inMaintain = m_tips[key];
    }
    m_loading_mode = platformNumber("loading_mode", 0);
    m_wifi_tips_open = platformNumber("wifi_tips_open", 1);
    m_close_vesion_force_mode = platformNumber("close_vesion_force_mode", 0);
    m_diff_list_version = platformNumber("diff_list_version", 0);
}

myCCLoadingManager::~myCCLoadingManager() { Stop(); }

// Empty while there is no application object; paths built from it then lack their root.
std::string myCCLoadingManager::resourceRoot() const {
    const CCApplication* application = CCApplication::sharedApplication();
    return application ? application->getResourceRootPath() : std::string();
}

std::string myCCLoadingManager::cacheDirectory() const {
    const CCApplication* application = CCApplication::sharedApplication();
    return application ? application->getCachePath() : std::string();
}

// Begins a flow. The download limit is set again because `downloadStep` lowers it to
// `kOptionalDownloading` once the must files are in.
void myCCLoadingManager::Start() {
    setScheduler(myCCDirector::sharedDirector()->getScheduler());
    m_loading_finish = false;
    myResService::sharedResService()->StartHttpThread(kMaxDownloading);
    m_max_downloading = kMaxDownloading;
}

// Ends the flow and puts its state back to the beginning, so that another can start on the same
// object. The listener is dropped without an answer, which is why `LoadingFinsh` tells it first.
// It may run when nothing is in progress, as it does from the destructor.
void myCCLoadingManager::Stop() {
    // Every listener of this flow compares its flow with this one from now on, and drops its answer.
    ++m_flow;
    m_load_finish_listner.reset();
    m_remote_path.clear();
    m_downloading = 0;
    m_total_size = m_must_size = 0;
    m_must_update = m_must_success = m_must_finish = 0;
    m_choose_update = m_choose_success = m_choose_finish = 0;
    m_download_confirmed = m_wifi_alert_shown = false;
    m_download_list.clear();
    m_download_index = 0;
    // Has to come before the reference is dropped, since the scheduler would otherwise go on
    // ticking this object with no way left here to take it off.
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
    m_scheduler = nullptr;
    m_wvf_list.clear();
    m_wvf_finish = m_wvf_success = 0;
    m_remote_version = m_loacal_version = 0;
    // The prompt is a child of the screen's layer, so it is taken off before the screen goes.
    removeWifiAlert();
    m_loading_layer.reset();
    // The mode does not outlive the flow: another mode has to be set again through `SetWorkMode`
    // before the next one.
    m_work_mode = kSqlitePacks;
    m_diff_cgi.clear();
    m_config_cgi.clear();
    m_diff_zip_route.clear();
    m_update_url.clear();
    m_delay_ticks = 0;
    m_deleay_finsh_flag = m_wvf_answered = m_wvf_resent = false;
    m_wvf_ticks = 0;
    m_loading_state = LS_NONE;
    m_disk_full = false;
    m_export_items.clear();
    if (myResService* service = myResService::sharedResService()) {
        service->StopResourceLoad();
        service->StopHttpThread();
        // An id of 0 means that no request is open. `exchange` clears it before the abort call is
        // made, so a second `Stop`, or one from within the abort, does not abort the same request
        // twice.
        for (unsigned long long* id : {&m_wvf_request_id, &m_wvf_resend_request_id}) {
            if (*id) service->AbortAsyncLoad(std::exchange(*id, 0));
        }
    }
    m_loading_finish = true;
    if (myCCParticleDataManager::HasParticleDataMgr())
        myCCParticleDataManager::SharedParticleDataMgr()->DestoryAllTemplateSystem();
}

// Registers just the audio and res packs at once; main, ui and ulua follow in `setWorkConfig`.
void myCCLoadingManager::SetWorkMode(WorkMode mode) {
    CCLog(kLogInfo, "CCLoadingManager::SetWorkMode  %d", mode);
    m_work_mode = mode;
    setLoadingWorkConfig();
}

void myCCLoadingManager::setLoadingWorkConfig() {
    CCLog(kLogInfo, "Key-Path  [setLoadingWorkConfig]");
    memoryMark("Key-Path  [setLoadingWorkConfig]");
    registerPack(kAudio, m_work_mode);
    registerPack(kRes, m_work_mode);
}

// Registers the packs of the game itself. In mode 1 the audio and res packs are not registered
// again at the end, as they are loose files there.
void myCCLoadingManager::setWorkConfig() {
    CCLog(kLogInfo, "Key-Path  [setWorkConfig]");
    memoryMark("Key-Path  [setWorkConfig]");
    memoryMark("Key-Path  media_begin");
    registerPack(kMain, m_work_mode);
    memoryMark("Key-Path  media_end");
    memoryMark("Key-Path  default_begin");
    registerPack(kUi, m_work_mode);
    memoryMark("Key-Path  default_end");
    memoryMark("Key-Path  bin_begin");
    registerPack(kUlua, m_work_mode);
    memoryMark("Key-Path  bin_end");
    // Registering a pack again reads its version list again, which the steps rely on after it changed.
    if (m_work_mode == kRawPacks || m_work_mode == kSqlitePacks) setLoadingWorkConfig();
}

// The flag is the mere presence of the file `choose` under the resource root. `dispatchDownloads`
// fetches optional files when it is there. The 1 returned says nothing about whether the file
// could be written.
int myCCLoadingManager::CreateChooseFlag() {
    const std::string path = myPathTool::CombinePath(resourceRoot(), "/choose");
    CCLog(kLogInfo, "CCLoadingManager::CreateChooseFlag %s", path.c_str());
    XFileHelper::CreateFile(path);
    CCLog(kLogInfo, "CCLoadingManager::CreateChooseFlag %s done", path.c_str());
    return 1;
}

// Looks at the disk on each call, unlike `noChooseFlag`, which keeps its first answer.
bool myCCLoadingManager::IsChooseFlagExist() {
    const std::string path = myPathTool::CombinePath(resourceRoot(), "/choose");
    const bool exists = XFileHelper::IsExist(path);
    CCLog(kLogInfo, "CCLoadingManager::IsChooseFlagExist %s %d", path.c_str(), m_no_choose_flag);
    return exists;
}

int myCCLoadingManager::DeleteChooseFlag() {
    const std::string path = myPathTool::CombinePath(resourceRoot(), "/choose");
    XFileHelper::DeleteFileOrDirectory(path);
    CCLog(kLogInfo, "AppDelegate::DeleteChooseFlag %s", path.c_str());
    return 1;
}

// Makes the screen on first use and does not return null: if no factory is set, or the factory
// returns null, the plain screen steps in. Callers therefore use the result unchecked.
LoadingScreen* myCCLoadingManager::GetLoadingScreen() {
    if (!m_loading_layer) m_loading_layer = g_screenFactory ? g_screenFactory() : nullptr;
    if (!m_loading_layer) m_loading_layer = std::make_unique<PlainLoadingScreen>();
    return m_loading_layer.get();
}

myCCNode* myCCLoadingManager::GetLoadingLayer() { return GetLoadingScreen()->layer(); }

// The old scheduler lets go of this object before the new one takes it, or both would tick it.
// Passing the current scheduler again just schedules the update anew.
void myCCLoadingManager::setScheduler(myCCScheduler* scheduler) {
    if (scheduler != m_scheduler.get()) {
        if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
        m_scheduler = Ref<myCCScheduler>(scheduler);
    }
    StartScheduler();
}

void myCCLoadingManager::StartScheduler() {
    CCLog(kLogInfo, "CCLoadingManager::StartScheduler");
    if (m_scheduler) m_scheduler->scheduleUpdateForTarget(this, 0, false);
}

void myCCLoadingManager::unscheduleAllSelectors() {
    CCLog(kLogInfo, "CCLoadingManager::unscheduleAllSelectors");
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
}

// The listener is moved out before it is called. It hears one outcome at most, and if its handler
// starts another flow with a new listener, that one is not overwritten or freed on return.
void myCCLoadingManager::tellListener(bool ok) {
    if (const FreeingPtr<ILoadFinishListner> listener = std::move(m_load_finish_listner)) listener->batchLoadFinish(ok);
}

void myCCLoadingManager::mustLoadingSuccessEnterGame() { tellListener(true); }

void myCCLoadingManager::setLoadingBackground(int value) {
    CCLog(kLogInfo, "CCLoadingManager::setLoadingBackground %d\n", value);
    m_loading_background = value;
}

// Prepares the copying and leaves the work to `releaseStep` in the following ticks. If the
// revision flag exists, the package was copied out before: the list stays empty, the total is 0,
// and the first tick goes straight on to the batch load.
void myCCLoadingManager::myBeginWithFileRelease(ILoadFinishListner* listener, std::string path) {
    CCLog(kLogInfo, "Key-Path  [BeginWithFileRelease]");
    memoryMark("Key-Path  [BeginWithFileRelease]");
    GetLoadingLayer();
    holdListener(listener);
    m_remote_path = std::move(path);
    m_export_items.clear();
    if (!XFileHelper::IsExist(revisionFlagPath())) {
        for (const auto& [source, kind] : {std::pair{"scriptspak/", 2}, std::pair{"pack/databrief/", 2},
                                           std::pair{"pack/datadetail/main.data", ExportItem::kFile},
                                           std::pair{"pack/datadetail/ui.data", ExportItem::kFile},
                                           std::pair{"res/audio/", 2}, std::pair{"version/", 2}}) {
            m_export_items.push_back({source, source, kind});
        }
    }
    // Kept apart from the list, which `releaseStep` empties once the items are handed to the
    // service.
    m_release_total = static_cast<int>(m_export_items.size());
    m_release_counted = false;
    m_loading_state = LS_FILE_RELEASE;
}

// Runs once a tick. The first tick notes the service's count and hands over the items; later ones
// compare the count until the total is reached, then start the batch load, or finish unpatched if
// a copy failed.
void myCCLoadingManager::releaseStep() {
    myResService* service = myResService::sharedResService();
    if (!m_release_counted) {
        // The service's count is not reset here, so progress is measured from this base. With a
        // base of 10 and a count of 12, 2 items are finished.
        m_release_base = service->GetExportFinishCount();
        m_release_counted = true;
    }
    if (!m_export_items.empty()) {
        service->StartExportThread(2);
        for (const ExportItem& item : m_export_items) service->ExportFile(item);
        m_export_items.clear();
        return;
    }
    const int finished = service->GetExportFinishCount() - m_release_base;
    // With nothing to copy this is 0 against 0 and holds in the first tick, so the division
    // further down is not reached with a total of 0.
    if (finished >= m_release_total) {
        CCLog(kLogInfo, "CCLoadingManager release finish");
        service->StopExportThread();
        // Files the package does not hold count as done. A copy that could not be written leaves the flag out, so
        // that the next start copies the package out again; until then nothing is patched, since that copy would
        // go over the patches.
        if (m_release_total > 0) alignCopiedVersions(resourceRoot(), m_work_mode);
        const bool complete = service->GetExportFailureCount() == 0;
        if (complete) {
            // Written after the copying and the correction of versions, so that a run broken off
            // before this point copies again at the next start.
            SysPath::CreateFileByPath(revisionFlagPath());
        } else {
            CCLog(kLogError, "CCLoadingManager release incomplete: %d files failed, the game starts unpatched",
                  service->GetExportFailureCount());
            m_disk_full = true;
        }
        K9IOSMaintainReport("release_finish", "");
        const std::string music = myPathTool::CombinePath(resourceRoot(), kLoadingMusic);
        if (XFileHelper::IsExist(music)) {
            AudioEngine* audio = AudioEngine::sharedEngine();
            audio->stopBackgroundMusic();
            audio->playBackgroundMusic(music.c_str(), true);
            audio->setBackgroundMusicVolume(0.5f);
        }
        if (complete) {
            startBatchLoad(m_load_finish_listner.get(), m_remote_path);
        } else {
            setWorkConfig();
            delayFinish();
        }
        return;
    }
    // Cut to whole hundredths: 2 of 6 gives 200 / 6 = 33 in integers, hence 0.33.
    setSlider(static_cast<double>(finished * 100 / m_release_total) / 100);
    showTip(tip("file_releasing"));
    colourTip(255, 255, 255);
}

void myCCLoadingManager::update(float) {
    // The outcome may stop the flow, which unschedules this tick.
    const Ref<myCCLoadingManager> self(this);
    // Read once, so that the branches below judge the same state even if a call among them changes
    // it; the change takes effect in the next tick.
    const int state = m_loading_state;
    if (state == LS_FILE_RELEASE) {
        releaseStep();
        return;
    }
    // Ticks are counted in this state alone, because the increment stands behind the state test.
    // Once they exceed the limit, the lists are asked for again unless that has already happened.
    if (state == LS_GET_VERSION && ++m_wvf_ticks > kVersionListResendFrames && !m_wvf_resent) ReSendWVFRequest();
    if (state >= LS_GET_CONFIG && state <= LS_LOAD_VERSION_LISTS) {
        // The two zeros ask for the time-driven ramp, as there are no sizes to show before the
        // download.
        GetLoadinReslutHelp(static_cast<unsigned>(state), 0, 0);
        if (IsK9()) GetLoadingScreen()->VisibleProgressBar(state != LS_GET_CONFIG);
        return;
    }
    // Comes before the download step, so that no further files are requested while the delayed
    // finish is running.
    if (m_deleay_finsh_flag) {
        finishDelayed();
        return;
    }
    if (state >= 170) downloadStep();
}

// Shows the ramp for ticks 0 to `kDelayFrames`, which is `kDelayFrames` + 1 calls, and then
// reports success. It does not record the remote version, unlike the end of `downloadStep`.
void myCCLoadingManager::finishDelayed() {
    if (m_delay_ticks <= kDelayFrames) {
        GetLoadinReslutHelp(LS_DELAY_FINISH, 0, 0);
        ++m_delay_ticks;
        return;
    }
    CCLog(kLogInfo, " CCLoadingManager::update delay_update success ");
    m_loading_state = LS_LOADING_SUCCESS;
    m_loading_success = true;
    LoadingFinsh();
}

// One tick of the download: show progress, ask about mobile data if needed, send requests, then
// see whether the must files and after them the optional ones are through.
void myCCLoadingManager::downloadStep() {
    myResService* service = myResService::sharedResService();
    const double downloaded = service->GetDownSize() / (1 << 20);
    // `m_must_size` is in kilobytes and the total in megabytes: 5120 gives 5.0.
    const double total = static_cast<double>(m_must_size) / (1 << 10);
    GetLoadinReslutHelp(m_loading_state == LS_MUST_LOADIN_SUCCESS ? LS_MUST_LOADIN_SUCCESS : LS_DOWNLOAD_MUST,
                        downloaded, total);

    bool dispatch = true;
    // Small downloads go ahead without asking: 102 KB is 0.0996 MB and passes, 103 KB is 0.1006 MB
    // and needs Wi-Fi or the player's consent.
    if (m_wifi_tips_open != 0 && !m_download_confirmed && total >= 0.1f) {
        const bool wifi = CCDevice::isWifiConnected();
        if (m_wifi_alert_shown) {
            // While the prompt is open, requests go out whenever Wi-Fi is connected, even without
            // an answer, and pause again when it is lost.
            dispatch = wifi;
        } else if (!wifi) {
            removeWifiAlert();
            LoadingScreen* screen = GetLoadingScreen();
            m_wifi_alert = Ref<myCCNode>(screen->CreateWifiAlertWindow(this, static_cast<float>(total)));
            if (m_wifi_alert) {
                screen->layer()->addChild(m_wifi_alert.get());
                m_wifi_alert_shown = true;
                dispatch = false;
            } else {
                // A screen without a prompt has nobody to ask, and would wait for good.
                CCLog(kLogInfo, "CCLoadingManager::update no Wi-Fi prompt, downloading %.2f MB", total);
                m_download_confirmed = true;
            }
        }
    }
    if (dispatch) dispatchDownloads();

    if (m_loading_state == LS_DOWNLOAD_MUST) {
        // Finished counts include failures, so equality means that each must file has been
        // answered. With no must files, 0 equals 0 and the step goes on in its first tick.
        if (m_must_finish != m_must_update) return;
        if (m_must_success != m_must_update) {
            delayFinish();
            myResService::LogError("onResLoadFinish   LS_LOADING_MUST_FAIL %d", LS_DELAY_FINISH);
            return;
        }
        CCLog(kLogInfo,
              "[Key-Path]  onResLoadFinish   LS_LOADING_SUCCESS   must_update:%d, success: %d, choose_update:%d, "
              "success:%d ",
              m_must_update, m_must_success, m_choose_update, m_choose_success);
        CCLog(kLogInfo, "[Key-Path]  onResLoadFinish   LS_LOADING_SUCCESS   to update ");
        m_loading_state = LS_MUST_LOADIN_SUCCESS;
        m_max_downloading = kOptionalDownloading;
        // `LoadingFinsh` may tell the listener, whose handler can end this flow or begin another.
        // The counters would then no longer belong to the download judged here, so the step ends
        // if the number has moved.
        const unsigned flow = m_flow;
        LoadingFinsh();
        if (flow != m_flow) return;
    }
    // Reached in the same tick as the end of the must files; with no optional files, 0 equals 0
    // and the whole update ends at once. Optional files that were skipped are not counted as
    // finished, so the flow then stays in this state.
    if (m_loading_state != LS_MUST_LOADIN_SUCCESS || m_choose_finish != m_choose_update) return;
    if (m_choose_success == m_choose_update) {
        CCLog(kLogInfo, "[Key-Path]  UpdateVersionInfo  m_remote_version %d     m_loacal_version %d ", m_remote_version,
              m_loacal_version);
        // Recorded after must and optional files have all succeeded. If an optional file failed,
        // this call is left out and the recorded version is not moved on.
        service->UpdateVersionInfo(kVersionPack, kVersionList, m_remote_version, m_loacal_version);
        m_loading_state = LS_LOADING_SUCCESS;
        m_loading_success = true;
    } else {
        m_loading_state = LS_LOADING_CHOOSE_FAIL;
        myResService::LogError("onResLoadFinish   LS_LOADING_CHOOSE_FAIL %d", LS_LOADING_CHOOSE_FAIL);
    }
    LoadingFinsh();
}

// Fills the free download slots from the list in order. The index just moves forward, so an entry
// is requested once in a flow and a failed one is not tried again here.
void myCCLoadingManager::dispatchDownloads() {
    myResService* service = myResService::sharedResService();
    while (m_downloading < m_max_downloading && m_download_index < m_download_list.size()) {
        const LoadingFileInfo& entry = m_download_list[m_download_index];
        if (!isMustDownload(entry.priority)) {
            // Without the flag optional files wait for the game to ask for them; must files still go out.
            if (noChooseFlag()) {
                ++m_download_index;
                continue;
            }
        }
        // The service gets the lower 16 bits of the priority: 70000 would arrive as 4464. The
        // listener keeps the full value, since `isMustDownload` decides by it which counters the
        // answer belongs to.
        service->myRequestAsyncLoad(entry.path.c_str(), new LoaderResListner(entry.priority, this),
                                    static_cast<unsigned short>(entry.priority & 0xFFFF), RRT_VERSIONED, 4,
                                    entry.source);
        CCLog(kLogInfo, "CCLoadingManager::download  %s %s ", entry.path.c_str(), entry.source.c_str());
        ++m_download_index;
        ++m_downloading;
    }
}

// The disk is looked at once and the answer kept, so the list is judged alike from one tick to the
// next. `Stop` does not clear it, and creating or deleting the flag afterwards does not change it.
bool myCCLoadingManager::noChooseFlag() {
    if (!m_choose_flag_checked) {
        m_no_choose_flag = !IsChooseFlagExist();
        m_choose_flag_checked = true;
    }
    return m_no_choose_flag;
}

// Counts an answer and frees its slot; the next `downloadStep` draws the conclusions. The finished
// count rises for failures too, or the wait for the remaining files would not end.
void myCCLoadingManager::OnDiffFileFinish(int priority, const ResLoadInfo& info) {
    --m_downloading;
    const bool must = isMustDownload(priority);
    ++(must ? m_must_finish : m_choose_finish);
    if (info.result == RLR_LOAD_SUC || info.result == 9) {
        ++(must ? m_must_success : m_choose_success);
    } else if (info.result == RLR_WRITE_FAIL) {
        // Kept until `Stop`; `LoadingFinsh` then shows the text for a full disk instead of the
        // network one when the version lists fail.
        m_disk_full = true;
    } else {
        CCLog(kLogInfo, "onResLoadFinish  %s %d error", info.pathInfo.path.data(), info.result);
    }
}

// Can be called with no prompt open. It leaves `m_wifi_alert_shown` as it is: after consent
// `m_download_confirmed` skips the question anyway, and after a refusal `Stop` clears both.
void myCCLoadingManager::removeWifiAlert() {
    if (m_wifi_alert) m_wifi_alert->removeFromParent();
    m_wifi_alert = nullptr;
}

void myCCLoadingManager::confirmDownload(CCObject*, unsigned) {
    m_download_confirmed = true;
    removeWifiAlert();
}

// The state is set first because `LoadingFinsh` reads the outcome from it. It has no text of its
// own there; the listener hears false and the flow stops.
void myCCLoadingManager::cancelDownload(CCObject*, unsigned) {
    removeWifiAlert();
    m_loading_state = LS_DOWNLOAD_CANCEL;
    LoadingFinsh();
}

void myCCLoadingManager::setSlider(double progress) {
    // Values above 1 are dropped, not clamped, so the bar stays where it was. This happens when
    // more has come in than the must files' total: 12 of 10 MB gives 0.95 * 1.2 + 0.05 = 1.19.
    if (progress > 1) return;
    m_progress = progress;
    GetLoadingScreen()->SetSlider(progress);
}

void myCCLoadingManager::showTip(const std::string& text) {
    m_tip_text = text;
    GetLoadingScreen()->setString(text);
}

void myCCLoadingManager::colourTip(uint8_t red, uint8_t green, uint8_t blue) {
    m_tip_colour = {red, green, blue};
    GetLoadingScreen()->seitipsColor(red, green, blue);
}

// Turns a state and its progress into slider and text. With both sizes 0 it uses a ramp that rises
// by one a call up to `kDelayFrames` and starts again at 0 when the state changes.
void myCCLoadingManager::GetLoadinReslutHelp(unsigned state, double downloaded, double total) {
    if (state != m_ramp_state) {
        m_ramp_state = state;
        m_ramp = 0;
    }
    if (downloaded == 0 && total == 0) {
        downloaded = m_ramp;
        // While the version lists are fetched the ramp is divided by 300, so the share ends at
        // `kDelayFrames` / 300; in the other states it reaches 1.
        total = state == LS_GET_VERSION ? 300 : kDelayFrames;
        if (m_ramp < kDelayFrames) ++m_ramp;
    }
    const double share = downloaded / total;
    switch (state) {
    case LS_GET_CONFIG:
        // The states share one bar: this one covers 0.02 to 0.03, the version lists start at 0.03,
        // and the download runs from 0.05 to 1. At half the download the bar stands at 0.95 * 0.5
        // + 0.05 = 0.525.
        setSlider(0.01 * share + 0.02);
        showTip(IsK9() ? std::string() : tip(IsInMaintain() ? "get_config_in_maintain" : "get_config"));
        break;
    case LS_GET_VERSION:
        setSlider(0.05 * share + 0.03);
        showTip(tip(IsInMaintain() ? "get_version_in_maintain" : "get_version"));
        break;
    case LS_DOWNLOAD_MUST: {
        const double progress = 0.95 * share + 0.05;
        setSlider(progress);
        if (m_loading_mode == 1) {
            // Room for four tips of full length, where three tips, a number and a unit go in;
            // `snprintf` cuts off what would not fit. The size is shown in whole megabytes, so
            // 1535 KB reads as 1.
            char text[4 * (kTipCapacity + 1)];
            std::snprintf(text, sizeof text, "%s%s %d %s %s", tip("down_fies").c_str(),
                          tip("just_update_resource").c_str(), static_cast<int>(m_must_size >> 10), LoadingUnits::size,
                          tip("can_enter_game").c_str());
            showTip(text);
        } else {
            showTip(tip("down_fies"));
        }
        GetLoadingScreen()->updateloadResult(progress);
        break;
    }
    case LS_DELAY_FINISH:
        setSlider(0.95 * share + 0.05);
        showTip(tip("enter_game"));
        break;
    case LS_MUST_LOADIN_SUCCESS: {
        const double progress = 0.95 * share + 0.05;
        setSlider(progress);
        showTip(tip("update_choose_recource"));
        GetLoadingScreen()->updateloadResult(progress);
        break;
    }
    default: break;
    }
}

// Shows the text for the outcome, then notifies the platform and the listener. The end of the must
// files returns early, since the optional files still need the flow; the other outcomes end in
// `Stop`.
void myCCLoadingManager::LoadingFinsh() {
    const int state = m_loading_state;
    CCLog(kLogInfo, "Key-Path  [LoadingFinsh]  work_module[%d]   m_loading_state[%d] ", m_work_mode, state);
    const std::string number = std::to_string(state);
    switch (state) {
    case LS_CONFIG_FAIL: showTip(tip("check_wifi") + "(" + number + ")"); break;
    case LS_FORCE_UPDATE:
        showTip(tip("update_to_latest"));
        colourTip(200, 0, 0);
        GetLoadingScreen()->showUpdateButton();
        popUpdateMessage();
        break;
    case LS_CONFIG_ERROR:
        showTip(tip("check_wifi") + "(" + number + ")");
        colourTip(200, 0, 0);
        break;
    case LS_IN_MAINTAIN:
        showTip(tip("in_maintain"));
        colourTip(255, 215, 0);
        break;
    case LS_VERSION_FAIL:
        showTip(tip("check_wifi") + "state(" + number + ")");
        colourTip(200, 0, 0);
        myResService::LogError("LoadingFinsh   LS_VERSION_FAIL %d", state);
        break;
    case LS_WVF_FAIL: {
        const std::string text = tip(m_disk_full ? "file_full" : "check_wifi") + "st(" + number + ")";
        showTip(text);
        colourTip(200, 0, 0);
        myResService::LogError("LoadingFinsh   LS_WVF_FAIL %d, %s", state, text.c_str());
        break;
    }
    case LS_LOADING_CHOOSE_FAIL:
        // The listener is gone if it was already told after the must files. The game has then
        // started, so a failure of optional files is not shown to the player.
        if (m_load_finish_listner) {
            showTip(tip("check_wifi") + "(" + number + ")");
            colourTip(200, 0, 0);
        } else {
            CCLog(kLogInfo,
                  "[Key-path] m_loading_state  LS_CHOOSE_LOADING_FAIL  m_load_finish_listner  empty do nothing");
        }
        break;
    default: break;
    }

    myPlatFormAdapter* platform = myPlatFormAdapter::sharedInstance();
    if (state == LS_MUST_LOADIN_SUCCESS) {
        platform->CallPlatformFunc(kOutcomeCall, "");
        CCLog(kLogInfo, "[Key-path] CallPlatformFunc LS_MUST_LOADIN_SUCCESS 9988");
        // In mode 0 the listener normally waits for the optional files as well and hears of
        // success at the very end. In the other modes it is told as soon as the must files are in.
        if (m_loading_mode == 0) {
            CCLog(kLogInfo, "Key-path LS_MUST_LOADIN_SUCCESS  m_loading_mode[%d]  do nothing", m_loading_mode);
            // Without the choose flag the optional files are never fetched here, so nothing else would start the
            // game: it starts on the must files, and the optional ones come when the game asks for them. Whether
            // the dispatch has come to an optional entry yet (a Wi-Fi prompt holds it back) makes no difference.
            if (m_choose_update > 0 && noChooseFlag()) mustLoadingSuccessEnterGame();
            return;
        }
        CCLog(kLogInfo, "Key-path LS_MUST_LOADIN_SUCCESS  m_loading_mode[%d]  show buttion", m_loading_mode);
        mustLoadingSuccessEnterGame();
        colourTip(92, 229, 58);
        GetLoadingScreen()->setFontWeight(700);
        return;
    }
    platform->CallPlatformFunc(kOutcomeCall, "");
    // `LS_LOADING_SUCCESS` alone counts as success; a failed optional file therefore reports false
    // if the listener is still waiting.
    const bool ok = state == LS_LOADING_SUCCESS;
    CCLog(kLogInfo, ok ? "[Key-path] CallPlatformFunc LS_LOADING_SUCCESS 9988"
                       : "[Key-path] CallPlatformFunc LS_LOADING_FAIL 9988");
    if (m_load_finish_listner) {
        tellListener(ok);
    } else if (ok) {
        CCLog(kLogInfo, "[Key-path] m_loading_state  LS_LOADING_SUCCESS   m_load_finish_listner empty  do nothing");
    } else {
        CCLog(kLogInfo, "[Key-path] m_loading_state [%d]   m_load_finish_listner empty  do nothing", state);
    }
    // Comes last because it drops the listener and resets the state, both of which are needed
    // above.
    Stop();
}

// The first match wins, and paths that match neither get 0. For example,
// `/assets/media/monster/a.png` gives 9000.
int myCCLoadingManager::TestFrameFileProprityMake(const std::string& path) {
    if (path.find("/assets/media/monster/") != std::string::npos) return 9000;
    if (path.find("/assets/mediaext/sceneres") != std::string::npos) return 5577;
    return 0;
}

void myCCLoadingManager::OnPreConfigFinish(unsigned long long, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [OnPreConfigFinish] result:%d", info.result);
}

// Reads the maintenance flag from the configuration copy on disk. A missing file leaves the text
// empty, so no brace is found and the answer is 0, meaning no maintenance.
int myCCLoadingManager::GetDefauleInMaintain() {
    const std::string path = myPathTool::CombinePath(resourceRoot(), kShippedCopy);
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        text.resize(kConfigFileCapacity);
        // Shrinks the text to the bytes actually read; a file longer than the capacity is cut
        // there.
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
    }
    CCLog(kLogInfo, "GetDefauleInMaintain file %s, config %s", path.c_str(), text.c_str());
    // What follows the last closing brace is left out before the text runs as Lua: `t={a=1}xyz`
    // becomes `t={a=1}`.
    const size_t brace = text.rfind('}');
    if (brace == std::string::npos) return 0;
    std::string error;
    // The shipped copy runs like any configuration: as plain data, out of reach of the scripts' state.
    if (runMobileConfig(myCCLuaEngine::defaultEngine()->getLuaState(), std::string_view(text).substr(0, brace + 1),
                        error) == MobileConfigRun::Failed)
        CCLog(kLogError, "GetDefauleInMaintain lua error %s", error.c_str());
    return mobileTableNumber("in_maintain");
}

// Sends no request: it hands `OnConfigFinish` a not-found result directly, so the flow goes on as
// if the configuration could not be fetched. Listener, path and state are set beforehand, as they
// would be when a real answer arrives.
void myCCLoadingManager::FakeGetConfigFileRequest(ILoadFinishListner* listener, std::string path) {
    holdListener(listener);
    m_remote_path = std::move(path);
    m_loading_state = LS_GET_CONFIG;
    ResLoadInfo failed;
    failed.result = RLR_NOT_FOUND;
    OnConfigFinish(0, failed);
}

}  // namespace quellix
