// Shared pieces of the signal tracer's tests: the Qt application object, project
// files written from lines, and a log that records what the model says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "QrTestKit/QrTestProject.h"

namespace qsttest {

// The process's QCoreApplication (created on first use).
void EnsureApp();

// The canonical header of the tests' files.
inline const std::string kHeader = "$Ver,1,IQ FileName,rec.iqq,IQ Rate,1250000,Center,433920000,Tracking,1,AGC,1";

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                qrtest::QrTestEncoding encoding = qrtest::QrTestEncoding::Utf16LeBom,
                qrtest::QrTestLineEnd lineEnd = qrtest::QrTestLineEnd::CrLf);

struct LogRecorder {
    std::vector<std::string> lines;
    // Whether any line contains `text`.
    bool Contains(const std::string& text) const;
    int CountContaining(const std::string& text) const;
    std::string Joined() const;
};

}  // namespace qsttest
