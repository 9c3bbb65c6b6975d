/*
 * Holds one program-wide association pointer, which Install replaces without deleting the previous
 * object.
 */
#include "prefs/TFileAssociation.h"

namespace {

TFileAssociation* gAssociation = nullptr;

} // namespace

TFileAssociation* TFileAssociation::Current() {
    return gAssociation;
}

void TFileAssociation::Install(TFileAssociation* association) {
    gAssociation = association;
}
