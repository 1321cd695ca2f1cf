/*
 * Runs the main dialog modally, first opening the environment variable's folder when it is set;
 * always returns zero.
 */
#include "CQuorelFileUtilApp.h"

#include <QString>

#include "CQuorelFileUtilDlg.h"

int CQuorelFileUtilApp::InitInstance() {
    CQuorelFileUtilDlg dialog(m_Prompter);
    const QString folder = qEnvironmentVariable(kOpenFolderVariable);
    if (!folder.isEmpty()) dialog.OpenFolder(folder);
    dialog.exec();
    return 0;
}
