/*
 * Runs the sample's Python tools as child processes and waits for them. `runSamplePython` does the
 * work, `runSampleWriter` turns its failure into a test failure, and `sampleBytes` reads the
 * written file back.
 */
#include "support/sample_writer.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <vector>

#include "foundation/io/whole_file.h"
#include "support/temp_directory.h"

extern char** environ;

namespace quellix {

bool runSamplePython(const std::vector<std::string>& arguments) {
    // The child gets its own environment: setting the test's would race with threads that read it, such as a
    // worker whose log line asks for the time zone.
    std::vector<std::string> variables = {std::string("PYTHONPATH=") + QUELLIX_SAMPLE_TOOLS,
                                          "PYTHONDONTWRITEBYTECODE=1"};
    // Inherited entries of these two names are left out, so the child sees each just once, with
    // the value set above.
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        if (!entry.starts_with("PYTHONPATH=") && !entry.starts_with("PYTHONDONTWRITEBYTECODE=")) {
            variables.emplace_back(entry);
        }
    }
    // These pointers reach into the strings of `variables`, which must not change from here until
    // the spawn; the list has to end in null.
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> command = {"/usr/bin/python3"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    // A child that was ended by a signal counts as failed, as does a nonzero exit code.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runSampleWriter(const char* format, const std::string& file, const std::string& description) {
    ASSERT_TRUE(runSamplePython({"-m", "quellix_formats", format, file, description}))
        << "the sample writer failed on " << description;
}

Bytes sampleBytes(const char* format, const std::string& description) {
    const TempDirectory directory;
    const std::string file = directory / "sample";
    runSampleWriter(format, file, description);
    // A failed assertion leaves only `runSampleWriter`, so this line is still reached and a file
    // that cannot be read gives empty bytes.
    return readFile(file).value_or(Bytes{});
}

}  // namespace quellix
