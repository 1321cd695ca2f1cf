// The file utility's application object: it runs the main dialog and the program
// ends with it. It keeps no settings and reads no command line; the one outside input
// is the environment hook QUOREL_FILEUTIL_OPEN_FOLDER, a folder opened at start as if
// it had been chosen with Open Folder (demos and screenshots use it).
#pragma once

namespace qrex {
class IPrompter;
}

class CQuorelFileUtilApp {
public:
    static constexpr const char* kOpenFolderVariable = "QUOREL_FILEUTIL_OPEN_FOLDER";

    explicit CQuorelFileUtilApp(qrex::IPrompter& prompter) : m_Prompter(prompter) {}

    // Runs the main dialog modally; the program's exit code.
    int InitInstance();

private:
    qrex::IPrompter& m_Prompter;
};
