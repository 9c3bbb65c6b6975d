#include "app/TStartedParse.h"
#include "app/TWindowModule.h"

// Qt-free: the parse of the document named on the command line begins before the window's code,
// and Qt's libraries with it, are loaded (WindowMain.cpp holds the rest of the start).
int main(int argc, char* argv[]) {
    TStartedParse::Start(argc, argv);
    return TWindowModule::Run(HALVOREN_WINDOW_MODULE, argc, argv);
}
