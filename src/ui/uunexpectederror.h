// Reports an error that no command expects (a failing random source, a program that cannot be started) the way
// an unhandled error in an event handler is reported: an error box with its message; the program goes on.
#pragma once

#include <exception>

class QWidget;

void ShowUnexpectedError(QWidget* owner, const std::exception& error);
