// The image list shared by the main window's toolbar, menus, actions and tree view.
#pragma once

#include <QIcon>

constexpr int ImageCount = 29;

// Indexes with a fixed role in the main window.
enum TImageIndex : int {
    ImgNew = 0,
    ImgOpen = 1,
    ImgSave = 2,
    ImgAddSibling = 3,
    ImgAddChild = 4,
    ImgDelete = 5,
    ImgTextEncryption = 6,
    ImgCopy = 8,
    ImgCut = 9,
    ImgExit = 10,
    ImgFolderCollapsed = 11,
    ImgFolderExpanded = 12,
    ImgLeaf = 13,
    ImgMoveDown = 15,
    ImgMoveUp = 16,
    ImgPaste = 17,
    ImgNewSibling = 19,
    ImgAbout = 20,
    ImgDecrypt = 21, // the text encryption window's Decrypt
    ImgSearch = 22,
    ImgUndo = 23,
    ImgRedo = 24,
    ImgSelectAll = 25,
    ImgReplace = 26,
    ImgPreview = 27,
    ImgPrint = 28,
};

// The picture of an index at 16 x 16 with its 32 x 32 form for high resolutions; a null icon outside
// 0 .. ImageCount - 1.
[[nodiscard]] QIcon ToolImage(int index);
