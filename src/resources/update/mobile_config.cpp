#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "extensions/network/http_client.h"
#include "extensions/network/http_request.h"
#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/application.h"
#include "resources/packs/path_tool.h"
#include "resources/service/res_service.h"
#include "resources/update/request_fields.h"
#include "resources/update/update_listeners.h"
#include "resources/update/update_steps.h"
#include "shell/config/lua_config.h"
#include "shell/lua/lua_engine.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {
namespace {

constexpr const char* kChunkName = "MobileTable ";
constexpr const char* kTable = "MobileTable";
/// A configuration that runs longer than this is stopped: it would hold the GL thread for good.
constexpr int kInstructionLimit = 10'000'000;
/// Tables nest at most this deep in what is copied: a table that holds itself would never end.
constexpr int kMaxTableDepth = 16;
/// Values copied at most, since shared tables would be copied once for every reference.
constexpr int kMaxCopiedValues = 65'536;
/// The configuration's state may hold this much: a few instructions that double a text would take all there is.
constexpr size_t kSandboxMemory = 16 << 20;
/// Bytes of text copied at most, for the same reason as the values: one long text may be referred to many times.
constexpr size_t kMaxCopiedBytes = 4 << 20;
constexpr int kReportTimeoutSeconds = 3;

lua_State* scriptState() { return myCCLuaEngine::defaultEngine()->getLuaState(); }

/// Pushes `MobileTable[key]` of the scripts' state, or nil; the caller pops two values.
int pushMobileValue(lua_State* L, const char* key) {
    lua_getglobal(L, kTable);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, key);
    } else {
        lua_pushnil(L);
    }
    return lua_type(L, -1);
}

}  // namespace

std::string mobileTableText(const char* key) {
    lua_State* L = scriptState();
    if (!L) return {};
    std::string text;
    if (pushMobileValue(L, key) == LUA_TSTRING) {
        size_t length = 0;
        const char* value = lua_tolstring(L, -1, &length);
        text.assign(value, std::min(length, UpdateSteps::kMobileTextCapacity));
    }
    lua_pop(L, 2);
    return text;
}

int mobileTableNumber(const char* key) {
    lua_State* L = scriptState();
    if (!L) return 0;
    const int value = pushMobileValue(L, key) == LUA_TNUMBER ? saturate<int>(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 2);
    return value;
}

namespace {

void stopRunaway(lua_State* L, lua_Debug*) { luaL_error(L, "the configuration runs too long"); }

/// The sandbox's allocator: what it holds, against `kSandboxMemory`. A refusal is Lua's "not enough memory".
void* allocateInSandbox(void* held, void* block, size_t oldSize, size_t size) {
    size_t& bytes = *static_cast<size_t*>(held);
    if (size == 0) {
        std::free(block);
        bytes -= oldSize;
        return nullptr;
    }
    if (size > oldSize && size - oldSize > kSandboxMemory - bytes) return nullptr;
    void* moved = std::realloc(block, size);
    if (moved) bytes = bytes - oldSize + size;
    return moved;
}

/// What is left to copy into the scripts' state.
struct CopyBudget {
    int values = kMaxCopiedValues;
    size_t bytes = kMaxCopiedBytes;
};

/// Copies the plain value at `index` of `from` onto the stack of `to`; false, pushing nothing, for anything else and
/// for what the budget has no room for.
bool copyPlain(lua_State* from, int index, lua_State* to, int depth, CopyBudget& budget) {
    if (--budget.values < 0) return false;
    switch (lua_type(from, index)) {
    case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); return true;
    case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, index)); return true;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(from, index, &length);
        if (length > budget.bytes) return false;
        budget.bytes -= length;
        lua_pushlstring(to, text, length);
        return true;
    }
    case LUA_TTABLE: {
        if (depth >= kMaxTableDepth) return false;
        const int table = index < 0 ? lua_gettop(from) + index + 1 : index;
        lua_newtable(to);
        lua_pushnil(from);
        while (lua_next(from, table)) {
            const int keyType = lua_type(from, -2);
            if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER || keyType == LUA_TBOOLEAN) {
                if (copyPlain(from, -2, to, depth + 1, budget)) {
                    if (copyPlain(from, -1, to, depth + 1, budget)) {
                        lua_rawset(to, -3);
                    } else {
                        lua_pop(to, 1);
                    }
                }
            }
            lua_pop(from, 1);
        }
        return true;
    }
    default: return false;
    }
}

/// The file's first bytes, as many as its reader has room for; empty when it cannot be read.
bool readConfigFile(const std::string& path, std::string& text) {
    CCLog(kLogInfo, "_mobile_config_reader begin open file %s", path.c_str());
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        CCLog(kLogInfo, "_mobile_config_reader fail to open file: %s", path.c_str());
        return false;
    }
    text.resize(UpdateSteps::kConfigFileCapacity);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    text.resize(std::strlen(text.c_str()));
    CCLog(kLogInfo, "_mobile_config_reader success, length %d", static_cast<int>(text.size()));
    return !text.empty();
}

