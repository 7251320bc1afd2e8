/*
 * A plain QApplication for test programs below the window kit.
 */
#include <QApplication>

#include "TestEnvironment.h"

std::unique_ptr<QApplication> fu::test::makeTestApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}
