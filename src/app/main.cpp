#include "app/THalvorenApplication.h"
#include "app/TfrmJSON.h"

int main(int argc, char* argv[]) {
    THalvorenApplication app(argc, argv);
    int result = 0;
    {
        // Creating the window runs the start-up, including the document named on the command
        // line; the window appears only afterwards.
        TfrmJSON window(QCoreApplication::arguments().mid(1),
                        QCoreApplication::applicationFilePath());
        window.show();
        result = app.exec();
    }
    return result;
}
