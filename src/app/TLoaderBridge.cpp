/*
 * Refuses all document loading and saving: constructing a bridge, building a tree or saving one
 * throws the same translated runtime error, while Available can be asked beforehand without an
 * exception.
 */
#include "app/TLoaderBridge.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

[[noreturn]] void NotBuilt() {
    throw std::runtime_error(QCoreApplication::translate(
                                 "TLoaderBridge", "This build of the program cannot load or save "
                                                  "documents: its document loader is missing.")
                                 .toStdString());
}

} // namespace

// Empty, yet it must be complete before the destructor below, where the unique_ptr needs the full
// type.
struct TLoaderBridge::TImpl {};

TLoaderBridge::TLoaderBridge(const std::string& fileName, const std::string& text) {
    (void)fileName;
    (void)text;
    NotBuilt();
}

TLoaderBridge::~TLoaderBridge() = default;

bool TLoaderBridge::Parsed() const {
    return false;
}

void TLoaderBridge::BuildTree(TNodeStore& store) {
    (void)store;
    NotBuilt();
}

void TLoaderBridge::SaveTree(TNodeStore& store, const std::string& fileName, bool utf8) {
    (void)store;
    (void)fileName;
    (void)utf8;
    NotBuilt();
}

bool TLoaderBridge::Available() {
    return false;
}
