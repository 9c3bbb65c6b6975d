#pragma once

#include <memory>

class TJSONLoader;

// The parse of the document named on the command line, begun in the first moment of the program,
// before the window's code and Qt with it are loaded, and taken over by the window that opens
// that document. Qt-free, so that the program starts it before it loads anything else.
//
// Main thread only.
class TStartedParse {
public:
    // Begins the parse of the first argument when that is no option (Qt takes only options out
    // of the arguments); a name that is no regular file starts nothing. Returns at once, or for
    // a large document once its text has been read. Call it first thing in main, with main's
    // arguments.
    static void Start(int argc, const char* const* argv);
    // Hands the parse to the window that opens the command line's document; nothing else may
    // use it. nullptr when none was started or it was taken already.
    static std::unique_ptr<TJSONLoader> Take();
};