/// Replaces the cache with the answer, whole; a failure leaves the old cache.
void writeCache(const std::string& path, std::string_view text) {
    CCLog(kLogInfo, "OnConfigFinish succ, writing cache file %s", path.c_str());
    const std::string directory = XFileHelper::GetFilePath(path);
    CCLog(kLogInfo, "_mobile_config_writer create dir %s", directory.c_str());
    if (!SysPath::CreateDir(directory)) return;
    CCLog(kLogInfo, "_mobile_config_writer create file %s", path.c_str());
    CCLog(kLogInfo, "_mobile_config_writer open file %s", path.c_str());
    if (!replaceFile(path, asBytes(text.data(), text.size()))) {
        CCLog(kLogInfo, "_mobile_config_writer fail to open file: %s", path.c_str());
        return;
    }
    CCLog(kLogInfo, "_mobile_config_writer write success");
}

}  // namespace

MobileConfigRun runMobileConfig(lua_State* L, std::string_view chunk, std::string& error) {
    size_t held = 0;
    lua_State* sandbox = lua_newstate(allocateInSandbox, &held);
    if (!sandbox) {
        error = "no memory for the configuration";
        return MobileConfigRun::Failed;
    }
    // Compiled code would not stop at the count hook.
    luaJIT_setmode(sandbox, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_sethook(sandbox, stopRunaway, LUA_MASKCOUNT, kInstructionLimit);
    MobileConfigRun run = MobileConfigRun::NoTable;
    if (luaL_loadbufferx(sandbox, chunk.data(), chunk.size(), kChunkName, "t") != 0) {
        run = MobileConfigRun::Failed;
    } else {
        lua_newtable(sandbox);
        lua_pushvalue(sandbox, -1);
        lua_setfenv(sandbox, -3);
        lua_insert(sandbox, -2);
        if (lua_pcall(sandbox, 0, 0, 0) != 0) run = MobileConfigRun::Failed;
    }
    if (run == MobileConfigRun::Failed) {
        const char* message = lua_tostring(sandbox, -1);
        error = message ? message : "error object is not a string";
    } else {
        lua_getfield(sandbox, -1, kTable);
        CopyBudget budget;
        if (lua_istable(sandbox, -1) && copyPlain(sandbox, -1, L, 0, budget)) {
            lua_setglobal(L, kTable);
            run = MobileConfigRun::Defined;
        }
    }
    lua_close(sandbox);
    return run;
}

void UpdateSteps::SendGetConfigFileRequest(ILoadFinishListner* listener, std::string path) {
    holdListener(listener);
    m_remote_path = std::move(path);
    m_loading_state = LS_GET_CONFIG;

    const myCCLuaConfig& platform = myCCLuaConfig::Instance();
    HttpRequestInfo info;
    fillField(info.url, m_config_cgi);
    fillField(info.file, kConfigFile);
    info.timeout = XFileHelper::IsExist(revisionFlagPath()) ? kConfigTimeoutMs : kFirstRunConfigTimeoutMs;
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    addParameter(info, "ditch_name", platform.ditch_name);
    addParameter(info, "sdk_version", platform.android_sdk_version);
    addParameter(info, "client_type", std::to_string(CCApplication::kTargetAndroid));
    addParameter(info, "channel_id", bridge->getChannelId());
    addParameter(info, "platform_appid", bridge->getPlatformAppId());
    addParameter(info, "os_type", "android");
    addParameter(info, "client_uid", CCDevice::getDeviceId());

    m_loading_finish = false;
    myResService* service = myResService::sharedResService();
    service->StartHttpThread(kUpdateHttpThreads);
    service->AsyncHttpRequest(info, new GetConfigHttpListner(this), false, "", false, 2, "", RRT_HTTP);
}

bool UpdateSteps::readStoredConfig(std::string& text) {
    const std::string cache = myPathTool::CombinePath(cacheDirectory(), kCacheFile);
    const std::string shipped = myPathTool::CombinePath(resourceRoot(), kShippedCopy);
    // An empty or unreadable cache is no cache.
    std::string path = cache;
    bool read = false;
    if (XFileHelper::IsExist(cache)) {
        CCLog(kLogInfo, "OnConfigFinish error, reading cache file %s", cache.c_str());
        read = readConfigFile(cache, text);
    }
    if (!read) {
        path = shipped;
        CCLog(kLogInfo, "OnConfigFinish error, reading cache file %s", shipped.c_str());
        read = readConfigFile(shipped, text);
    }
    if (!read || myCCLuaConfig::Instance().isVietnamPlatform()) {
        CCLog(kLogInfo, "OnConfigFinish error, failed to read cache file %s", path.c_str());
        return false;
    }
    CCLog(kLogInfo, "OnConfigFinish error, using cache file %s, config %s", path.c_str(), text.c_str());
    return true;
}

void UpdateSteps::OnConfigFinish(unsigned long long, const ResLoadInfo& info) {
    CCLog(kLogInfo, "Key-Path  [OnConfigFinish]");
    const bool answered = info.result == RLR_LOAD_SUC;
    std::string text;
    if (!answered) {
        if (!readStoredConfig(text)) {
            m_loading_state = LS_CONFIG_FAIL;
            LoadingFinsh();
            return;
        }
    } else {
        if (info.data && info.length > 0) {
            const char* body = reinterpret_cast<const char*>(info.data);
            text.assign(body, strnlen(body, static_cast<size_t>(info.length)));
        }
        CCLog(kLogInfo, "OnConfigFinish %s", text.c_str());
    }

    // Servers rely on this: the chunk ends at the first "}", nested tables or not.
    const size_t brace = text.find('}');
    const std::string_view chunk =
        brace == std::string::npos ? std::string_view() : std::string_view(text).substr(0, brace + 1);
    std::string error;
    switch (runMobileConfig(scriptState(), chunk, error)) {
    case MobileConfigRun::Failed:
        CCLog(kLogError, "OnConfigFinish lua error %s", error.c_str());
        m_loading_state = LS_CONFIG_ERROR;
        break;
    case MobileConfigRun::Defined:
        if (answered) writeCache(myPathTool::CombinePath(cacheDirectory(), kCacheFile), text);
        break;
    case MobileConfigRun::NoTable: break;
    }

    myResService* service = myResService::sharedResService();
    const std::string resRoot = mobileTableText("res_root");
    service->SetRemoteUrlPath(resRoot);
    CCLog(kLogInfo, "resl_url  %s", resRoot.c_str());
    const std::string resRoot2 = mobileTableText("res_root2");
    service->SetRemoteUrlPath2(resRoot2);
    CCLog(kLogInfo, "resl_url2  %s", resRoot2.c_str());
    LogConfig::g_error_http_url = mobileTableText("error_url");
    m_diff_cgi = mobileTableText("update_cgi_url");
    CCLog(kLogInfo, "update_cgi_url  %s", m_diff_cgi.c_str());
    const int inMaintain = mobileTableNumber("in_maintain");
    m_diff_zip_route = mobileTableText("diff_cgi");
    CCLog(kLogInfo, "diff_cgi  %s", m_diff_zip_route.c_str());
    m_update_url = mobileTableText("android_update_url");
    const int violence = mobileTableNumber("android_is_violence");
    const int remind = mobileTableNumber("android_is_tip");

    if (inMaintain == 1) {
        m_loading_state = LS_IN_MAINTAIN;
        LoadingFinsh();
        return;
    }
    if (inMaintain == 2) LoadingUnits::size = LoadingUnits::speed = " ";
    if (violence != 0) {
        m_loading_state = LS_FORCE_UPDATE;
        LoadingFinsh();
        return;
    }
    if (remind != 0) {
        CCDevice::popUpdateMessage("", tip("remind_update").c_str(), tip("confirm").c_str(), tip("cancel").c_str(),
                                   m_update_url.c_str());
    }
    if (IsK9IOSMaintainReport()) K9IOSMaintainReport("config_got", "");
    myBeginWithFileRelease(m_load_finish_listner.get(), m_remote_path);
}

void UpdateSteps::popUpdateMessage() {
    CCDevice::popUpdateMessage("", tip("force_update").c_str(), tip("confirm").c_str(), tip("cancel").c_str(),
                               m_update_url.c_str());
}

bool UpdateSteps::IsK9() { return myCCLuaConfig::Instance().plat_url_device_static.find("k9") != std::string::npos; }

bool UpdateSteps::IsInMaintain() { return mobileTableNumber("in_maintain") == 2; }

bool UpdateSteps::IsK9IOSMaintainReport() { return IsInMaintain() && IsK9(); }

void UpdateSteps::K9IOSMaintainReport(std::string ac_type, std::string ac_param) {
    if (!IsK9IOSMaintainReport()) return;
    const myCCLuaConfig& platform = myCCLuaConfig::Instance();
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    Ref<myCCHttpRequest> request = makeRef<myCCHttpRequest>();
    request->m_url = platform.plat_url_device_static;
    request->m_requestType = myCCHttpRequest::kHttpGet;
    request->setRequestData("ditch_name", platform.ditch_name);
    request->setRequestData("sdk_version", platform.ios_sdk_version);
    request->setRequestData("client_type", CCDevice::getDeviceModel());
    request->setRequestData("channel_id", bridge->getChannelId());
    request->setRequestData("platform_appid", bridge->getPlatformAppId());
    // The statistics server files these reports under "ios", whatever the device.
    request->setRequestData("os_type", "ios");
    request->setRequestData("client_uid", CCDevice::getMacAddress());
    request->setRequestData("ac", "mt_report");
    request->setRequestData("ac_type", ac_type);
    request->setRequestData("ac_param", ac_param);
    request->m_connectTimeout = kReportTimeoutSeconds;
    request->m_readTimeout = kReportTimeoutSeconds;
    myCCHttpClient::getInstance()->send(request.get());
}

}  // namespace quellix
