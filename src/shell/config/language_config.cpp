/*
 * Keeps a fixed table of Chinese update texts in one shared object, filled at construction and
 * only looked up afterwards.
 */
#include "shell/config/language_config.h"

#include "foundation/object/shared_instance.h"

namespace quellix {

LanguageConfig* LanguageConfig::shareLanguageConfig() {
    static SharedInstance<LanguageConfig> shared;
    return shared.get();
}

LanguageConfig::LanguageConfig()
    : m_messages{
          {"CURRENT_LOAING_PROCCESS", "当前更新进度"},
          {"DOWM_SPEED", "下载速度"},
          {"TOTAL_PROCCESS", "总进度"},
          {"UPDATE_VERSION", "请更新到最新版本"},
          {"CHECK_WIFI", "文件下载失败，请检查网络 错误码"},
          {"DOWNING_FILES", "正在下载最新文件..."},
          {"RELEASE_FILES", "正在释放文件..."},
          {"ENTER_GAME", "进入游戏中..."},
          {"CHECKING_VERSION", "检查最新版本..."},
      } {}

// Keys match exactly as they are spelled in the table, so renaming one there leaves its callers
// with an empty text.
const std::string& LanguageConfig::GetString(const std::string& key) const {
    // Static because the caller receives a reference, which must stay valid after this call
    // returns.
    static const std::string kNone;
    const auto found = m_messages.find(key);
    return found == m_messages.end() ? kNone : found->second;
}

}  // namespace quellix
