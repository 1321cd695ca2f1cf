// Build step: writes the bars' button faces, drawn by our own code, into the folder
// given as the only argument (the "img" folder beside the program).
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "CControlImages.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder) || !qrex::CControlImages::WriteButtonFaces(folder)) {
        std::fprintf(stderr, "cannot write the button faces into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
