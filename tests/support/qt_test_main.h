// tests/support/qt_test_main.h: the one main() of the Qt Test programs that run in the game's
// own process set-up.
#pragma once

#include <QGuiApplication>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "platform/application.h"

namespace test_support {

// Runs the Qt Test class `Test` as the game runs: after the game's start-up preparation, under
// its application object, its messages named after the program (the last part of argv[0]).
// With `requiredPlatform`, a run on any other Qt platform fails at once, saying so.
template <typename Test>
int runQtTest(int argc, char** argv, const char* requiredPlatform = nullptr)
{
    const char* path = argc > 0 ? argv[0] : "qt_tests";
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    platform::prepareStartup(name);
    platform::Application app(argc, argv);
    if (requiredPlatform && QGuiApplication::platformName() != QLatin1String(requiredPlatform)) {
        std::fprintf(stderr, "%s: needs the Qt platform %s (QT_QPA_PLATFORM=%s), not %s\n", name, requiredPlatform,
                     requiredPlatform, qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace test_support

// main() of a Qt Test program: runs `Test` through test_support::runQtTest.
#define TESSELKA_QT_TEST_MAIN(Test)                                                                                    \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return test_support::runQtTest<Test>(argc, argv);                                                              \
    }
