// One application object for a test program's widgets, made before its first test and gone after its last.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "lockleaf-editor-tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { FApp.reset(); }

private:
    std::unique_ptr<QApplication> FApp;
};

inline const auto* const Environment = testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
