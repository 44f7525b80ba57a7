#pragma once

#include <jni.h>

#include <string>

namespace quellix {

/// The process's one Java VM, started on first use under -Xcheck:jni. The host's classes and the tests' own are
/// found only through a class loader of their own, as a device's application loader holds them: from the test
/// program's main thread (see `runTestsOnGameThread`), and never from a thread that native code attached.
/// The library has been handed the VM as its load hook would hand it. The calling thread is attached; a VM cannot
/// be started twice in one process, so it is never destroyed.
JNIEnv* testJvm();

/// Runs `run` inside a native method of a class of the game's loader, as the Java renderer calls the library on its
/// GL thread; its answer, or 1 when the VM did not start.
int runTestsOnGameThread(int (*run)());

/// What -Xcheck:jni and the VM printed while `run` ran, on standard output and standard error.
template <class Run>
std::string jvmOutputOf(Run run);

/// The Java string as its UTF-16 units, for comparing with `u"..."`.
std::u16string javaChars(JNIEnv* env, jstring text);

}  // namespace quellix

#include <gtest/gtest.h>

namespace quellix {

template <class Run>
std::string jvmOutputOf(Run run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    std::string printed = testing::internal::GetCapturedStdout();
    return printed + testing::internal::GetCapturedStderr();
}

}  // namespace quellix
