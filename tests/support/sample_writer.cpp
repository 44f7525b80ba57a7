#include "support/sample_writer.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "foundation/io/whole_file.h"
#include "support/temp_directory.h"

extern char** environ;

namespace quellix {

void runSampleWriter(const char* format, const std::string& file, const std::string& description) {
    setenv("PYTHONPATH", QUELLIX_SAMPLE_TOOLS, 1);
    setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
    std::vector<std::string> arguments = {"/usr/bin/python3", "-m", "quellix_formats", format, file, description};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sample writer failed on " << description;
}

Bytes sampleBytes(const char* format, const std::string& description) {
    const TempDirectory directory;
    const std::string file = directory / "sample";
    runSampleWriter(format, file, description);
    return readFile(file).value_or(Bytes{});
}

}  // namespace quellix
