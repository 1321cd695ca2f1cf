/*
 * Shared test helpers: EnsureApp creates one QCoreApplication on first call and reuses it
 * afterwards, WriteLines encodes lines through the test kit and writes the bytes, and LogRecorder
 * searches the lines it has collected.
 */
#include "TracerTestSupport.h"

#include <QCoreApplication>

#include "QrTestKit/QrTestDir.h"

namespace qsttest {

void EnsureApp() {
    // Static because QCoreApplication keeps a reference to argc and the argv array, which must
    // outlive it.
    static int argc = 1;
    static char name[] = "tracer_tests";
    static char* argv[] = {name, nullptr};
    // The object lives until the process ends.
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                qrtest::QrTestEncoding encoding, qrtest::QrTestLineEnd lineEnd) {
    qrtest::QrWriteFileBytes(path, qrtest::QrEncodeTestText(lines, encoding, lineEnd));
}

bool LogRecorder::Contains(const std::string& text) const { return CountContaining(text) > 0; }

int LogRecorder::CountContaining(const std::string& text) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice counts once.
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::string LogRecorder::Joined() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace qsttest
