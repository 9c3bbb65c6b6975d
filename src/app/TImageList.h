#pragma once

#include <QIcon>

// The program's pictures, addressed by the image positions the commands and the tree use
// (0 New, 2 Save, 46 Open, ..., 68-71 the four type icons). A position without a picture gives
// a null icon. Standard commands take the desktop theme's icon where one fits; everything else,
// and every command on a desktop without that theme icon, uses the program's own drawing.
class TImageList {
public:
    enum Index : int {
        imgNew = 0,
        imgEditNode = 1,
        imgSave = 2,
        imgPaste = 4,
        imgDelete = 6,
        imgBack = 8,
        imgFocus = 11,
        imgPrint = 12,
        imgPreferences = 13,
        imgHistory = 25,
        imgAddChild = 39,
        imgClose = 41,
        imgOpen = 46,
        imgAddParent = 52,
        imgExpandAll = 66,
        imgCollapseAll = 67,
        imgBoolean = 68,
        imgNull = 69,
        imgString = 70,
        imgNumber = 71,
        // Pictures of this program's own commands, after the 72 of the list.
        imgUndo = 72,
        imgRedo = 73,
    };

    // The picture at `index`, or a null icon.
    static QIcon Icon(int index);

    // The program's own picture at `index`, never a theme icon (the type icons in the tree are
    // always these, so that they read the same on every desktop).
    static QIcon OwnIcon(int index);

    // The program's window icon.
    static QIcon AppIcon();
};
