#pragma once

#include <jni.h>

#include <string>

namespace quellix {

/// The process's one Java VM, started on first use with the host's classes and the tests' own on its class path,
/// under -Xcheck:jni. The library has been handed the VM as its load hook would hand it. The calling thread
/// is attached; a VM cannot be started twice in one process, so it is never destroyed.
JNIEnv* testJvm();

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
