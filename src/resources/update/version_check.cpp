/*
 * Carries the version check from one asynchronous answer to the next. The remote version list is
 * fetched and stored, its stale member lists are loaded, and the remote and local versions are
 * compared. If they differ, one request yields the name of a difference list and a second the list
 * itself, whose entries end up in `m_download_list`. The steps share `m_loading_state`, the stage
 * reached, and `m_remote_path`, which names the version list first and the difference list later.
 * A missing or unreadable answer leads to LS_DELAY_FINISH; a list that cannot be stored, or a
 * failed member list, goes to `LoadingFinsh` instead.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "foundation/io/file_system.h"
#include "foundation/io/path_guard.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/system/clock.h"
#include "foundation/text/strings.h"
#include "quellix/base/performance_module.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "resources/update/difference_list.h"
#include "resources/update/request_fields.h"
#include "resources/update/update_listeners.h"
#include "resources/update/update_steps.h"
#include "shell/config/lua_config.h"
#include "shell/config/script_keys.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

// The length is given because the fourth byte is a zero: built from the literal alone, the view
// would stop at "WVF" and match any text that starts so.
constexpr std::string_view kVersionListMagic{"WVF\0", 4};
constexpr const char* kVersionListFile = "version.wvf";
constexpr const char* kDiffDirectory = "/version/remote/";
/// A code that no answer gives: what a missing "code" reads as.
constexpr uint32_t kNoCode = 4294967295u;

// Null data and a length of 0 or less both give an empty view, so callers need no test of their
// own. The view borrows the buffer of `info` and must not outlive it.
ByteView bytesOf(const ResLoadInfo& info) {
    return info.data && info.length > 0 ? asBytes(info.data, static_cast<size_t>(info.length)) : ByteView();
}

/// Takes "code" and "msg" from the members of the root object that come before its first array or object, and
/// stops there; what follows, well-formed or not, is never read.
class DiffNameReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Writes straight into the caller's variables. A member that is not found leaves its variable
    // as the caller set it, so the caller chooses what "missing" reads as.
    DiffNameReader(uint32_t& code, std::string& message) : m_code(code), m_message(message) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    // A code past 32 bits is none, not its low bits, which could make it 0.
    bool number_integer(number_integer_t value) override {
        // The parser reports negative numbers here and the others through `number_unsigned`. A
        // code of -1 becomes `kNoCode` and so fails the later test for 0.
        return take(value >= 0 && value <= kNoCode ? static_cast<uint32_t>(value) : kNoCode);
    }
    bool number_unsigned(number_unsigned_t value) override {
        // 4294967296 is kept from turning into 0, the one code that means success: it is out of
        // range and becomes `kNoCode`.
        return take(value <= kNoCode ? static_cast<uint32_t>(value) : kNoCode);
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& value) override {
        if (m_key == "msg") m_message = value;
        return true;
    }
    bool binary(binary_t&) override { return true; }
    // True for the root object only. A nested object finds `m_inRoot` set and returns false, which
    // stops the parser with the values taken so far.
    bool start_object(std::size_t) override { return !m_inRoot && (m_inRoot = true); }
    bool key(string_t& name) override {
        m_key = name;
        return true;
    }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Shared by both integer callbacks. Numbers under other keys are passed over without ending
    // the parse.
    bool take(uint32_t value) {
        if (m_key == "code") m_code = value;
        return true;
    }

    uint32_t& m_code;
    std::string& m_message;
    std::string m_key;
    bool m_inRoot = false;
};

/// Servers rely on this reading: the answer ends at its first "}", nested or not.
void readDiffName(std::string_view text, uint32_t& code, std::string& message) {
    DiffNameReader reader(code, message);
    // The result is ignored on purpose: it is false even for a well-formed answer, because
    // `end_object` stops the parser. What counts is what reached `code` and `message` by then.
    nlohmann::json::sax_parse(text, &reader);
}

// `value` starts as the fallback, so that is the result whenever the script variable is not
// written.
int platformSetting(const char* name, int fallback) {
    int value = fallback;
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>i", "PlatformTable", "common", name, &value);
    return value;
}

}  // namespace

std::string UpdateSteps::revisionFlagPath() const {
    return myPathTool::CombinePath(resourceRoot(), myPathTool::CombinePath("/version/", std::to_string(revision())));
}

std::string UpdateSteps::versionListDestination() const {
    return myPathTool::CombinePath(resourceRoot(), m_remote_path);
}

// Does not call `setWorkConfig`: in this file that has run before `SendGetDiffRequest` on both
// paths that lead to a difference list.
void UpdateSteps::delayFinish() {
    m_loading_state = LS_DELAY_FINISH;
    m_deleay_finsh_flag = true;
}

// The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
void UpdateSteps::memoryMark(const char* text) { myPerformanceModule::sharePerformance()->ProccessMemMark("%s", text); }

// Returns a reference, hence the static empty text for an unknown key. A found text is valid only
// while its entry in `m_tips` stays.
const std::string& UpdateSteps::tip(const std::string& key) const {
    static const std::string kNone;
    const auto found = m_tips.find(key);
    return found == m_tips.end() ? kNone : found->second;
}

void UpdateSteps::startBatchLoad(ILoadFinishListner* listener, std::string path) {
    CCLog(kLogInfo, "Key-Path  [startBatchLoad]");
    memoryMark("Key-Path  [startBatchLoad]");
    prepareLoadingLayer();
    holdListener(listener);
    // Has to come before the request, whose address is built from `m_remote_path`.
    m_remote_path = std::move(path);
    sendVersionListRequest(m_wvf_request_id);
    m_wvf_ticks = 0;
    m_wvf_resent = false;
    m_wvf_answered = false;
    m_loading_state = LS_GET_VERSION;
}

// Sends at most one more request per `startBatchLoad`. The first one stays open under its own id,
// so whichever answers first with a list is used.
void UpdateSteps::ReSendWVFRequest() {
    if (m_wvf_resent) return;
    CCLog(kLogInfo, "Key-Path  [startBatchLoad Resend]");
    sendVersionListRequest(m_wvf_resend_request_id);
    m_wvf_resent = true;
}

void UpdateSteps::sendVersionListRequest(unsigned long long& id) {
    HttpRequestInfo info;
    fillField(info.url, m_diff_zip_route + m_remote_path);
    fillField(info.file, kVersionListFile);
    info.timeout = kVersionListTimeoutMs;
    id = myResService::sharedResService()->AsyncHttpRequest(info, new VersionFileListner(this), false, "", false, 2, "",
                                                            RRT_HTTP_VERSIONED);
}

// Both the first request and the resent one end here. The first usable list is taken; the other
// request is then aborted.
void UpdateSteps::OnAsyncLoadVersionFinsh(unsigned long long, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [LoadVersionFinsh] Result[%d] ", info.result);
    memoryMark("Key-Path  [LoadVersionFinsh]");
    // With `skip_download` set in `MobileTable`, even a good list is treated like a failed
    // request, and the game goes on with its present files.
    const bool skip = mobileTableNumber("skip_download") != 0;
    // Whatever is not a version list is no answer: it must not replace the stored one.
    const bool isList = asText(bytesOf(info)).starts_with(kVersionListMagic);
    if (info.result != RLR_LOAD_SUC || skip || !isList) {
        m_loading_state = LS_DELAY_FINISH;
        setWorkConfig();
        m_deleay_finsh_flag = true;
        CCLog(kLogInfo, "OnAsyncLoadVersionFinsh  get version file error");
        return;
    }
    // Guards against a second list that was delivered although its request was to be aborted;
    // storing and counting must happen once per flow.
    if (m_wvf_answered) return;
    m_loading_state = LS_LOAD_VERSION_LISTS;
    m_wvf_answered = true;
    myResService* service = myResService::sharedResService();
    for (unsigned long long* id : {&m_wvf_request_id, &m_wvf_resend_request_id}) {
        // An id of 0 means no request. The exchange clears the member as it aborts, so the same id
        // is not aborted again later.
        if (*id) service->AbortAsyncLoad(std::exchange(*id, 0));
    }

    if (!storeVersionList(info)) {
        m_loading_state = LS_VERSION_FAIL;
        LoadingFinsh();
        CCLog(kLogInfo, "del version file fail");
        return;
    }
    // Comes after the list is stored. Both the stale check below and `VersionCheck` ask for this
    // pack by its name.
    service->AddRawFilePack(kVersionPrefix, kVersionPack);

    std::vector<RealPathInfo> stale;
    service->CheckNeedUpdateFiles(kVersionPack, stale);
    m_wvf_list.clear();
    for (const RealPathInfo& list : stale) {
        // The version list itself has just been fetched, so it is left out. `m_wvf_list` then
        // holds exactly the lists for which an answer is awaited.
        if (std::string_view(list.path.data()).find(kVersionListFile) == std::string_view::npos)
            m_wvf_list.push_back(list);
    }
    if (!m_wvf_list.empty()) {
        // One request per entry: `onResWVFLoadFinish` goes on only after as many answers as
        // `m_wvf_list` has entries.
        for (size_t i = 0; i < m_wvf_list.size(); ++i) {
            service->myRequestAsyncLoad(m_wvf_list[i].path.data(), new LoadWFRListner(static_cast<int>(i), this),
                                        kVersionListPriority, RRT_VERSIONED, 4, "");
        }
        return;
    }
    // With no stale member list the versions can be compared at once. If they are equal there is
    // nothing to fetch and the delayed finish follows.
    if (VersionCheck()) {
        m_loading_state = LS_DELAY_FINISH;
        setWorkConfig();
        m_deleay_finsh_flag = true;
        CCLog(kLogInfo, "OnAsyncLoadVersionFinsh  set m_deleay_finsh_flag true");
    } else {
        setWorkConfig();
        SendGetDiffRequest();
    }
}

bool UpdateSteps::storeVersionList(const ResLoadInfo& info) {
    const std::string destination = versionListDestination();
    // Tested before the directory is created, so a remote path that leads out of the root leaves
    // nothing on the disk.
    if (!staysInsideRoot(resourceRoot(), destination)) {
        CCLog(kLogError, "fwrite [%s] outside the resource root", m_remote_path.c_str());
        return false;
    }
    SysPath::CreateDir(XFileHelper::GetFilePath(destination));
    // Cleared first, so that the number logged below does not stem from an earlier call. It is
    // copied right after the failure, before logging can change it.
    errno = 0;
    if (replaceFile(destination, bytesOf(info))) return true;
    const int error = errno;
    CCLog(kLogError, "fwrite [%s] errno[%d] strerror[%s] ", m_remote_path.c_str(), error, std::strerror(error));
    return false;
}

// Counts answers and acts on the last one. With three lists, the first two answers return at the
// size test; the third goes on, and if only two succeeded the state becomes LS_WVF_FAIL.
void UpdateSteps::onResWVFLoadFinish(int, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [WVFLoadFinish  %s  result  %d]", info.pathInfo.path.data(), info.result);
    memoryMark("Key-Path  [WVFLoadFinish]");
    ++m_wvf_finish;
    if (info.result == RLR_LOAD_SUC) ++m_wvf_success;
    // Remembered at once, though the flow still waits for the remaining answers.
    if (info.result == RLR_WRITE_FAIL) m_disk_full = true;
    if (m_wvf_finish < static_cast<int>(m_wvf_list.size())) return;
    if (m_wvf_success < m_wvf_finish) {
        m_loading_state = LS_WVF_FAIL;
        LoadingFinsh();
        return;
    }
    m_loading_state = LS_GET_DIFF_NAME;
    // Run once all lists have arrived and before the comparison, so the game's packs are
    // registered with the new lists.
    setWorkConfig();
    if (!VersionCheck()) {
        SendGetDiffRequest();
        return;
    }
    CCLog(kLogInfo, "versino error local version[%d] remote_version[%d]", m_loacal_version, m_remote_version);
    m_loading_state = LS_LOADING_SUCCESS;
    m_loading_success = true;
    LoadingFinsh();
}

bool UpdateSteps::VersionCheck() {
    // Both are reset, so numbers left by an earlier check cannot decide this one. True means the
    // versions are equal and no difference is needed.
    m_remote_version = 0;
    m_loacal_version = 0;
    myResService::sharedResService()->myQueryVersionInfo(kVersionPack, kVersionList, m_remote_version,
                                                         m_loacal_version);
    CCLog(kLogInfo, "Verson Check m_remote_version [%d]  m_loacal_version[ %d]", m_remote_version, m_loacal_version);
    return m_remote_version == m_loacal_version;
}

void UpdateSteps::SendGetDiffRequest() {
    CCLog(kLogInfo, "Key-Path  [SendGetDiffRequest] ");
    // Relies on the versions left by `VersionCheck`, which has to run first. Equal ones end the
    // flow as a success without a request.
    if (m_loacal_version == m_remote_version) {
        CCLog(kLogInfo, " loading error version  local version[%d] remote_version[%d]", m_loacal_version,
              m_remote_version);
        m_loading_state = LS_LOADING_SUCCESS;
        m_loading_success = true;
        LoadingFinsh();
        return;
    }
    CCLog(kLogInfo, "query  version  local version[%d] remote_version[%d]", m_loacal_version, m_remote_version);
    HttpRequestInfo info;
    fillField(info.url, m_diff_cgi);
    const size_t slash = m_diff_cgi.rfind('/');
    // The file name is what follows the last slash: "cgi/diff.php" gives "diff.php", and an
    // address without a slash is used whole.
    fillField(info.file, slash == std::string::npos ? m_diff_cgi : std::string_view(m_diff_cgi).substr(slash + 1));
    info.timeout = kDiffTimeoutMs;
    // Remote version first, then the local one: 12 and 9 are sent as "12_9".
    addParameter(info, "file_diff", std::to_string(m_remote_version) + "_" + std::to_string(m_loacal_version));
    addParameter(info, "ditch_name", myCCLuaConfig::Instance().ditch_name);
    addParameter(info, "plat_name", mobileTableText("plat_name").substr(0, kPlatNameCapacity));
    myResService::sharedResService()->AsyncHttpRequest(info, new GetFileNameHttpListner(this), false, "", false, 2, "",
                                                       RRT_HTTP);
}

void UpdateSteps::OnDiffNameFinish(unsigned long long, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [GetdiffentNameFinish]");
    memoryMark("Key-Path  [GetdiffentNameFinish]");
    // Starts as `kNoCode`, so a failed load, an empty answer and an answer without a code all
    // reach the error branch at the end.
    uint32_t code = kNoCode;
    std::string message;
    if (info.result == RLR_LOAD_SUC) {
        m_loading_state = LS_GET_DIFF_LIST;
        m_remote_path = kDiffDirectory;
        const std::string_view whole = asText(bytesOf(info));
        if (!whole.empty()) {
            // Servers rely on this: the answer ends at its first "}".
            const std::string_view text = whole.substr(0, whole.find('}') + (whole.find('}') == whole.npos ? 0 : 1));
            // The view is not zero-terminated, hence the explicit length. The number in brackets
            // is the length of the whole answer, not of the part shown.
            CCLog(kLogInfo, "raw_string [%.*s] [%d]", static_cast<int>(text.size()), text.data(),
                  static_cast<int>(whole.size()));
            readDiffName(text, code, message);
        }
        if (code == 0) {
            if (m_diff_list_version == DifferenceList::kSourceLayout) {
                // The name must fit the layout that `parseDifferenceList` is later told to expect
                // through `m_diff_list_version`: "a.zip" becomes "a_v2.zip".
                message = myStrUtil::replaceAll(message, ".zip", "_v2.zip");
                CCLog(kLogInfo, "strMsg   m_diff_list_version %d  replaceAll  :%s", m_diff_list_version,
                      message.c_str());
            } else {
                CCLog(kLogInfo, "strMsg   m_diff_list_version %d  not  :%s", m_diff_list_version, message.c_str());
            }
            // A code 0 without a name asks for the directory itself; the server answers that as it likes.
            m_remote_path += message;
            HttpRequestInfo request;
            fillField(request.url, m_diff_zip_route + m_remote_path);
            fillField(request.file, message);
            request.timeout = kDiffTimeoutMs;
            myResService::sharedResService()->AsyncHttpRequest(request, new DifferenceFileListner(this), false, "",
                                                               false, 2, "", RRT_HTTP_VERSIONED);
        }
    }
    CCLog(kLogInfo, "resLoadInfo.load_result %d iRetCode %u  strMsg %s", info.result, code, message.c_str());
    // With code 0 the request for the list is under way and `OnDiffFinish` continues. Everything
    // below is the failure path.
    if (code == 0) return;
    CCLog(kLogInfo, "GetdiffentName error");
    myResService::LogError("GetdiffentName error %s", m_remote_path.c_str());
    m_loading_state = LS_DELAY_FINISH;
    setWorkConfig();
    m_deleay_finsh_flag = true;
}

void UpdateSteps::OnDiffFinish(unsigned long long, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [LoadDiffFinish]");
    memoryMark("Key-Path  [LoadDiffFinish]");
    if (info.result != RLR_LOAD_SUC) {
        CCLog(kLogInfo, "Get dfffer_file fail");
        delayFinish();
        return;
    }
    // Wrong magic and broken data are told apart for the log only; both end in the delayed finish,
    // before anything is added to the download list.
    const DifferenceList list = parseDifferenceList(bytesOf(info), m_diff_list_version,
                                                    scriptPackKey(myCCLuaEngine::defaultEngine()->getLuaState()));
    if (list.status == DifferenceList::Status::WrongMagic) {
        CCLog(kLogError, "file_header.fourcc != WINCLIENT_SCRIPT_FILE");
        delayFinish();
        return;
    }
    if (list.status == DifferenceList::Status::Broken) {
        CCLog(kLogError, "NAMESPACE_TESMO::DataDeflate::Inflate error ");
        delayFinish();
        return;
    }
    myResService::sharedResService()->ResetCalculateData();
    listDifferences(list.entries);
    // Also reached with an empty list, for which `listDifferences` adds nothing.
    m_loading_state = LS_DOWNLOAD_MUST;
}

// Splits the entries into files to check and files taken unchecked, then fills `m_download_list`
// with sizes and counts.
void UpdateSteps::listDifferences(const std::vector<LoadingFileInfo>& entries) {
    if (entries.empty()) return;
    myResService* service = myResService::sharedResService();
    const bool partPack = platformSetting("part_pak", 0) == 1;
    const bool chooseFlag = IsChooseFlagExist();

    myTimer timer;
    service->DiffentSourceInfoClean();
    std::set<std::string> toCheck, deferred;
    for (const LoadingFileInfo& entry : entries) {
        service->AddDiffSouceInfo(entry);
        (!partPack || chooseFlag || isMustDownload(entry.priority) ? toCheck : deferred).insert(entry.path);
    }
    CCLog(kLogInfo, "XMemFileReadOnly %lu", static_cast<unsigned long>(timer.getMicroseconds()));

    timer.reset();
    std::vector<std::string> paths;
    service->GetFilePacks().BathEnsureFileList(toCheck, paths);
    // Deferred files are listed without having been checked, so they count in the total and as
    // optional ones.
    paths.insert(paths.end(), deferred.begin(), deferred.end());
    CCLog(kLogInfo, "BathEnsureFileList %lu", static_cast<unsigned long>(timer.getMicroseconds()));

    timer.reset();
    m_total_size = 0;
    m_must_size = 0;
    const auto& sources = service->GetDiffSouceInfo();
    for (const std::string& path : paths) {
        const auto source = sources.find(path);
        // A path that has no recorded entry has no size or priority either, so it is skipped.
        if (source == sources.end()) continue;
        const LoadingFileInfo& entry = source->second;
        m_download_list.push_back(entry);
        m_total_size += entry.size;
        CCLog(kLogInfo, "need_download_res %s, priority %d", entry.path.c_str(), entry.priority);
        if (isMustDownload(entry.priority)) {
            m_must_size += entry.size;
            ++m_must_update;
        } else {
            ++m_choose_update;
        }
    }
    CCLog(kLogInfo, "loop %lu", static_cast<unsigned long>(timer.getMicroseconds()));
    // From bytes to KiB, once and after summing. Shifting each file would lose small ones: two
    // files of 600 bytes give 1 this way, but 0 if shifted one by one.
    m_total_size >>= 10;
    m_must_size >>= 10;
    CCLog(kLogInfo, "CCLoadingManager::OnDiffFinish must_size:%u total_size:%u", m_must_size, m_total_size);

    timer.reset();
    // Lower numbers come first, so files with priorities 0 to 99 precede those of 100 and above.
    // Files of equal priority are in no fixed order.
    std::sort(m_download_list.begin(), m_download_list.end(),
              [](const LoadingFileInfo& a, const LoadingFileInfo& b) { return a.priority < b.priority; });
    CCLog(kLogInfo, "sort %lu, need_download_size:%d ", static_cast<unsigned long>(timer.getMicroseconds()),
          static_cast<int>(m_total_size));
}

}  // namespace quellix
