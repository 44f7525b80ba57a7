#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "shell/lua/error_report.h"
#include "shell/lua/lua_engine.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {

/// Writes down what would be uploaded.
class RecordingUploader : public ErrorLogUploader {
public:
    void upload(const std::string& url, const std::string& text) override { sent.push_back(url + " " + text); }
    std::vector<std::string> sent;
};

/// A fresh default engine with every binding, installed as the process's script engine.
class LuaTest : public testing::Test {
protected:
    LuaTest();
    ~LuaTest() override;

    /// Runs the chunk and fails the test when it raises.
    void run(const std::string& code);
    /// The error that the chunk raises, or "" when it raises none.
    std::string errorOf(const std::string& code);
    int top() const { return lua_gettop(L); }
    /// The user defaults keep the file path they first computed for the rest of the process, so the tests of a
    /// program that use them share this directory as the writable path; it is set, and left without the file.
    static const TempDirectory& userDefaultsDirectory();

    LogCapture log;
    RecordingUploader uploader;
    myCCLuaEngine* engine;
    lua_State* L;
};

}  // namespace quellix
