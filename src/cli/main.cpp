/*
 * Hands the standard streams and the arguments after the program name to TCliApp.
 */
#include "cli/TCliApp.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    TCliApp app(std::cin, std::cout, std::cerr);
    return app.Run(std::vector<std::string>(argv + 1, argv + argc));
}
