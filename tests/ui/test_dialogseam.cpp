/*
 * Checks the dialog seam: Dialogs() throws while none is installed, and a nested scripted set
 * restores the outer one on destruction.
 */
#include "scripteddialogs.h"
#include "ui/udialogseam.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DialogSeam, AskingBeforeAnyIsInstalledIsAnError) {
    ASSERT_EQ(SetDialogs(nullptr), nullptr);
    EXPECT_THROW((void)Dialogs(), std::logic_error);
}

TEST(DialogSeam, AScriptPutsBackTheSeamBeforeIt) {
    TScriptedDialogs outer;
    {
        TScriptedDialogs inner;
        EXPECT_EQ(&Dialogs(), &inner);
    }
    EXPECT_EQ(&Dialogs(), &outer);
}

} // namespace
