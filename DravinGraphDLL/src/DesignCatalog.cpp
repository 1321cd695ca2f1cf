/*
 * Supplies design texts compiled into the library and finds design files on disk. BuiltInText
 * matches one of five shipped names without regard to case, BuiltIn parses that text over
 * DefaultGraphDesign, and ForInstance picks the starting design for each instance index. Locate
 * turns a name into a path to read. Absolute paths are used as given, plain names are tried beside
 * the library and then beside the program, and any other name yields an empty string.
 */
#include "DesignCatalog.h"

#include <QCoreApplication>
#include <QString>
#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "DesignFileReader.h"
#include "DesignTexts.inc"

namespace dravin {

namespace {

// Names longer than this are refused before any path is built.
constexpr std::size_t kMaxNameBytes = 4096;

// Any object of the library gives dladdr the library's own file.
const int kLibraryAnchor = 0;

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps tolower defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::filesystem::path LibraryDir() {
    Dl_info info{};
    // dladdr returns 0 when the address belongs to no loaded object.
    if (dladdr(&kLibraryAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code ec;
    const auto path = std::filesystem::weakly_canonical(info.dli_fname, ec);
    // If making the path canonical fails, the parent of the raw loader path is used instead.
    return ec ? std::filesystem::path(info.dli_fname).parent_path() : path.parent_path();
}

std::filesystem::path ProgramDir() {
    // applicationDirPath needs a live application object, so without one this directory is
    // skipped.
    if (QCoreApplication::instance() == nullptr) return {};
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload reports failures through ec instead of throwing, so a path that
    // cannot be checked simply counts as no file.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string_view DesignCatalog::BuiltInText(std::string_view fileName) {
    static constexpr struct {
        std::string_view name;
        std::string_view text;
    } kFiles[] = {{"Spectrum.dgd", kSpectrumDgd},
                  {"Power.dgd", kPowerDgd},
                  {"GPS.dgd", kGpsDgd},
                  {"IQData.dgd", kIQDataDgd},
                  {"FileUtilSpectrum.dgd", kFileUtilSpectrumDgd}};
    for (const auto& f : kFiles) {
        if (SameNameIgnoringCase(f.name, fileName)) return f.text;
    }
    return {};
}

bool DesignCatalog::BuiltIn(std::string_view fileName, GraphDesign& out) {
    const std::string_view text = BuiltInText(fileName);
    if (text.empty()) return false;
    GraphDesign d = DefaultGraphDesign();
    std::string error;
    // Parse errors are dropped, and out is written only after a successful parse.
    if (!DesignFileReader::Parse(text, d, error)) return false;
    out = std::move(d);
    return true;
}

GraphDesign DesignCatalog::ForInstance(int index) {
    // Indices 3 and 4 both start from the IQData design.
    static constexpr std::string_view kByInstance[kGraphInstanceCount] = {
        "Spectrum.dgd", "Power.dgd", "GPS.dgd", "IQData.dgd", "IQData.dgd"};
    GraphDesign d = DefaultGraphDesign();
    // An index out of range, or a built-in text that fails to parse, leaves the plain default
    // design.
    if (index >= 0 && index < kGraphInstanceCount) BuiltIn(kByInstance[index], d);
    return d;
}

bool DesignCatalog::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

std::string DesignCatalog::Locate(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return {};
    const std::filesystem::path given{std::string(name)};
    // An absolute path skips the plain-name test and the directory search.
    if (given.is_absolute()) return IsFile(given) ? given.string() : std::string();
    if (!IsPlainName(name)) return {};
    // Only these two directories are joined with the name, so a relative name never resolves
    // against the working directory.
    for (const auto& dir : {LibraryDir(), ProgramDir()}) {
        if (dir.empty()) continue;
        const auto candidate = dir / given;
        if (IsFile(candidate)) return candidate.string();
    }
    return {};
}

}  // namespace dravin
