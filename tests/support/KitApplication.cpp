#include <QApplication>

#include "TestEnvironment.h"
#include "platform/forms/Application.h"

std::unique_ptr<QApplication> fu::test::makeTestApplication(int& argc, char** argv) {
    return std::make_unique<fu::forms::Application>(argc, argv);
}
