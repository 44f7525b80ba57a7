#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "resources/packs/path_info.h"

namespace quellix {

/// How a load ended.
enum ResLoadResult : int32_t {
    RLR_LOAD_SUC = 0,
    RLR_LOAD_FAIL = 1,
    RLR_NOT_FOUND = 2,
    RLR_NO_MEMORY = 4,
    RLR_HTTP_FAIL = 5,
    RLR_WRITE_FAIL = 8,
};

/// What a load request asks for, as the workers treat it.
enum ResRequestType : int32_t {
    /// A pack file, read locally first.
    RRT_LOCAL_FIRST = 0,
    /// A plain HTTP request, its answer kept in memory.
    RRT_HTTP = 1,
    /// A versioned pack file, read when current and downloaded otherwise.
    RRT_VERSIONED = 2,
    /// A download saved under the game root.
    RRT_HTTP_SAVE = 3,
    /// A plain HTTP request with a version parameter.
    RRT_HTTP_VERSIONED = 4,
    /// A plain HTTP request whose answer is not read.
    RRT_HTTP_SEND_ONLY = 5,
};

/// A plain HTTP request. Callers fill it with zeroes first; every text is zero-terminated.
struct HttpRequestInfo {
    static constexpr size_t kUrlLength = 256;
    static constexpr size_t kFileLength = 64;
    static constexpr size_t kMaxParameters = 10;
    static constexpr size_t kNameLength = 64;
    static constexpr size_t kValueLength = 1024;

    uint8_t reserved = 0;
    std::array<char, kUrlLength> url{};
    /// The file requested in the URL's directory.
    std::array<char, kFileLength> file{};
    uint8_t count = 0;
    std::array<std::array<char, kNameLength>, kMaxParameters> names{};
    std::array<std::array<char, kValueLength>, kMaxParameters> values{};
    uint16_t priority = 0;
    /// Milliseconds; -1 when none was given.
    int32_t timeout = 0;
    int32_t retryLimit = 0;
    int32_t retryCount = 0;
};

/// The result of a load, as it travels through the queues of the resource service. It is copied by value with its
/// bytes pointer, never with its bytes: whoever ends its journey frees the bytes once, with `myMemTool`.
struct ResLoadInfo {
    int32_t result = RLR_NOT_FOUND;
    RealPathInfo pathInfo;
    /// Followed by one spare zero byte, so that a text file reads as a C string.
    unsigned char* data = nullptr;
    int32_t length = 0;
    int32_t reserved = 0;
    uint8_t bodyFlag = 0;
    int32_t requestType = RRT_LOCAL_FIRST;
    HttpRequestInfo http;
};

/// The allocation of loaded bytes, with running totals for statistics.
class myMemTool {
public:
    /// A length of 0 or less allocates nothing and succeeds.
    static bool MallocResLoadInfo(ResLoadInfo& info, int length);
    /// Frees only the bytes of a successful record that has any: a record that failed carries none.
    static void FreeResLoadInfo(ResLoadInfo& info);

    static inline std::atomic<uint64_t> m_resload_size = 0;
    static inline std::atomic<uint64_t> m_resunload_size = 0;
};

}  // namespace quellix
